/*
 * Exercises the photo library from the pure diff of two fetch results up to a library that scans a
 * real scratch folder. The fixture writes small files, points the library at them, fetches with
 * the picker's options and registers an observer that records each change; the tests then alter
 * the folder and compare the reported indexes with the earlier fetch. With watching off, a change
 * is found by calling rescanNow or by opening the folder with a kept index, and settling the main
 * run loop lets the delivery finish before the checks. The later tests damage the kept index on
 * disk and expect a fresh scan to replace it.
 */
#include <photos/Asset.h>
#include <photos/Change.h>
#include <photos/FetchResult.h>
#include <photos/FetchResultChangeDetails.h>
#include <photos/PhotoLibrary.h>

#include <foundation/Dispatch.h>
#include <foundation/RunLoop.h>

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include "platform/foundation/TempFolder.h"
#include "platform/graphics/TiffFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace photo_library_tests {

using namespace photos;
using foundation::make;
namespace fs = std::filesystem;

namespace {

// The version lands in the modification time, so two assets with the same id and different
// versions stand for one file that was rewritten between scans. The creation date is the same for
// all, which keeps it out of the diff.
Ref<Asset> asset(const std::string& id, std::int64_t version = 1) {
    Asset::Record record;
    record.localIdentifier = id;
    record.mediaType = AssetMediaType::image;
    record.creationDate = foundation::Date::fromTimeIntervalSince1970(1000);
    record.modificationNanoseconds = version;
    return make<Asset>(record);
}

Ref<FetchResult> result(const std::vector<Ref<Asset>>& assets) {
    return make<FetchResult>(assets, FetchOptions{});
}

// Copies the set into a vector so that a failed EXPECT_EQ compares and prints plain numbers.
std::vector<std::size_t> indexes(const foundation::IndexSet& set) {
    return std::vector<std::size_t>(set.begin(), set.end());
}

} // namespace

// Removed indexes count in the old result, inserted and changed ones in the new. In "everything",
// a b c becomes c d a: b leaves old index 1, d arrives at new index 1, and c is reported as
// changed at its new index 0, not its old 2.
TEST(FetchResultChangeDetails, thePureDiffOfTwoScans) {
    struct Case {
        const char* name;
        std::vector<Ref<Asset>> before, after;
        std::vector<std::size_t> removed, inserted, changed;
        bool moves;
    };
    // These objects are shared by the before and after lists, so a case differs only where it
    // builds an asset of its own.
    auto a = asset("a"), b = asset("b"), c = asset("c"), d = asset("d");
    const Case cases[] = {
        {"nothing", {a, b}, {a, b}, {}, {}, {}, false},
        {"removed (old indexes)", {a, b, c}, {a, c}, {1}, {}, {}, false},
        {"inserted (new indexes)", {a, c}, {a, b, c, d}, {}, {1, 3}, {}, false},
        {"changed: a new version of the same file", {a, b}, {a, asset("b", 2)}, {}, {}, {1}, false},
        {"moved: the survivors' order changed", {a, b, c}, {c, a, b}, {}, {}, {}, true},
        {"removed and inserted do not count as moves", {a, b, c}, {d, a, c}, {1}, {0}, {}, false},
        {"everything", {a, b, c}, {asset("c", 3), d, a}, {1}, {1}, {0}, true},
        {"the same identifier is the same asset, whatever the object", {a}, {asset("a")}, {}, {}, {}, false},
    };
    // A move means that the survivors changed their order among themselves. From a b c to d a c, a
    // slides from 0 to 1, but a still precedes c, so hasMoves stays false.
    for (const auto& test : cases) {
        auto details = FetchResultChangeDetails::between(result(test.before), result(test.after));
        EXPECT_TRUE(details->hasIncrementalChanges()) << test.name;
        EXPECT_EQ(indexes(details->removedIndexes()), test.removed) << test.name;
        EXPECT_EQ(indexes(details->insertedIndexes()), test.inserted) << test.name;
        EXPECT_EQ(indexes(details->changedIndexes()), test.changed) << test.name;
        EXPECT_EQ(details->hasMoves(), test.moves) << test.name;
    }
    // The last argument says that the second scan did not succeed. The empty list must then not be
    // read as "a was removed": the details still report a change, but not an incremental one.
    auto failed = FetchResultChangeDetails::between(result({a}), result({}), false);
    EXPECT_FALSE(failed->hasIncrementalChanges());
    EXPECT_TRUE(failed->hasChanges());
}

