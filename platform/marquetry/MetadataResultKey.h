#pragma once

#include <vector>

namespace marquetry {

// The fields a search result can carry, by position.
enum class MetadataResultKey : int {
    name = 0,
    serviceIdentifier = 1,
    genre = 2,
    releaseDate = 3,
    description = 4,
    longDescription = 5,
    rating = 6,
    studio = 7,
    cast = 8,
    director = 9,
    producers = 10,
    composer = 11,
    executiveProducers = 12,
    copyright = 13,
    mediaKind = 14,
    contentRating = 15,
    contentID = 16,
    artist = 17,
    playlistID = 18,
    storeCountry = 19,
    iTunesURL = 20,
    seriesName = 21,
    seriesDescription = 22,
    trackNumber = 23,
    discNumber = 24,
    episodeNumber = 25,
    episodeID = 26,
    season = 27,
    network = 28,
};

inline constexpr int kMetadataResultKeyCount = 29;

// The keys in the order a result of each kind is shown.
const std::vector<MetadataResultKey>& movieKeys();
const std::vector<MetadataResultKey>& showKeys();

} // namespace marquetry
