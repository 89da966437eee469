/*
 * Holds the two display orders of result keys, one list per media kind. Each list is built once,
 * on first use, and handed out by reference. The order is independent of the enum's numbers:
 * releaseDate is 3 there, yet second for a movie.
 */
#include <marquetry/MetadataResultKey.h>

namespace marquetry {

const std::vector<MetadataResultKey>& movieKeys() {
    using K = MetadataResultKey;
    // Leaves out nine keys, those for series, season, episode, track, disc, network and playlist.
    static const std::vector<K> keys = {
        K::name,
        K::releaseDate,
        K::genre,
        K::description,
        K::longDescription,
        K::rating,
        K::contentRating,
        K::studio,
        K::director,
        K::producers,
        K::executiveProducers,
        K::cast,
        K::composer,
        K::copyright,
        K::artist,
        K::mediaKind,
        K::contentID,
        K::storeCountry,
        K::iTunesURL,
        K::serviceIdentifier,
    };
    return keys;
}

const std::vector<MetadataResultKey>& showKeys() {
    using K = MetadataResultKey;
    // Names all 29 keys, as many as kMetadataResultKeyCount, so a key added to the enum needs a
    // place here too.
    static const std::vector<K> keys = {
        K::seriesName,
        K::name,
        K::season,
        K::episodeNumber,
        K::episodeID,
        K::trackNumber,
        K::discNumber,
        K::network,
        K::releaseDate,
        K::genre,
        K::description,
        K::longDescription,
        K::seriesDescription,
        K::rating,
        K::contentRating,
        K::studio,
        K::director,
        K::producers,
        K::executiveProducers,
        K::cast,
        K::composer,
        K::copyright,
        K::artist,
        K::mediaKind,
        K::contentID,
        K::playlistID,
        K::storeCountry,
        K::iTunesURL,
        K::serviceIdentifier,
    };
    return keys;
}

} // namespace marquetry