namespace {

// Records changes on the library's queue while the test thread reads them, hence the mutex around
// the list in each method. Set queue before registering, because every delivery is compared with
// it.
class Follower : public foundation::Object, public PhotoLibraryChangeObserver {
    VL_OBJECT(Follower, foundation::Object)
public:
    void photoLibraryDidChange(const Ref<Change>& change) override {
        std::lock_guard lock(mutex);
        changes.push_back(change);
        // The flag can only fall: one delivery on a wrong queue or on the main thread keeps it
        // false, even if later ones are right.
        onLibraryQueue = onLibraryQueue && foundation::DispatchQueue::current() == queue &&
                         !foundation::RunLoop::isMainThread();
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return changes.size();
    }
    // Null until the first change arrives, so a caller that polls has to test the result before
    // using it.
    Ref<Change> last() {
        std::lock_guard lock(mutex);
        return changes.empty() ? nullptr : changes.back();
    }
    std::mutex mutex;
    std::vector<Ref<Change>> changes;
    // A plain pointer that owns nothing; the test's library reference keeps the queue's owner
    // alive while the follower is registered.
    const foundation::DispatchQueue* queue{nullptr};
    bool onLibraryQueue{true};

protected:
    Follower() = default;
};

// Gives each test its own folder and a main run loop bound to the test's thread. The virtual clock
// keeps timed work from depending on real time, except where a test switches to the real clock.
class PhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::main().bindToCurrentThread();
        foundation::RunLoop::main().resetWithVirtualClock();
    }
    void TearDown() override {
        // Work still pending is settled first, then the library is pointed away from the test's
        // folder. Both must come before the folder member is destroyed, which happens after
        // TearDown.
        foundation::RunLoop::main().settle(5);
        PhotoLibrary::useFolder(folder.file("none"), PhotoLibrary::Watching::off);
    }

    // A small JPEG with the given EXIF date and rating, and a modification time `age` seconds ago.
    void photo(const std::string& name, const std::string& date = "", int rating = -1) {
        // The date and rating travel only in the EXIF block. Calling this again with a name
        // already used rewrites the file, which is how a test makes a changed asset under an
        // unchanged identifier.
        graphics::Bitmap bitmap(8, 6);
        bitmap.fill(0x808080FF);
        auto path = fs::path(folder.path()) / name;
        // Names may hold subfolders, as in "2021/beach.jpg", so the parents have to exist before
        // the write.
        fs::create_directories(path.parent_path());
        graphics::writeImageData(path.string(),
                                 tiff_fixtures::withExif(graphics::encodeJPEG(bitmap),
                                                         tiff_fixtures::exifFields(1, date, "", rating)));
    }
    // The content is plain text whatever the name says, so an asset made from such a file gets its
    // media type from the extension.
    void file(const std::string& name, const std::string& text = "data") {
        auto path = fs::path(folder.path()) / name;
        fs::create_directories(path.parent_path());
        graphics::writeImageData(path.string(), std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // Sets access and modification time alike. ASSERT_EQ needs a function that returns void, and a
    // failure leaves only this helper, not the calling test.
    static void setModified(const std::string& path, std::int64_t secondsSince1970) {
        timespec times[2] = {{secondsSince1970, 0}, {secondsSince1970, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    static std::vector<std::string> identifiers(const Ref<FetchResult>& result) {
        std::vector<std::string> ids;
        for (const auto& asset : result->objects())
            ids.push_back(asset->localIdentifier());
        return ids;
    }
    // Hidden assets are not asked for, so they stay out by default. The false in the sort
    // descriptor means descending, which puts the newest first.
    static FetchOptions pickerOptions() {
        FetchOptions options;
        options.includeAssetSourceTypes = assetSourceType::userLibrary;
        options.predicate = Predicate::withFormat("mediaType = %d", {1});
        options.sortDescriptors = {{"creationDate", false}};
        return options;
    }

    TempFolder folder;
};

} // namespace

// The files are chosen so that each rule drops or places at least one of them: hidden name, hidden
// folder, shared folder, other media, unknown extension, missing date.
TEST_F(PhotoLibraryTest, assetsAreTheFolderFilesFilteredAndSortedByDateThenIdentifier) {
    photo("2021/beach.jpg", "2021:07:04 10:30:00", 5);
    photo("2021/dunes.jpg", "2021:07:04 10:30:00");
    photo("old.jpg", "1999:12:31 23:59:59");
    photo(".secret.jpg", "2022:01:01 00:00:00");
    photo("Shared/from-a-friend.jpg", "2023:01:01 00:00:00");
    photo(".cache/inside-a-hidden-folder.jpg");
    file("undated.png");
    // Without an EXIF date the modification time serves as the creation date. This one falls in
    // 2020, so the file must sort between the 2021 pictures and the one from 1999.
    setModified(folder.file("undated.png"), 1'600'000'000);
    file("clip.mov");
    file("song.mp3");
    file("notes.txt");
    auto library = PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::off);

    // The picker's fetch: user-library images, newest first; ties by identifier.
    auto images = library->fetchAssets(pickerOptions());
    // Beach and dunes share a date to the second. The tie is broken by identifier in the same
    // descending direction, so dunes comes before beach.
    EXPECT_EQ(identifiers(images),
              (std::vector<std::string>{"2021/dunes.jpg", "2021/beach.jpg", "undated.png", "old.jpg"}));
    // Index 1 is beach, written with rating 5; dunes at index 0 has no rating and is no favourite.
    EXPECT_TRUE(images->objectAt(1)->isFavorite());
    EXPECT_FALSE(images->objectAt(0)->isFavorite());
    EXPECT_EQ(images->objectAt(2)->creationDate(),
              foundation::Date::fromTimeIntervalSince1970(1'600'000'000));
    // 946684799 is one second before the year 2000 in UTC, so the EXIF time, which names no zone
    // here, is taken as UTC.
    EXPECT_EQ(images->objectAt(3)->creationDate(), foundation::Date::fromTimeIntervalSince1970(946684799));

    FetchOptions everything;
    everything.includeHiddenAssets = true;
    everything.sortDescriptors = {{"creationDate", true}};
    auto all = library->fetchAssets(everything);
    // Ten files were written. The text file is no asset, and the picture inside the hidden folder
    // is left out even when hidden assets are asked for, which leaves eight.
    EXPECT_EQ(all->count(), 8u);
    // The lookup goes by identifier, so a newly made asset with nothing else in common finds the
    // library's own.
    auto hidden = all->objectAt(*all->indexOf(*asset(".secret.jpg")));
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_EQ(all->objectAt(*all->indexOf(*asset("Shared/from-a-friend.jpg")))->sourceType(),
              assetSourceType::cloudShared);
    EXPECT_EQ(all->objectAt(*all->indexOf(*asset("clip.mov")))->mediaType(), AssetMediaType::video);
    EXPECT_EQ(all->objectAt(*all->indexOf(*asset("song.mp3")))->mediaType(), AssetMediaType::audio);

    // One object per identifier: a second fetch hands out the same assets.
    auto again = library->fetchAssets(pickerOptions());
    for (std::size_t i = 0; i < again->count(); ++i)
        EXPECT_EQ(again->objectAt(i), images->objectAt(i));
}

// Walks through four rescans in a row: nothing changed, pictures changed, only a sound added, and
// the folder gone. The follower's count carries over from step to step, so the steps depend on
// their order.
TEST_F(PhotoLibraryTest, aRescanTellsObserversOnTheLibraryQueueWhatChanged) {
    photo("a.jpg", "2020:01:01 00:00:00");
    photo("b.jpg", "2020:01:02 00:00:00");
    photo("c.jpg", "2020:01:03 00:00:00");
    auto library = PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::off);
    auto follower = make<Follower>();
    follower->queue = library->queue().get();
    library->registerChangeObserver(follower);
    // This result is the baseline that the later details are measured against; it keeps its three
    // assets while the library moves on.
    auto before = library->fetchAssets(pickerOptions());
    ASSERT_EQ(identifiers(before), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));

    library->rescanNow();
    foundation::RunLoop::main().settle(5);
    EXPECT_EQ(follower->count(), 0u) << "nothing changed, nobody is told";

    fs::remove(folder.file("b.jpg"));
    photo("d.jpg", "2020:01:04 00:00:00");
    // The same name and date with a new rating: the asset keeps its place in the order but counts
    // as changed.
    photo("a.jpg", "2020:01:01 00:00:00", 5);
    library->rescanNow();
    foundation::RunLoop::main().settle(5);
    ASSERT_EQ(follower->count(), 1u);
    EXPECT_TRUE(follower->onLibraryQueue);
    auto details = follower->last()->changeDetailsFor(before);
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->hasIncrementalChanges());
    EXPECT_FALSE(details->hasMoves());
    // From c b a to d c a: b leaves old index 1, d enters at new index 0, and the rewritten a sits
    // at new index 2. The survivors c and a keep their order, so there is no move.
    EXPECT_EQ(indexes(details->removedIndexes()), (std::vector<std::size_t>{1}));
    EXPECT_EQ(indexes(details->insertedIndexes()), (std::vector<std::size_t>{0}));
    EXPECT_EQ(indexes(details->changedIndexes()), (std::vector<std::size_t>{2}));
    EXPECT_EQ(identifiers(details->fetchResultAfterChanges()),
              (std::vector<std::string>{"d.jpg", "c.jpg", "a.jpg"}));
    EXPECT_TRUE(details->fetchResultAfterChanges()->objectAt(2)->isFavorite());

    // A change that touches no image leaves the picker's result alone.
    file("song.mp3");
    library->rescanNow();
    foundation::RunLoop::main().settle(5);
    // Observers are told about the library as a whole, so the sound does produce a second change.
    // Whether it matters to a given fetch is answered by changeDetailsFor, which yields nothing
    // here.
    ASSERT_EQ(follower->count(), 2u);
    EXPECT_FALSE(follower->last()->changeDetailsFor(details->fetchResultAfterChanges()));

    // A folder that can no longer be read gives details that are not incremental.
    fs::rename(folder.path(), folder.path() + "-gone");
    // The folder stays renamed until the run loop has settled, so the scan meets a missing root.
    // It is put back before the first ASSERT that could end the test, since the fixture still
    // needs it.
    library->rescanNow();
    foundation::RunLoop::main().settle(5);
    fs::rename(folder.path() + "-gone", folder.path());
    ASSERT_EQ(follower->count(), 3u);
    auto failed = follower->last()->changeDetailsFor(details->fetchResultAfterChanges());
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->hasIncrementalChanges());

    library->unregisterChangeObserver(follower.get());
}

TEST_F(PhotoLibraryTest, aFolderThatVanishesDuringAScanIsSkippedAndTheScanGoesOn) {
    // Folders come and go while the library is scanned (an import, a sync): every scan still finds every
    // photo that stayed, and none reports a failure.
    constexpr int kKept = 40;
    // Spreads the files over four folders by i % 4, ten in each: p5 goes to kept1, p6 to kept2.
    // The scan therefore has several folders to walk besides the changing ones.
    for (int i = 0; i < kKept; ++i)
        file("kept" + std::to_string(i % 4) + "/p" + std::to_string(i) + ".png");
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        const fs::path churning = fs::path(folder.path()) / "churn";
        // Sixty-four folders, each in turn removed and made again.
        for (int round = 0; !stop && round < 10'000'000; ++round) {
            // The overloads that take an error code do not throw for file system errors; an
            // exception escaping from this thread would end the whole program.
            std::error_code ignored;
            auto one = churning / std::to_string(round % 64);
            fs::remove_all(one, ignored);
            fs::create_directories(one / "inner", ignored);
            std::ofstream(one / "inner" / "x.png") << "x";
        }
    });
    int broken = 0;
    std::string first;
    for (int scan = 0; scan < 300; ++scan) {
        bool failed = false;
        auto records = PhotoLibrary::scanFolder(folder.path(), failed);
        // Only the stable files are counted. How many churn files a scan sees depends on timing
        // and proves nothing.
        auto kept = std::count_if(records.begin(), records.end(), [](const Asset::Record& record) {
            return record.localIdentifier.starts_with("kept");
        });
        if (failed || kept != kKept) {
            // Only the first broken scan is described, while the counter goes on to show how
            // frequent the problem is.
            if (!broken)
                first =
                    std::to_string(kept) + " kept" + (failed ? ", reported as failed" : ", reported fine");
            ++broken;
        }
    }
    // The thread uses local variables by reference, so it has to be joined before they go out of
    // scope, and a joinable std::thread must not be destroyed.
    stop = true;
    churn.join();
    EXPECT_EQ(broken, 0) << "the first broken scan: " << first;

    // The library's root itself is what a scan cannot do without.
    bool failed = false;
    EXPECT_TRUE(PhotoLibrary::scanFolder(folder.file("missing"), failed).empty());
    EXPECT_TRUE(failed);
}

