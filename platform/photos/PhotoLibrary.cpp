#include <photos/PhotoLibrary.h>

#include <photos/Change.h>
#include <photos/FetchResult.h>

#include <foundation/Fatal.h>
#include <foundation/URL.h>

#include <graphics/ExifReader.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace photos {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxAssets = 200'000;
constexpr int kMaxDepth = 32;
// A JPEG's EXIF segment is at most 64 KiB and comes first; a TIFF's first directories sit near the start.
constexpr std::size_t kExifBytes = 128 * 1024;
constexpr double kQuietSeconds = 0.2;

AssetMediaType mediaTypeOf(const fs::path& path) {
    auto extension = path.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::set<std::string, std::less<>> images = {
        "jpg", "jpeg", "jpe", "png", "tif", "tiff", "heic", "heif", "gif", "bmp", "webp", "jp2",
        "dng", "cr2",  "cr3", "crw", "nef", "nrw",  "arw",  "orf",  "rw2", "raf", "pef",  "srw"};
    static const std::set<std::string, std::less<>> videos = {"mov", "mp4", "m4v",  "avi",
                                                              "3gp", "mts", "m2ts", "mkv"};
    static const std::set<std::string, std::less<>> sounds = {"mp3", "m4a", "wav", "aif", "aiff", "aac"};
    if (images.count(extension)) return AssetMediaType::image;
    if (videos.count(extension)) return AssetMediaType::video;
    if (sounds.count(extension)) return AssetMediaType::audio;
    return AssetMediaType::unknown;
}

graphics::ExifInfo exifOf(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::vector<std::uint8_t> head(kExifBytes);
    stream.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(stream.gcount()));
    return graphics::readExif(head);
}

std::string xdgPicturesFolder() {
    auto home = foundation::homeDirectory();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string configFolder = config && config[0] == '/' ? config : home + "/.config";
    std::ifstream dirs(configFolder + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        static constexpr std::string_view key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        auto value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (!value.empty() && value.front() == '/') return value;
    }
    return home + "/Pictures";
}

Ref<PhotoLibrary>*& sharedSlot() {
    static Ref<PhotoLibrary>* shared = nullptr;
    return shared;
}

std::mutex& sharedMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

} // namespace

PhotoLibrary::PhotoLibrary(std::string root)
    : m_root(std::move(root)), m_queue(foundation::DispatchQueue::makeSerial(
                                   "photos.library", foundation::QualityOfService::utility)) {}

void PhotoLibrary::deinit() {
    stopWatching();
    foundation::Object::deinit();
}

std::string PhotoLibrary::defaultRoot() {
    const char* named = std::getenv(environmentVariable.c_str());
    if (named && named[0]) return foundation::URL::fileURL(named).path();
    return xdgPicturesFolder();
}

Ref<PhotoLibrary> PhotoLibrary::shared() {
    std::lock_guard lock(sharedMutex());
    auto*& slot = sharedSlot();
    if (!slot) {
        slot = new Ref<PhotoLibrary>(foundation::make<PhotoLibrary>(defaultRoot()));
        (*slot)->startWatching();
    }
    return *slot;
}

Ref<PhotoLibrary> PhotoLibrary::useFolder(const std::string& root, Watching watching) {
    auto library = foundation::make<PhotoLibrary>(foundation::URL::fileURL(root, true).path());
    if (watching == Watching::on) library->startWatching();
    Ref<PhotoLibrary> previous;
    {
        std::lock_guard lock(sharedMutex());
        auto*& slot = sharedSlot();
        if (!slot) slot = new Ref<PhotoLibrary>();
        previous = *slot;
        *slot = library;
    }
    if (previous) previous->stopWatching();
    return library;
}

void PhotoLibrary::registerChangeObserver(const Ref<foundation::Object>& observer) {
    if (!observer) return;
    if (!dynamic_cast<PhotoLibraryChangeObserver*>(observer.get()))
        foundation::fatal("PhotoLibrary: a change observer must be a PhotoLibraryChangeObserver");
    std::lock_guard lock(m_mutex);
    for (const auto& [weak, raw] : m_observers)
        if (raw == observer.get()) return;
    m_observers.emplace_back(observer, observer.get());
}

void PhotoLibrary::unregisterChangeObserver(const foundation::Object* observer) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_observers,
                  [&](const auto& entry) { return entry.second == observer || entry.first.expired(); });
}

std::vector<Asset::Record> PhotoLibrary::scanFolder(const std::string& root, bool& failed,
                                                    const std::map<std::string, Asset::Record>& known) {
    failed = false;
    std::vector<Asset::Record> records;
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        failed = true;
        return records;
    }
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    if (error) {
        failed = true;
        return records;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            failed = true;
            break;
        }
        const auto& entry = *it;
        auto name = entry.path().filename().string();
        if (entry.is_symlink(error)) continue;
        if (entry.is_directory(error)) {
            if (name.starts_with(".") || it.depth() >= kMaxDepth) it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(error)) continue;
        auto type = mediaTypeOf(entry.path());
        if (type == AssetMediaType::unknown) continue;
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) != 0) continue;

        Asset::Record record;
        record.localIdentifier = entry.path().lexically_relative(root).generic_string();
        record.mediaType = type;
        record.sourceType = record.localIdentifier.starts_with("Shared/") ? assetSourceType::cloudShared
                                                                          : assetSourceType::userLibrary;
        record.isHidden = name.starts_with(".");
        record.fileSize = std::uintmax_t(info.st_size);
        record.modificationNanoseconds =
            std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        auto old = known.find(record.localIdentifier);
        if (old != known.end() && old->second.fileSize == record.fileSize &&
            old->second.modificationNanoseconds == record.modificationNanoseconds) {
            // The same file as last time: its EXIF cannot have changed.
            record = old->second;
        } else {
            double modified = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
            record.creationDate = foundation::Date::fromTimeIntervalSince1970(modified);
            if (type == AssetMediaType::image) {
                auto exif = exifOf(entry.path());
                if (auto taken = graphics::exifDateSeconds(exif))
                    record.creationDate = foundation::Date::fromTimeIntervalSince1970(double(*taken));
                record.rating = exif.rating.value_or(0);
                record.isFavorite = record.rating == 5;
            }
        }
        records.push_back(std::move(record));
        if (records.size() >= kMaxAssets) break;
    }
    return records;
}

