/*
 * Looks up which menu item a key event triggers through KeyEquivalents::itemFor, over a menu of
 * two items that share the letter r and a separator between them. Each case builds one event and
 * compares the item found by identity, with null standing for no match.
 */
#include <appkit/Event.h>
#include <appkit/KeyEquivalents.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>

#include <gtest/gtest.h>

#include <string>

namespace key_equivalents_tests {

using namespace appkit;
using foundation::make;

TEST(KeyEquivalents, aMenusItemAnswersItsKeyWithExactlyItsModifiers) {
    // Ctrl-R renames and Ctrl-Shift-R (typed as a capital) reveals; other modifiers reach neither.
    auto menu = make<Menu>();
    auto rename = menu->addItem("Rename", "rename:", "r");
    menu->addItem(MenuItem::separatorItem());
    auto reveal = menu->addItem("Reveal", "reveal:", "r");
    // Rename gets no mask here and still has to answer to command alone, so that is what addItem
    // leaves an item with.
    reveal->setKeyEquivalentModifierMask(modifier::command | modifier::shift);
    struct Case {
        const char* keys;
        std::string characters;
        ModifierFlags flags;
        Ref<MenuItem> item;
    };
    const Case cases[] = {
        {"Ctrl-R", "r", modifier::command, rename},
        {"Ctrl-Shift-R", "R", modifier::command | modifier::shift, reveal},
        {"R", "r", 0, nullptr},
        {"Ctrl-Alt-R", "r", modifier::command | modifier::option, nullptr},
        {"Ctrl-T", "t", modifier::command, nullptr},
    };
    // The key code stays 15 throughout, so only characters and flags can decide the result.
    for (const auto& c : cases)
        EXPECT_EQ(KeyEquivalents::itemFor(menu, Event::key(15, c.characters, c.flags)), c.item) << c.keys;
    EXPECT_EQ(KeyEquivalents::itemFor(nullptr, Event::key(15, "r", modifier::command)), nullptr);
}

} // namespace key_equivalents_tests