TEST_F(PhotoLibraryTest, filesAddedOutsideAreFollowedAfterAQuietMoment) {
    photo("a.jpg");
    auto library = PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::on);
    auto follower = make<Follower>();
    follower->queue = library->queue().get();
    library->registerChangeObserver(follower);
    auto before = library->fetchAssets(pickerOptions());
    ASSERT_EQ(before->count(), 1u);

    // The subfolder does not exist when watching starts, so the watcher also has to notice files
    // in a folder that appears later.
    photo("new/b.jpg");
    photo("new/c.jpg");
    // The watcher runs on real time; the wait for it is bounded.
    foundation::RunLoop::main().useRealClock();
    // Waits for a result of three, the first picture plus both new ones. If the two arrive in
    // separate changes, the first does not end the wait.
    bool told = foundation::RunLoop::main().runUntil(
        [&] {
            auto change = follower->last();
            auto details = change ? change->changeDetailsFor(before) : nullptr;
            return details && details->fetchResultAfterChanges()->count() == 3;
        },
        10);
    // The virtual clock comes back before the check, so the cleanup no longer runs on real time.
    foundation::RunLoop::main().resetWithVirtualClock();
    EXPECT_TRUE(told) << library->scanCount() << " scans, " << follower->count() << " changes";
    library->stopWatching();
    library->unregisterChangeObserver(follower.get());
}

