/*
 * Keeps a list of the media files below a folder and tells observers when it changes. A fetch goes
 * through ensureScanned(), which answers from the index when one is kept and otherwise scans on
 * the calling thread; later scans come from the watcher thread, a background queue or rescanNow().
 * A scan does its disk work under m_scanMutex alone and takes m_mutex only to copy the old list
 * and to put the new one in place, so a fetch need not wait for a running scan once there is a
 * list. Files that did not change keep their Asset objects.
 */
#include <photos/PhotoLibrary.h>

#include <photos/Change.h>
#include <photos/FetchResult.h>
#include <photos/LibraryIndex_p.h>

#include <foundation/Dispatch.h>
#include <foundation/Error.h>
#include <foundation/Fatal.h>
#include <foundation/ProcessInfo.h>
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
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace photos {

namespace fs = std::filesystem;

namespace {

// A scan stops once it holds this many records; that counts as a scan that succeeded.
constexpr std::size_t kMaxAssets = 200'000;
constexpr int kMaxDepth = 32;
// How long the folder has to stay quiet before the watcher scans, so that copying many files in
// leads to one scan and not to one per file.
constexpr double kQuietSeconds = 0.2;

// Goes by the extension alone, without its dot and in lower case, so "IMG.JPG" is an image; the
// file is not opened. A name such as ".jpg" has no extension for std::filesystem and is unknown.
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

// Walks the folders under `root`, calling `enter(entry, depth)` for each folder (true: look into it) and
// `file(entry)` for everything else that is not a link (false: stop the walk); depth counts from 0 for
// the root's own entries. A library in use changes while it is walked: an entry that vanishes meanwhile
// is skipped and the walk goes on, so that one folder going never hides the rest. False only when the
// root itself cannot be read to its end.
template <typename Enter, typename File> bool walkFolder(const fs::path& root, Enter enter, File file) {
    // A stack in place of recursion: the folder found last is entered first. The order of the
    // entries is therefore of no use to callers, and scan() sorts what it gets.
    std::vector<std::pair<fs::path, int>> folders{{root, 0}};
    bool atRoot = true;
    while (!folders.empty()) {
        auto [folder, depth] = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const auto& entry = *it;
            std::error_code ignored;
            // Has to come before is_directory(), which follows links: a link to a folder higher up
            // would otherwise lead the walk round in circles.
            if (entry.is_symlink(ignored)) continue;
            if (entry.is_directory(ignored)) {
                if (enter(entry, depth)) folders.emplace_back(entry.path(), depth + 1);
                continue;
            }
            if (!file(entry)) return true;
        }
        // A folder below the root that went while it was listed took what it held with it.
        if (error && atRoot) return false;
        atRoot = false;
    }
    return true;
}

// A folder whose name starts with a dot is left out with all it holds, while such a file in a
// visible folder is listed and marked hidden. Folders at depths 0 to 31 are entered.
bool isFolderToEnter(const fs::directory_entry& entry, int depth) {
    return !entry.path().filename().string().starts_with(".") && depth < kMaxDepth;
}

std::string xdgPicturesFolder() {
    auto home = foundation::homeDirectory();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored.
    std::string configFolder = config && config[0] == '/' ? config : home + "/.config";
    std::ifstream dirs(configFolder + "/user-dirs.dirs");
    std::string line;
    // The first entry that gives an absolute path wins. With the home folder /home/me, the value
    // "$HOME/Bilder" loses its quotes, then its first five characters, and becomes
    // /home/me/Bilder. A missing file yields no lines and so leads to the fallback below.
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

// Read and set only under sharedMutex(). Slot and mutex are never freed, so that no destructor
// takes them away at exit while another thread still uses them.
Ref<PhotoLibrary>*& sharedSlot() {
    static Ref<PhotoLibrary>* shared = nullptr;
    return shared;
}

std::mutex& sharedMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

} // namespace

// An empty m_indexPath marks a library that keeps no index. The queue is serial, so observers hear
// of changes in the order in which the scans found them.
PhotoLibrary::PhotoLibrary(std::string root, Index index)
    : m_root(std::move(root)), m_indexPath(index == Index::kept ? libraryIndexPath(m_root) : std::string()),
      m_queue(
          foundation::DispatchQueue::makeSerial("photos.library", foundation::QualityOfService::utility)) {}

// The watcher thread works on this object, so it is stopped before the base class takes the object
// down.
void PhotoLibrary::deinit() {
    stopWatching();
    foundation::Object::deinit();
}

std::string PhotoLibrary::defaultRoot() {
    const char* named = std::getenv(environmentVariable.c_str());
    if (named && named[0]) return foundation::URL::fileURL(named).path();
    return xdgPicturesFolder();
}

// Creating the library under the lock gives all callers the same one. Its folders are walked here
// to place the watches, but its files are scanned only on the first fetch or after the first
// change on disk.
Ref<PhotoLibrary> PhotoLibrary::shared() {
    std::lock_guard lock(sharedMutex());
    auto*& slot = sharedSlot();
    if (!slot) {
        slot = new Ref<PhotoLibrary>(foundation::make<PhotoLibrary>(defaultRoot(), Index::kept));
        (*slot)->startWatching();
    }
    return *slot;
}

Ref<PhotoLibrary> PhotoLibrary::useFolder(const std::string& root, Watching watching, Index index) {
    auto library = foundation::make<PhotoLibrary>(foundation::URL::fileURL(root, true).path(), index);
    if (watching == Watching::on) library->startWatching();
    // Outlives the lock below: stopping the old watcher may have to wait for its scan to end, and
    // shared() must not be blocked meanwhile.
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
    // Checked at registration so that scan() can use the result of the same cast without testing
    // it.
    if (!dynamic_cast<PhotoLibraryChangeObserver*>(observer.get()))
        foundation::fatal("PhotoLibrary: a change observer must be a PhotoLibraryChangeObserver");
    std::lock_guard lock(m_mutex);
    for (const auto& [weak, raw] : m_observers)
        if (raw == observer.get()) return;
    m_observers.emplace_back(observer, observer.get());
}

// Compares addresses only and clears out observers that are gone as well. A change already queued
// still reaches an observer that was unregistered meanwhile, if it is alive by then.
void PhotoLibrary::unregisterChangeObserver(const foundation::Object* observer) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_observers,
                  [&](const auto& entry) { return entry.second == observer || entry.first.expired(); });
}

