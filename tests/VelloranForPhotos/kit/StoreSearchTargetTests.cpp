/*
 * Pins the text form of the store search targets and its order, and checks that parsing such a
 * text back goes by exact spelling.
 */
#include <VelloranForPhotos/kit/StoreSearchTarget.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velloran::StoreSearchTarget;

TEST(StoreSearchTarget, rawValuesInCaseOrderMatchOnlyExactly) {
    std::vector<std::string> raw;
    for (auto target : quillet::allCases<StoreSearchTarget>())
        raw.emplace_back(quillet::rawValue(target));
    EXPECT_EQ(raw,
              (std::vector<std::string>{"Movie-AppleTV", "Movie-TheMovieDB", "Movie-iTunes", "Show-AppleTV",
                                        "Show-TheMovieDB", "Show-TheTVDB", "Show-iTunes"}));
    EXPECT_EQ(quillet::fromRawValue<StoreSearchTarget>("Show-iTunes"), StoreSearchTarget::showiTunes);
    // Differs from the accepted text only in letter case, so parsing must give no value.
    EXPECT_EQ(quillet::fromRawValue<StoreSearchTarget>("show-itunes"), std::nullopt);
}