namespace {

// Points the data folder, where a library keeps its index, at a scratch folder for one test.
class DataFolderGuard {
public:
    explicit DataFolderGuard(const std::string& folder) {
        // The old value is copied at once, because the pointer from getenv may become invalid when
        // setenv changes the variable.
        if (const char* old = std::getenv("XDG_DATA_HOME")) m_old = old;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataFolderGuard() {
        if (m_old)
            ::setenv("XDG_DATA_HOME", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

private:
    // Empty when the variable was not set at all; the destructor then unsets it rather than
    // leaving an empty value behind.
    std::optional<std::string> m_old;
};

} // namespace

TEST_F(PhotoLibraryTest, aFetchNeverWaitsForTheFolderWhenTheLibraryKeepsAnIndex) {
    TempFolder data;
    // Declared after the scratch folder and so destroyed before it: the variable is restored
    // before the folder goes.
    DataFolderGuard guard(data.path());
    photo("a.jpg", "2020:01:01 00:00:00");
    photo("b.jpg", "2020:01:02 00:00:00");
    photo("c.jpg", "2020:01:03 00:00:00");

    // The first start: nothing is known yet, and the scan's result comes as one change that says only
    // that everything may differ.
    {
        auto library =
            PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::off, PhotoLibrary::Index::kept);
        auto follower = make<Follower>();
        follower->queue = library->queue().get();
        library->registerChangeObserver(follower);
        auto first = library->fetchAssets(pickerOptions());
        // With no index yet, the fetch returns an empty result at once instead of waiting for the
        // scan.
        EXPECT_EQ(first->count(), 0u);
        ASSERT_TRUE(foundation::RunLoop::main().settle(10));
        EXPECT_FALSE(library->isReadingFolder());
        ASSERT_EQ(follower->count(), 1u);
        auto details = follower->last()->changeDetailsFor(first);
        ASSERT_TRUE(details);
        // An empty start is no real earlier state, so the three pictures are not reported as three
        // insertions; the observer should fetch again.
        EXPECT_FALSE(details->hasIncrementalChanges());
        EXPECT_EQ(identifiers(library->fetchAssets(pickerOptions())),
                  (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));
        library->unregisterChangeObserver(follower.get());
    }

    // The next start answers from the index at once, with b that has gone meanwhile; the scan behind it
    // tells, incrementally, what differs.
    fs::remove(folder.file("b.jpg"));
    photo("d.jpg", "2020:01:04 00:00:00");
    auto library =
        PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::off, PhotoLibrary::Index::kept);
    auto follower = make<Follower>();
    follower->queue = library->queue().get();
    library->registerChangeObserver(follower);
    auto indexed = library->fetchAssets(pickerOptions());
    // The deleted b is still listed and the new d is missing, which shows that the answer came
    // from the index and not from the disk.
    EXPECT_EQ(identifiers(indexed), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));
    // This is midnight UTC on 3 January 2020, the date of c, so creation dates survive being
    // written to the index and read back.
    EXPECT_EQ(indexed->objectAt(0)->creationDate(), foundation::Date::fromTimeIntervalSince1970(1578009600));
    ASSERT_TRUE(foundation::RunLoop::main().settle(10));
    ASSERT_EQ(follower->count(), 1u);
    auto details = follower->last()->changeDetailsFor(indexed);
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->hasIncrementalChanges());
    // The same arithmetic as for a rescan: c b a becomes d c a, so old index 1 goes and new index
    // 0 arrives.
    EXPECT_EQ(indexes(details->removedIndexes()), (std::vector<std::size_t>{1}));
    EXPECT_EQ(indexes(details->insertedIndexes()), (std::vector<std::size_t>{0}));
    library->unregisterChangeObserver(follower.get());

    // An index that does not hold up is outside input like any file: it is set aside and the folder scanned.
    const auto path = fs::path(data.path()) / "velloran" / "LibraryIndex";
    ASSERT_TRUE(fs::is_directory(path));
    // Takes the first entry, which relies on the scratch data folder holding a single index.
    const auto index = fs::directory_iterator(path)->path();
    std::string text;
    {
        std::ifstream stream(index, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    // Three kinds of damage: an end cut off by three bytes, a length of 99999999 followed by a
    // single character, and text that was never an index. Each must give an empty first fetch and
    // then the scanned folder.
    for (const auto& broken : {text.substr(0, text.size() - 3), text.substr(0, 40) + "99999999:x\n",
                               std::string("not an index\n")}) {
        std::ofstream(index, std::ios::binary | std::ios::trunc) << broken;
        auto again =
            PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::off, PhotoLibrary::Index::kept);
        EXPECT_EQ(again->fetchAssets(pickerOptions())->count(), 0u);
        ASSERT_TRUE(foundation::RunLoop::main().settle(10));
        EXPECT_EQ(identifiers(again->fetchAssets(pickerOptions())),
                  (std::vector<std::string>{"d.jpg", "c.jpg", "a.jpg"}));
    }
}