// Works in two passes: the walk collects what stat() tells about each file, then the EXIF of new
// or changed images is read in parallel. `known` holds the records of the last list by identifier;
// with an empty map every image is read.
std::vector<Asset::Record> PhotoLibrary::scanFolder(const std::string& root, bool& failed,
                                                    const std::map<std::string, Asset::Record>& known) {
    failed = false;
    std::vector<Asset::Record> records;
    // The records whose EXIF is still to be read.
    std::vector<std::size_t> unread;
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        failed = true;
        return records;
    }
    failed = !walkFolder(root, isFolderToEnter, [&](const fs::directory_entry& entry) {
        std::error_code ignored;
        auto name = entry.path().filename().string();
        if (!entry.is_regular_file(ignored)) return true;
        auto type = mediaTypeOf(entry.path());
        if (type == AssetMediaType::unknown) return true;
        struct stat info {};
        // Gone since the folder was listed.
        if (::stat(entry.path().c_str(), &info) != 0) return true;

        Asset::Record record;
        // Worked out from the paths' text, without the disk: below /home/me/Pictures, the file
        // /home/me/Pictures/2024/a.jpg becomes "2024/a.jpg". The index and the comparison of two
        // scans both go by this name.
        record.localIdentifier = entry.path().lexically_relative(root).generic_string();
        record.mediaType = type;
        record.sourceType = record.localIdentifier.starts_with("Shared/") ? assetSourceType::cloudShared
                                                                          : assetSourceType::userLibrary;
        record.isHidden = name.starts_with(".");
        record.fileSize = std::uintmax_t(info.st_size);
        // One whole number, so that times compare exactly: 1 second and 5 nanoseconds make
        // 1'000'000'005.
        record.modificationNanoseconds =
            std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        // Size and time must both match. The old record is then taken whole, with its rating and
        // its EXIF date, and the file is not opened.
        auto old = known.find(record.localIdentifier);
        if (old != known.end() && old->second.fileSize == record.fileSize &&
            old->second.modificationNanoseconds == record.modificationNanoseconds) {
            // The same file as last time: its EXIF cannot have changed.
            record = old->second;
        } else {
            double modified = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
            record.creationDate = foundation::Date::fromTimeIntervalSince1970(modified);
            // The index is the one the record gets from the push_back below, so it has to be noted
            // first. Sounds and videos keep the file's modification time as their creation date.
            if (type == AssetMediaType::image) unread.push_back(records.size());
        }
        records.push_back(std::move(record));
        // The record that reaches the limit is still kept.
        return records.size() < kMaxAssets;
    });
    // Each file's facts are a few small reads, most of the time spent waiting for the disk: many files
    // at once keep it busy.
    const std::size_t width = foundation::ProcessInfo::processInfo().activeProcessorCount();
    // Each index stands in `unread` once and the vector no longer grows, so no two calls touch the
    // same record.
    foundation::concurrentPerform(unread.size(), width, [&](std::size_t i) {
        auto& record = records[unread[i]];
        auto exif = graphics::readExifOfFile((fs::path(root) / record.localIdentifier).string());
        if (auto taken = graphics::exifDateSeconds(exif))
            record.creationDate = foundation::Date::fromTimeIntervalSince1970(double(*taken));
        // Without a rating in its EXIF an image gets 0; only a full 5 makes it a favorite.
        record.rating = exif.rating.value_or(0);
        record.isFavorite = record.rating == 5;
    });
    return records;
}

