/*
 * Tests typed access to the stored settings, where a key joins a name, a coder and a function
 * giving the default. A written value passes through the coder into the untyped defaults and on to
 * the settings file; a read goes the other way and ends at the default when nothing is stored or
 * the stored form doesn't decode. The typed suite runs the same two tests for each coder, and the
 * plain tests check the stored forms, non-finite numbers and the notification sent on a write.
 * Each test needs its FreshSettings in place before it asks for the defaults.
 */
#include "FreshSettings.h"

#include <quillet/EvaluedUserDefaultsKey.h>
#include <quillet/TypedUserDefaults.h>
#include <quillet/UserDefaultsCoders.h>

#include <foundation/FileManager.h>
#include <foundation/JSONValue.h>
#include <foundation/NotificationCenter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace typed_user_defaults_tests {

using namespace quillet;
using nlohmann::json;

namespace {

enum class Shade { light, dark, sepia };

struct Bookmark {
    std::string title;
    int page{0};
    bool operator==(const Bookmark&) const = default;
};

// The JSON library finds this pair by argument-dependent lookup, so both functions must stay in
// the namespace of Bookmark.
void to_json(json& out, const Bookmark& value) {
    out = {{"title", value.title}, {"page", value.page}};
}
void from_json(const json& in, Bookmark& value) {
    // Both at and get throw, on a missing member and on a wrong type, and that is what marks a
    // damaged bookmark as undecodable.
    value.title = in.at("title").get<std::string>();
    value.page = in.at("page").get<int>();
}

} // namespace

} // namespace typed_user_defaults_tests

// A specialization of a quillet template can't be declared inside an unrelated namespace, so the
// test namespace is closed before it and reopened after. It must also come before the first use of
// the enum coder with Shade.
template <> struct quillet::StringRawValues<typed_user_defaults_tests::Shade> {
    using Shade = typed_user_defaults_tests::Shade;
    static constexpr std::array table{std::pair{std::string_view("light"), Shade::light},
                                      std::pair{std::string_view("dark"), Shade::dark},
                                      std::pair{std::string_view("sepia"), Shade::sepia}};
};

