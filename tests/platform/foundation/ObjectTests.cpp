/*
 * Checks the object base: set-up and teardown hooks, actions found by selector, their validation,
 * and creation of classes by name. A small family of classes supplies the cases: Base registers
 * the actions, Derived overrides one, Plain adds none and Quiet changes only how one validates.
 * Teardown is recorded in a global list, since the object is gone by the time the test looks.
 */
#include <foundation/Fatal.h>
#include <foundation/Object.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace object_tests {

using namespace foundation;

namespace {

// Shared by every object made here, so a test that reads it must clear it first.
std::vector<std::string> gTeardownOrder;

class Base : public Object {
    VL_OBJECT(Base, Object)
public:
    int copies{0};
    bool copyAllowed{true};
    void copy(const Ref<Object>&) { ++copies; }
    bool canCopy() const { return copyAllowed; }
    void paste() { lastAction = "Base.paste"; }
    std::string lastAction;
    bool selfWasUsableInInit{false};

protected:
    Base() = default;
    static void registerActions(ActionTable& table) {
        // The third argument is the predicate validateAction asks; a row without one, like paste,
        // validates as true.
        table.add<Base>("copy:", &Base::copy, &Base::canCopy);
        table.add<Base>("paste:", &Base::paste);
    }
    // Records whether a weak reference to the object can already be locked when this hook runs.
    void didInit() override { selfWasUsableInInit = weakSelf<Base>().lock() != nullptr; }
    void deinit() override { gTeardownOrder.push_back("Base:" + std::to_string(copies)); }
};

class Derived : public Base {
    VL_OBJECT(Derived, Base)
protected:
    Derived() = default;
    static void registerActions(ActionTable& table) { table.add<Derived>("paste:", &Derived::pasteOverride); }
    void pasteOverride() { lastAction = "Derived.paste"; }
    // Adds its own entry before calling Base::deinit; without that call the Base entry would be
    // missing from the list.
    void deinit() override {
        gTeardownOrder.push_back("Derived");
        Base::deinit();
    }
};

class Plain : public Derived {
    // With no registerActions of its own, Plain must find paste in Derived and copy in Base.
    VL_OBJECT(Plain, Derived)
protected:
    Plain() = default;
};

// Keeps the inherited copy action but takes it off every menu.
class Quiet : public Base {
    VL_OBJECT(Quiet, Base)
protected:
    Quiet() = default;
    static void registerActions(ActionTable& table) {
        // Registers the same method under the same selector as Base, so only the validation
        // differs.
        table.add<Base>("copy:", &Base::copy, Validation::alwaysOff);
    }
};

} // namespace

TEST(Object, runsPostInitWithSelfAndTearsDownMostDerivedFirst) {
    gTeardownOrder.clear();
    {
        // The inner block ends the object's life before the order is checked.
        auto object = make<Derived>();
        EXPECT_TRUE(object->selfWasUsableInInit);
        object->copies = 3;
    }
    // The base cleanup still sees the state the object had: it runs while the object is whole.
    EXPECT_EQ(gTeardownOrder, (std::vector<std::string>{"Derived", "Base:3"}));
}

TEST(Object, actionsWalkTheClassChainAndSubclassesOverride) {
    auto base = make<Base>();
    auto derived = make<Derived>();
    auto plain = make<Plain>();
    EXPECT_EQ(plain->className(), "Plain");

    EXPECT_TRUE(plain->respondsTo("copy:"));
    EXPECT_FALSE(plain->respondsTo("cut:"));
    // An action nobody registered makes perform return false.
    EXPECT_FALSE(plain->perform("cut:"));

    base->perform("paste:");
    derived->perform("paste:");
    plain->perform("paste:");
    EXPECT_EQ(base->lastAction, "Base.paste");
    EXPECT_EQ(derived->lastAction, "Derived.paste");
    EXPECT_EQ(plain->lastAction, "Derived.paste");

    // The receiver is plain and base is just the argument, so the copy is counted on plain.
    EXPECT_TRUE(plain->perform("copy:", base));
    EXPECT_EQ(plain->copies, 1);
}

TEST(Object, validationAsksThePredicateAndRefusesUnknownActions) {
    auto object = make<Derived>();
    EXPECT_TRUE(object->validateAction("copy:"));
    object->copyAllowed = false;
    EXPECT_FALSE(object->validateAction("copy:"));
    EXPECT_TRUE(object->validateAction("paste:")); // no predicate: always allowed
    EXPECT_FALSE(object->validateAction("print:"));
}

TEST(Object, aRowAlwaysOffStillRunsItsActionButNeverValidates) {
    auto object = make<Quiet>();
    EXPECT_FALSE(object->validateAction("copy:"));
    EXPECT_TRUE(object->perform("copy:"));
    EXPECT_EQ(object->copies, 1);
    EXPECT_TRUE(object->validateAction("paste:"));
}

TEST(Selector, internsSoEqualNamesAreOneSelector) {
    // Built at run time, so the equality cannot come from two identical literals sharing one
    // address.
    std::string built = std::string("copy") + ":";
    EXPECT_EQ(Selector("copy:"), Selector(built));
    EXPECT_NE(Selector("copy:"), Selector("copy"));
    EXPECT_EQ(Selector(built).name(), "copy:");
    EXPECT_TRUE(Selector().isNull());
}

TEST(ClassRegistry, createsRegisteredClassesByName) {
    // Creation by name needs this registration; an unknown name gives a null reference.
    ClassRegistry::registerClass<Plain>();
    auto object = ClassRegistry::create("Plain");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->className(), "Plain");
    EXPECT_EQ(ClassRegistry::create("NoSuchClass"), nullptr);
}

TEST(FatalDeathTest, printsTheExactMessage) {
    // The statement runs in a child process, and its error output is matched against the message.
    EXPECT_DEATH(fatal("defaultNibName should be overridden"),
                 "Fatal error: defaultNibName should be overridden");
}

} // namespace object_tests