// The first call decides where the list comes from; later ones return what m_assets holds at that
// time, which may still be the index's list while the folder is being scanned.
std::vector<Ref<Asset>> PhotoLibrary::ensureScanned() {
    std::optional<Notify> background;
    std::vector<Ref<Asset>> indexed;
    {
        std::lock_guard lock(m_mutex);
        if (m_scanned) return m_assets;
        if (!m_indexPath.empty()) {
            // The index answers at once, the folder is scanned behind it. Other fetches wait for this
            // lock only as long as the index takes to read.
            auto records = readLibraryIndex(m_indexPath, m_root);
            if (records) {
                for (auto& record : *records)
                    m_assets.push_back(foundation::make<Asset>(std::move(record)));
            }
            // Set even when no index could be read: the caller then gets an empty list, and the
            // background scan reports the whole result when it ends.
            m_scanned = true;
            indexed = m_assets;
            background = records ? Notify::changes : Notify::wholeResult;
        }
    }
    if (background) {
        scanInBackground(*background);
        return indexed;
    }
    // scan() takes m_mutex itself, so the lock above has been given up by now.
    scan(Notify::no);
    std::lock_guard lock(m_mutex);
    return m_assets;
}

void PhotoLibrary::scanInBackground(Notify notify) {
    // Held weakly, so that a scan waiting in the queue does not keep a dropped library alive; it
    // then does nothing.
    Weak<PhotoLibrary> weak = weakSelf<PhotoLibrary>();
    foundation::DispatchQueue::global(foundation::QualityOfService::utility)->async([weak, notify] {
        if (auto self = weak.lock()) self->scan(notify);
    });
}

// True until the first scan has ended, even while fetches are already answered from the index. A
// scan that failed ends it too.
bool PhotoLibrary::isReadingFolder() const {
    std::lock_guard lock(m_mutex);
    return !m_folderScanned;
}