namespace typed_user_defaults_tests {

namespace {

// One row per coder: a value to write (not the default), the default, and stored values that must read
// as the default instead of failing.
struct StringCase {
    using Coder = StringUDC;
    static std::string sample() { return "Grüße, 100%"; }
    static std::string fallback() { return "fallback"; }
    // One value of each wrong JSON type: number, boolean, array and object.
    static std::vector<json> undecodable() { return {42, true, json::array({"a"}), json::object()}; }
};
struct BoolCase {
    using Coder = BoolUDC;
    static bool sample() { return true; }
    static bool fallback() { return false; }
    // Neither the text "true" nor the number 1 passes for a boolean.
    static std::vector<json> undecodable() { return {"true", 1, json::array()}; }
};
struct CGFloatCase {
    using Coder = CGFloatUDC;
    static double sample() { return 0.25; }
    static double fallback() { return 0.8; }
    static std::vector<json> undecodable() { return {"0.5", false, json::object()}; }
};
struct EnumCase {
    using Coder = EnumStringUDC<Shade>;
    static Shade sample() { return Shade::sepia; }
    static Shade fallback() { return Shade::light; }
    // Raw values match exactly.
    static std::vector<json> undecodable() { return {"Sepia", "sepia ", "", 2}; }
};
struct JSONCase {
    using Coder = JSONCodableUDC<Bookmark>;
    static Bookmark sample() { return {"Chapter \"2\"", 42}; }
    static Bookmark fallback() { return {"start", 1}; }
    // The first text lacks page and the second holds it as a string, so both parse but fail in
    // from_json. The next two aren't valid JSON, and the last two aren't stored as text at all.
    static std::vector<json> undecodable() {
        return {"{\"title\":\"x\"}", "{\"title\":\"x\",\"page\":\"7\"}", "not json", "[1,2", 17,
                json::object()};
    }
};

// The case is a template parameter only so that the suite can be instantiated for each coder; the
// fixture itself doesn't use it.
template <class Case> class UserDefaultsCoderTest : public ::testing::Test {
protected:
    // Built with the fixture and destroyed with it, so the redirect covers the whole test body.
    FreshSettings settings;
};

using CoderCases = ::testing::Types<StringCase, BoolCase, CGFloatCase, EnumCase, JSONCase>;
TYPED_TEST_SUITE(UserDefaultsCoderTest, CoderCases);

} // namespace

TYPED_TEST(UserDefaultsCoderTest, writtenValueReadsBackAfterReopeningTheFile) {
    using Case = TypeParam;
    EvaluedUserDefaultsKey<typename Case::Coder> key("SampleKey", [] { return Case::fallback(); });
    auto defaults = standardUserDefaults();
    EXPECT_EQ(defaults.get(key), Case::fallback()); // nothing stored yet

    defaults[key] = Case::sample();
    EXPECT_EQ(defaults.get(key), Case::sample());

    foundation::UserDefaults::resetForTesting(); // the next read comes from the file
    // The defaults are fetched anew here, because the object taken before the reset may still hold
    // the value in memory.
    EXPECT_EQ(standardUserDefaults().get(key), Case::sample());

    standardUserDefaults().remove(key);
    EXPECT_EQ(standardUserDefaults().get(key), Case::fallback());
}

TYPED_TEST(UserDefaultsCoderTest, undecodableStoredValueReadsAsTheDefault) {
    using Case = TypeParam;
    EvaluedUserDefaultsKey<typename Case::Coder> key("SampleKey", [] { return Case::fallback(); });
    auto defaults = standardUserDefaults();
    for (const auto& stored : Case::undecodable()) {
        // Stored through the untyped defaults under the key's name, which bypasses the coder and
        // lets a form in that it would not write.
        defaults.defaults()->set(key.name(), stored);
        EXPECT_EQ(defaults.get(key), Case::fallback()) << "stored " << stored.dump();
    }
}

TEST(UserDefaultsCoders, storeTheirDocumentedForms) {
    FreshSettings settings;
    auto defaults = standardUserDefaults();
    EvaluedUserDefaultsKey<EnumStringUDC<Shade>> shade("Shade", [] { return Shade::light; });
    EvaluedUserDefaultsKey<JSONCodableUDC<Bookmark>> bookmark("Bookmark", [] { return Bookmark{}; });
    EvaluedUserDefaultsKey<CGFloatUDC> ratio("Ratio", [] { return 0.5; });
    defaults[shade] = Shade::dark;
    defaults[bookmark] = Bookmark{"Intro", 3};
    defaults[ratio] = 0.75;

    // Read straight after the writes with no reset between, so this also requires that each write
    // has reached the file by then.
    auto file =
        foundation::JSONValue::parse(foundation::FileManager::contents(settings.standardFile().string()));
    EXPECT_EQ(file["Shade"], "dark");
    // The bookmark is stored as a string of JSON text, not as a nested object. Parsing it before
    // comparing keeps member order and spacing out of the test.
    EXPECT_EQ(foundation::JSONValue::parse(file["Bookmark"].get<std::string>()),
              json({{"title", "Intro"}, {"page", 3}}));
    EXPECT_EQ(file["Ratio"], 0.75);
}

TEST(UserDefaultsCoders, nonFiniteNumberIsNotStored) {
    // JSON has no form for these, so they must not come back as something else after a restart.
    FreshSettings settings;
    auto defaults = standardUserDefaults();
    EvaluedUserDefaultsKey<CGFloatUDC> ratio("Ratio", [] { return 0.5; });
    // A valid number is stored first, so writing NaN has to remove it: a write that was merely
    // ignored would leave 0.25 to be read back.
    defaults[ratio] = 0.25;
    for (double odd : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        defaults[ratio] = odd;
        EXPECT_EQ(defaults.get(ratio), 0.5);
        EXPECT_FALSE(defaults.defaults()->object("Ratio").has_value());
    }
}

TEST(TypedUserDefaults, writePostsDidSetKeyWithTheKeyName) {
    FreshSettings settings;
    auto defaults = standardUserDefaults();
    EvaluedUserDefaultsKey<BoolUDC> key("EnableSomething", [] { return false; });
    std::vector<std::string> edited;
    std::vector<const foundation::Object*> senders;
    // No sender filter is given, so the handler can record who posted. It captures locals by
    // reference, which is why the token is removed before the test ends.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        didSetKeyNotification, nullptr, nullptr, [&](const foundation::Notification& note) {
            edited.push_back(editedKeyName(note).value_or("<none>"));
            senders.push_back(note.object.get());
        });
    defaults[key] = true;
    defaults.remove(key);
    EXPECT_FALSE(defaults.get(key)); // a read posts nothing
    foundation::NotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_EQ(edited, (std::vector<std::string>{"EnableSomething", "EnableSomething"}));
    // Both posts, the one for the write and the one for the removal, must name the underlying
    // defaults object as their sender.
    EXPECT_EQ(senders,
              (std::vector<const foundation::Object*>{defaults.defaults().get(), defaults.defaults().get()}));
    // The user info does hold a key name here, but the notification has another name, so nothing
    // is read from it.
    EXPECT_EQ(editedKeyName(foundation::Notification{
                  "OtherNotification", nullptr, {{editedKeyNameUserInfoKey, std::string("x")}}}),
              std::nullopt);
}

} // namespace typed_user_defaults_tests
