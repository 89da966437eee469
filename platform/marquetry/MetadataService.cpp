/*
 * Hands out one shared object per service, built on the first call. Function-local statics build
 * it once even when several threads make that call together.
 */
#include <marquetry/MetadataService.h>

namespace marquetry {

const AppleTVService& AppleTVService::shared() {
    static const AppleTVService service;
    return service;
}

const TheMovieDBService& TheMovieDBService::shared() {
    static const TheMovieDBService service;
    return service;
}

const iTunesService& iTunesService::shared() {
    static const iTunesService service;
    return service;
}

const TheTVDBService& TheTVDBService::shared() {
    static const TheTVDBService service;
    return service;
}

} // namespace marquetry