void PhotoLibrary::scan(Notify notify) {
    // Held to the end, including the queueing of the changes: two scans never compare against the
    // same old list, and a later one cannot announce its result first.
    std::lock_guard scanning(m_scanMutex);
    std::map<std::string, Ref<Asset>> previous;
    std::map<std::string, Asset::Record> known;
    bool previouslyFailed;
    bool firstOfFolder;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& asset : m_assets) {
            previous.emplace(asset->localIdentifier(), asset);
            known.emplace(asset->localIdentifier(), asset->record());
        }
        previouslyFailed = m_lastScanFailed;
        firstOfFolder = !m_folderScanned;
    }
    bool failed = false;
    auto records = scanFolder(m_root, failed, known);
    // Folders are listed in no fixed order; sorting by identifier gives the same list for the same
    // files.
    std::sort(records.begin(), records.end(), [](const Asset::Record& a, const Asset::Record& b) {
        return a.localIdentifier < b.localIdentifier;
    });
    std::vector<Ref<Asset>> assets;
    // Comparing sizes catches files that went. If one of ten files goes and another comes, both
    // sizes are 10, but the new name is not in `previous` and the loop below sets the flag.
    bool changed = records.size() != previous.size() || failed != previouslyFailed;
    for (auto& record : records) {
        auto old = previous.find(record.localIdentifier);
        if (old != previous.end() && old->second->record() == record) {
            // Keeping the object lets those who already hold this asset go on with the same one.
            assets.push_back(old->second);
            continue;
        }
        changed = true;
        assets.push_back(foundation::make<Asset>(std::move(record)));
    }
    // A failed scan may have found too little and must not replace a good index. The first scan
    // writes even without a change: an empty folder with no index yet compares equal to the empty
    // list, and would otherwise be without an index at the next start too.
    if (!m_indexPath.empty() && !failed && (changed || firstOfFolder)) {
        std::vector<Asset::Record> indexed;
        indexed.reserve(assets.size());
        for (const auto& asset : assets)
            indexed.push_back(asset->record());
        try {
            writeLibraryIndex(m_indexPath, m_root, indexed);
        } catch (const foundation::Error&) {
            // The library works without its index; the next start scans the folder before it shows.
        }
    }
    m_scanCount += 1;
    std::vector<Ref<foundation::Object>> observers;
    {
        std::lock_guard lock(m_mutex);
        // Copied, since the list is moved into the change further down.
        m_assets = assets;
        m_scanned = true;
        m_folderScanned = true;
        m_lastScanFailed = failed;
        // The observers are collected under the lock but called later without it, so they are free
        // to fetch from the library.
        for (const auto& [weak, raw] : m_observers)
            if (auto observer = weak.lock()) observers.push_back(observer);
    }
    // The end of the first scan is told even when the index had it all: a picker waits for it.
    const bool whole = notify == Notify::wholeResult;
    // A scan that nobody asked to hear of stays silent, one for changes speaks only when something
    // differs, and one for the whole result speaks in any case.
    if (notify == Notify::no || !(changed || whole) || observers.empty()) return;
    auto change = foundation::make<Change>(std::move(assets), !failed && !whole);
    for (const auto& observer : observers) {
        // Weak again, so that a queued change does not keep an observer alive that its owner has
        // let go.
        Weak<foundation::Object> weak = observer;
        m_queue->async([weak, change] {
            if (auto alive = weak.lock())
                dynamic_cast<PhotoLibraryChangeObserver*>(alive.get())->photoLibraryDidChange(change);
        });
    }
}

// Without an index the first fetch takes as long as a full scan.
Ref<FetchResult> PhotoLibrary::fetchAssets(const FetchOptions& options) {
    return foundation::make<FetchResult>(applyFetchOptions(ensureScanned(), options), options);
}