void PhotoLibrary::ensureScanned() {
    bool scanned;
    {
        std::lock_guard lock(m_mutex);
        scanned = m_scanned;
    }
    if (!scanned) scan(false);
}

void PhotoLibrary::scan(bool notify) {
    std::lock_guard scanning(m_scanMutex);
    std::map<std::string, Ref<Asset>> previous;
    std::map<std::string, Asset::Record> known;
    bool firstScan;
    bool previouslyFailed;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& asset : m_assets) {
            previous.emplace(asset->localIdentifier(), asset);
            known.emplace(asset->localIdentifier(), asset->record());
        }
        firstScan = !m_scanned;
        previouslyFailed = m_lastScanFailed;
    }
    bool failed = false;
    auto records = scanFolder(m_root, failed, known);
    std::sort(records.begin(), records.end(), [](const Asset::Record& a, const Asset::Record& b) {
        return a.localIdentifier < b.localIdentifier;
    });
    std::vector<Ref<Asset>> assets;
    bool changed = records.size() != previous.size() || failed != previouslyFailed;
    for (auto& record : records) {
        auto old = previous.find(record.localIdentifier);
        if (old != previous.end() && old->second->record() == record) {
            assets.push_back(old->second);
            continue;
        }
        changed = true;
        assets.push_back(foundation::make<Asset>(std::move(record)));
    }
    m_scanCount += 1;
    std::vector<Ref<foundation::Object>> observers;
    {
        std::lock_guard lock(m_mutex);
        m_assets = assets;
        m_scanned = true;
        m_lastScanFailed = failed;
        for (const auto& [weak, raw] : m_observers)
            if (auto observer = weak.lock()) observers.push_back(observer);
    }
    if (!notify || firstScan || !changed || observers.empty()) return;
    auto change = foundation::make<Change>(std::move(assets), failed);
    for (const auto& observer : observers) {
        Weak<foundation::Object> weak = observer;
        m_queue->async([weak, change] {
            if (auto alive = weak.lock())
                dynamic_cast<PhotoLibraryChangeObserver*>(alive.get())->photoLibraryDidChange(change);
        });
    }
}

Ref<FetchResult> PhotoLibrary::fetchAssets(const FetchOptions& options) {
    ensureScanned();
    std::vector<Ref<Asset>> assets;
    {
        std::lock_guard lock(m_mutex);
        assets = m_assets;
    }
    return foundation::make<FetchResult>(applyFetchOptions(assets, options), options);
}

std::optional<foundation::URL> PhotoLibrary::fileURL(const Asset& asset) const {
    auto path = fs::path(m_root) / asset.localIdentifier();
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    return foundation::URL::fileURL(path.string(), false);
}

std::vector<std::pair<Ref<Asset>, foundation::URL>>
PhotoLibrary::urls(const std::vector<Ref<Asset>>& assets) const {
    std::vector<std::pair<Ref<Asset>, foundation::URL>> found;
    for (const auto& asset : assets)
        if (asset)
            if (auto url = fileURL(*asset)) found.emplace_back(asset, *url);
    return found;
}

void PhotoLibrary::rescanNow() {
    ensureScanned();
    scan(true);
}

void PhotoLibrary::startWatching() {
    if (m_watcher.joinable()) return;
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) return;
    // The first watches are in place before this returns, so that nothing made right after is missed.
    addWatches();
    m_stopWatching = false;
    m_watcher = std::thread([this] { watch(); });
}

void PhotoLibrary::addWatches() {
    constexpr std::uint32_t events = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    std::error_code error;
    ::inotify_add_watch(m_inotify, m_root.c_str(), events);
    fs::recursive_directory_iterator it(m_root, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_directory(error) || it->is_symlink(error)) continue;
        if (it->path().filename().string().starts_with(".") || it.depth() >= kMaxDepth) {
            it.disable_recursion_pending();
            continue;
        }
        ::inotify_add_watch(m_inotify, it->path().c_str(), events);
    }
}

void PhotoLibrary::stopWatching() {
    m_stopWatching = true;
    if (m_watcher.joinable() && m_watcher.get_id() != std::this_thread::get_id()) m_watcher.join();
}

void PhotoLibrary::watch() {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> lastEvent;
    alignas(inotify_event) char buffer[16384];
    while (!m_stopWatching) {
        pollfd watched{m_inotify, POLLIN, 0};
        if (::poll(&watched, 1, 50) > 0) {
            while (::read(m_inotify, buffer, sizeof buffer) > 0)
                lastEvent = Clock::now();
        }
        if (lastEvent && std::chrono::duration<double>(Clock::now() - *lastEvent).count() >= kQuietSeconds) {
            lastEvent.reset();
            // New folders get their own watches before the scan, so nothing added meanwhile is missed.
            addWatches();
            ensureScanned();
            scan(true);
        }
    }
    ::close(m_inotify);
    m_inotify = -1;
}

} // namespace photos