// The index is a file of ours that another program may have tampered with: it is replaced through a
// temporary of its own, never through a link planted at its usual temporary name, and a record that names
// a file outside the library (an absolute identifier, or one that climbs out) makes the whole index
// refused, so that nothing outside is shown until the scan.
TEST_F(PhotoLibraryTest, theIndexNeverReachesOutsideTheLibrary) {
    TempFolder data;
    DataFolderGuard guard(data.path());
    photo("a.jpg", "2020:01:01 00:00:00");
    photo("sub/b.jpg", "2020:01:02 00:00:00");
    // Beside the library, outside it.
    const fs::path elsewhere = folder.path() + "-outside";
    // A sibling of the library folder, so a relative path reaches it with a single step up.
    fs::create_directories(elsewhere);
    graphics::Bitmap bitmap(8, 6);
    bitmap.fill(0x808080FF);
    const auto outside = elsewhere / "outside.jpg";
    // A real picture, so that nothing but its place outside the library speaks against showing it.
    graphics::writeImageData(outside.string(), graphics::encodeJPEG(bitmap));
    const std::string victim = (elsewhere / "victim.txt").string();
    // The known text reveals whether anything was written through the link that will point here.
    std::ofstream(victim) << "the user's own file";
    const auto scanned = std::vector<std::string>{"sub/b.jpg", "a.jpg"};
    {
        auto library =
            PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::off, PhotoLibrary::Index::kept);
        library->fetchAssets(pickerOptions());
        ASSERT_TRUE(foundation::RunLoop::main().settle(10));
        EXPECT_EQ(identifiers(library->fetchAssets(pickerOptions())), scanned);
    }
    const auto indexFolder = fs::path(data.path()) / "velloran" / "LibraryIndex";
    ASSERT_TRUE(fs::is_directory(indexFolder));
    const auto index = fs::directory_iterator(indexFolder)->path();
    std::string text;
    {
        std::ifstream stream(index, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    // A record ends with its identifier, preceded by the length: 5 for "a.jpg". The space in front
    // keeps the match from starting inside a longer number.
    const auto record = text.find(" 5:a.jpg\n");
    ASSERT_NE(record, std::string::npos) << text;

    const std::string absolute = outside.string();
    const std::string climbing = fs::relative(outside, folder.path()).generic_string();
    // The third form enters the existing folder sub before climbing out, so looking at the first
    // path component alone would miss it. The last one names the library's parent itself.
    for (const std::string& identifier : {absolute, climbing, "sub/../" + climbing, std::string("..")}) {
        SCOPED_TRACE(identifier);
        std::string tampered = text;
        // Skips the space and replaces the eight characters of "5:a.jpg" and its newline. The
        // length is computed anew, ".." becoming "2:..", so the prefix still agrees with the
        // identifier.
        tampered.replace(record + 1, 8, std::to_string(identifier.size()) + ":" + identifier + "\n");
        std::ofstream(index, std::ios::binary | std::ios::trunc) << tampered;
        // Clears what the previous round may have left, since create_symlink fails on an existing
        // name. Removing a link leaves its target alone.
        fs::remove(index.string() + ".new");
        fs::create_symlink(victim, index.string() + ".new");

        auto again =
            PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::off, PhotoLibrary::Index::kept);
        // The record of sub/b.jpg is intact, yet the count must be 0 and not 1: one bad identifier
        // rejects the whole index.
        EXPECT_EQ(again->fetchAssets(pickerOptions())->count(), 0u) << "the tampered index was shown";
        ASSERT_TRUE(foundation::RunLoop::main().settle(10));
        EXPECT_EQ(identifiers(again->fetchAssets(pickerOptions())), scanned);
        std::ifstream kept(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own file");
        // If the planted link were renamed into place, the index itself would be a link, so this
        // complements the check of the victim's text.
        EXPECT_FALSE(fs::is_symlink(index));
    }
    // This folder lies beside the fixture's scratch folder, so it has to be removed by hand.
    fs::remove_all(elsewhere);
}

TEST_F(PhotoLibraryTest, urlsLeaveOutAssetsWhoseFileHasGone) {
    photo("a.jpg", "2020:01:01 00:00:00");
    photo("b.jpg", "2020:01:02 00:00:00");
    auto library = PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::off);
    auto assets = library->fetchAssets(pickerOptions())->objects();
    fs::remove(folder.file("a.jpg"));
    // No rescan happens after the removal, so the assets still include a.jpg; the missing file has
    // to be noticed when the URLs are asked for. Each URL comes paired with its asset, so a caller
    // can tell which ones were dropped.
    auto urls = library->urls(assets);
    ASSERT_EQ(urls.size(), 1u);
    // The fetch is newest first, so index 0 is b.jpg, the picture that is still there.
    EXPECT_EQ(urls[0].first, assets[0]);
    EXPECT_EQ(urls[0].second.path(), folder.file("b.jpg"));
}

TEST(PhotoLibraryDeathTest, aPredicateTheLibraryCannotEvaluateStopsTheProgram) {
    FetchOptions options;
    options.predicate = Predicate::withFormat("favorite == YES", {});
    // The list of assets is empty, so the predicate is rejected even when there is nothing to test
    // it on. EXPECT_DEATH runs the call in a child process and matches the text against its error
    // output.
    EXPECT_DEATH(applyFetchOptions({}, options), "cannot evaluate the predicate");
}

} // namespace photo_library_tests