// Looks at the disk on each call, so an asset whose file has gone since the last scan gives none.
std::optional<foundation::URL> PhotoLibrary::fileURL(const Asset& asset) const {
    auto path = fs::path(m_root) / asset.localIdentifier();
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    return foundation::URL::fileURL(path.string(), false);
}

std::vector<std::pair<Ref<Asset>, foundation::URL>>
PhotoLibrary::urls(const std::vector<Ref<Asset>>& assets) const {
    // Null assets and those without a file are left out, so the answer can be shorter than the
    // input; that is why each URL comes with its asset.
    std::vector<std::pair<Ref<Asset>, foundation::URL>> found;
    for (const auto& asset : assets)
        if (asset)
            if (auto url = fileURL(*asset)) found.emplace_back(asset, *url);
    return found;
}

// Runs on the calling thread and returns when the scan is done. The first step makes sure there is
// a list to compare with; without an index, observers are thus not told of the whole folder as
// new.
void PhotoLibrary::rescanNow() {
    ensureScanned();
    scan(Notify::changes);
}

void PhotoLibrary::startWatching() {
    if (m_watcher.joinable()) return;
    // Non-blocking, because watch() reads until nothing is left. Where inotify is not to be had
    // the library works on, but finds changes only through rescanNow().
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) return;
    // The first watches are in place before this returns, so that nothing made right after is missed.
    addWatches();
    // Cleared before the thread starts, since watch() ends as soon as it sees the flag set.
    m_stopWatching = false;
    m_watcher = std::thread([this] { watch(); });
}

// inotify watches a single folder and not what lies below it, so each folder needs a watch of its
// own. Adding one that is already watched only updates it, which lets watch() call this again
// after every change.
void PhotoLibrary::addWatches() {
    constexpr std::uint32_t events = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    ::inotify_add_watch(m_inotify, m_root.c_str(), events);
    walkFolder(
        m_root,
        [&](const fs::directory_entry& entry, int depth) {
            if (!isFolderToEnter(entry, depth)) return false;
            ::inotify_add_watch(m_inotify, entry.path().c_str(), events);
            return true;
        },
        [](const fs::directory_entry&) { return true; });
}

void PhotoLibrary::stopWatching() {
    // The thread looks at the flag between polls, so the join takes about 50 ms at most, or until
    // a scan under way has ended.
    m_stopWatching = true;
    if (m_watcher.joinable() && m_watcher.get_id() != std::this_thread::get_id()) m_watcher.join();
}

// The watcher thread's loop. What the events say is not looked at, only that some came: the scan
// finds out what changed.
void PhotoLibrary::watch() {
    using Clock = std::chrono::steady_clock;
    bool changed = false;
    Clock::time_point lastEvent{};
    alignas(inotify_event) char buffer[16384];
    while (!m_stopWatching) {
        pollfd watched{m_inotify, POLLIN, 0};
        // The timeout brings the loop round without any event, to notice the stop flag and the end
        // of the quiet time.
        if (::poll(&watched, 1, 50) > 0) {
            while (::read(m_inotify, buffer, sizeof buffer) > 0) {
                changed = true;
                lastEvent = Clock::now();
            }
        }
        // Each event starts the wait anew: with events at 0, 0.15 and 0.3 seconds the scan begins
        // at 0.5 at the earliest.
        if (changed && std::chrono::duration<double>(Clock::now() - lastEvent).count() >= kQuietSeconds) {
            // Reset before the scan and not after it: events that arrive meanwhile wait in the
            // descriptor and lead to another scan.
            changed = false;
            // New folders get their own watches before the scan, so nothing added meanwhile is missed.
            addWatches();
            ensureScanned();
            scan(Notify::changes);
        }
    }
    ::close(m_inotify);
    // The thread closes the descriptor itself once its loop has ended, so it cannot be closed
    // during a poll() or read() above.
    m_inotify = -1;
}

} // namespace photos
