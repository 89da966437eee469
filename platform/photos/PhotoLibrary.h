#pragma once

#include <photos/Asset.h>
#include <photos/FetchOptions.h>
#include <photos/Forward.h>

#include <foundation/Dispatch.h>
#include <foundation/Object.h>
#include <foundation/URL.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace photos {

// What the library tells the objects that follow it. Called on the library's own queue, never on the
// main thread: an observer that touches the interface hops to the main queue itself.
class PhotoLibraryChangeObserver {
public:
    virtual ~PhotoLibraryChangeObserver() = default;
    virtual void photoLibraryDidChange(const Ref<Change>& change) = 0;
};

// The user's photo library, backed by a folder of files: every regular image, video or sound file
// under it is an asset, found by a scan. The folder is the host's choice (its --library option, else
// the environment variable, else the XDG pictures folder). The library follows the folder through
// inotify, scanning again once the changes have been quiet for a moment; rescanNow() scans at once.
//
// Scans read the files' EXIF for the date taken and the rating; an asset's creation date is its date
// taken, else the file's modification time. Names starting with "." are hidden assets; folders
// starting with "." are not looked into. Files under "Shared/" come from the cloud-shared source.
//
// The shared library keeps an index of its last scan in the data folder, as the platform keeps its
// database, so that a fetch never waits for a scan of the folder: the first fetch answers from the index
// (nothing before the first scan ever ended), and a scan in the background then tells the observers what
// differs. The very first scan's result is told as details that are not incremental, so that a picker
// fetches once instead of inserting ten thousand items. A library without an index scans on its first
// fetch, on the calling thread.
class PhotoLibrary : public foundation::Object {
    VL_OBJECT(PhotoLibrary, foundation::Object)
public:
    static inline const std::string environmentVariable{"VELLORAN_PHOTOS_LIBRARY"};
    enum class Watching { on, off };
    enum class Index { kept, none };

    // The shared library, on defaultRoot() until useFolder() names another.
    static Ref<PhotoLibrary> shared();
    // Makes the shared library show `root` (the host's entry point; tests point it at a scratch
    // folder). The previous shared library stops watching.
    static Ref<PhotoLibrary> useFolder(const std::string& root, Watching watching = Watching::on,
                                       Index index = Index::none);
    // The environment variable when set, else the XDG pictures folder (user-dirs.dirs), else ~/Pictures.
    static std::string defaultRoot();

    const std::string& root() const { return m_root; }
    const Ref<foundation::DispatchQueue>& queue() const { return m_queue; }

    // Held weakly; the object must derive from PhotoLibraryChangeObserver.
    void registerChangeObserver(const Ref<foundation::Object>& observer);
    void unregisterChangeObserver(const foundation::Object* observer);

    Ref<FetchResult> fetchAssets(const FetchOptions& options);
    // True until the first scan of the folder has ended: what a fetch gives meanwhile comes from the index.
    bool isReadingFolder() const;
    // The file of an asset, when it still exists.
    std::optional<foundation::URL> fileURL(const Asset& asset) const;
    // Each asset with its file, in the given order; assets whose file has gone are left out.
    std::vector<std::pair<Ref<Asset>, foundation::URL>> urls(const std::vector<Ref<Asset>>& assets) const;

    // Scans now, on the calling thread; observers hear of a change on the library's queue.
    void rescanNow();
    // Stops following the folder; the library keeps its last scan.
    void stopWatching();

    // How many scans ran, for tests.
    int scanCount() const { return m_scanCount.load(); }

    // One scan of a folder, in no particular order; `failed` when the folder cannot be read. The EXIF of the
    // files that `known` does not hold as they are is read in parallel, only as far as the facts go.
    static std::vector<Asset::Record> scanFolder(const std::string& root, bool& failed,
                                                 const std::map<std::string, Asset::Record>& known = {});

protected:
    PhotoLibrary(std::string root, Index index);
    void deinit() override;

private:
    enum class Notify { no, changes, wholeResult };
    // The assets as they stand once the library has them: after its first scan, or from its index.
    std::vector<Ref<Asset>> ensureScanned();
    // Scans and, when anything changed, tells the observers.
    void scan(Notify notify);
    void scanInBackground(Notify notify);
    void startWatching();
    void addWatches();
    void watch();

    std::string m_root;
    // Empty for a library without an index.
    std::string m_indexPath;
    Ref<foundation::DispatchQueue> m_queue;
    mutable std::mutex m_mutex;
    std::mutex m_scanMutex;
    bool m_scanned{false};
    bool m_folderScanned{false};
    bool m_lastScanFailed{false};
    std::vector<Ref<Asset>> m_assets;
    std::vector<std::pair<Weak<foundation::Object>, const foundation::Object*>> m_observers;
    std::atomic<int> m_scanCount{0};
    std::atomic<bool> m_stopWatching{false};
    std::thread m_watcher;
    int m_inotify{-1};
};

} // namespace photos
