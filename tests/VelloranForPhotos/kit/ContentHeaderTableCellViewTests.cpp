/*
 * Takes one header cell through setup, a title, a menu added and removed, a value of the wrong
 * type, and reuse. The title follows the object value while the more button's visibility follows
 * the additional menu, so the two change independently.
 */
#include <VelloranForPhotos/kit/ContentHeaderTableCellView.h>

#include <appkit/Menu.h>
#include <appkit/PopUpButton.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

#include <gtest/gtest.h>

#include <string>

using foundation::make;
using velloran::ContentHeaderTableCellView;

TEST(ContentHeaderTableCellView, showsItsTitleAndAMoreButtonOnlyWithAMenu) {
    auto cell = make<ContentHeaderTableCellView>(graphics::Rect(0, 0, 400, 40));
    cell->awakeFromNib();
    EXPECT_EQ(cell->identifier(), "ContentHeaderTableCellView");
    EXPECT_EQ(cell->stackView()->arrangedSubviews().size(), 2u);
    EXPECT_EQ(cell->headerTextField()->font(), graphics::Font::systemFont(14, graphics::FontWeight::bold));
    EXPECT_TRUE(cell->moreButton()->pullsDown());

    cell->setObjectValue(std::string("Camera"));
    EXPECT_EQ(cell->headerTextField()->stringValue(), "Camera") << "header titles keep their case";
    EXPECT_TRUE(cell->moreButton()->isHidden());

    auto menu = make<appkit::Menu>();
    cell->setAdditionalMenu(menu);
    EXPECT_FALSE(cell->moreButton()->isHidden());
    EXPECT_EQ(cell->moreButton()->menu(), menu);
    cell->setAdditionalMenu(nullptr);
    EXPECT_TRUE(cell->moreButton()->isHidden());

    // A value that isn't a string clears the title instead of leaving the old one.
    cell->setObjectValue(42);
    EXPECT_EQ(cell->headerTextField()->stringValue(), "");
    cell->setObjectValue(std::string("Camera"));
    cell->setAdditionalMenu(menu);
    // Reuse drops the value but not the menu, so whoever reuses the cell for another row has to
    // set or clear the menu as well.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->objectValue().has_value());
    EXPECT_EQ(cell->headerTextField()->stringValue(), "");
    EXPECT_FALSE(cell->moreButton()->isHidden()) << "the menu stays until it is changed";
}
