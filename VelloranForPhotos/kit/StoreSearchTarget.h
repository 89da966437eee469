#pragma once

#include <quillet/RawRepresentable.h>

#include <array>
#include <string_view>
#include <utility>

namespace velloran {

// The places one can look a movie or a show up: a media kind at an online service. The raw value is what
// the settings store for the last chosen target.
enum class StoreSearchTarget {
    movieAppleTV,
    movieTheMovieDB,
    movieiTunes,
    showAppleTV,
    showTheMovieDB,
    showTheTVDB,
    showiTunes,
};

} // namespace velloran

template <> struct quillet::StringRawValues<velloran::StoreSearchTarget> {
    static constexpr std::array table{
        std::pair{std::string_view("Movie-AppleTV"), velloran::StoreSearchTarget::movieAppleTV},
        std::pair{std::string_view("Movie-TheMovieDB"), velloran::StoreSearchTarget::movieTheMovieDB},
        std::pair{std::string_view("Movie-iTunes"), velloran::StoreSearchTarget::movieiTunes},
        std::pair{std::string_view("Show-AppleTV"), velloran::StoreSearchTarget::showAppleTV},
        std::pair{std::string_view("Show-TheMovieDB"), velloran::StoreSearchTarget::showTheMovieDB},
        std::pair{std::string_view("Show-TheTVDB"), velloran::StoreSearchTarget::showTheTVDB},
        std::pair{std::string_view("Show-iTunes"), velloran::StoreSearchTarget::showiTunes},
    };
};
