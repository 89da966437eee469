#pragma once

#include <string>

namespace marquetry {

// An online store that Marquetry searches. Each service is one shared object; what it can search for
// is told by the kinds it derives from, so a caller asks with dynamic_cast whether a service serves
// movies or shows.
class MetadataService {
public:
    virtual ~MetadataService() = default;
    virtual std::string identifier() const = 0;
    virtual std::string name() const = 0;
    // A language code, as the service's searches take it.
    virtual std::string defaultLanguage() const = 0;
};

class MovieMetadataService : public virtual MetadataService {};
class ShowMetadataService : public virtual MetadataService {};

class AppleTVService final : public MovieMetadataService, public ShowMetadataService {
public:
    static const AppleTVService& shared();
    std::string identifier() const override { return "AppleTV"; }
    std::string name() const override { return "Apple TV"; }
    std::string defaultLanguage() const override { return "en_US"; }
};

class TheMovieDBService final : public MovieMetadataService, public ShowMetadataService {
public:
    static const TheMovieDBService& shared();
    std::string identifier() const override { return "TheMovieDB"; }
    std::string name() const override { return "TheMovieDB"; }
    std::string defaultLanguage() const override { return "en"; }
};

class iTunesService final : public MovieMetadataService, public ShowMetadataService {
public:
    static const iTunesService& shared();
    std::string identifier() const override { return "iTunes"; }
    std::string name() const override { return "iTunes Store"; }
    std::string defaultLanguage() const override { return "USA (English)"; }
};

class TheTVDBService final : public ShowMetadataService {
public:
    static const TheTVDBService& shared();
    std::string identifier() const override { return "TheTVDB"; }
    std::string name() const override { return "TheTVDB"; }
    std::string defaultLanguage() const override { return "en"; }
};

} // namespace marquetry
