/*
 * Runs an ExifToolEngine on small image, movie and text files and checks the tags, outcomes, error
 * codes and process IDs that come back. The usual path is to write a tiny file to disk, put tags
 * in it through the engine and read it back, so most read checks also depend on the write before
 * them. The fixture's tests share one engine and name their folders after themselves. Tests that
 * count requests, need a single process or break one build their own engine. Failures are staged
 * through the request hooks: a process is stopped before its request goes out, then left hanging
 * or killed once the request is sent.
 */
#include "FileTags.h"
#include "Fixtures.h"

#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/EngineOutputParser.h>
#include <ledgerine/engine/ExifToolEngine.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace exif_tool_engine_integration_tests {

using namespace ledgerine;
using ledgerine::testing::tagIn;
namespace fs = std::filesystem;

namespace {

using ledgerine::fixtures::base64;

// A tag's text, or a marker that fails every comparison when the file lacks the tag.
std::string raw(const FileMetadata& file, std::string_view name) {
    // find() gives a null pointer for a missing tag. The marker names the tag, so a failed
    // comparison prints "<no IFD0:Artist>". Empty text could not stand for a missing tag, because
    // a tag stored with no text is a valid result, as the IFD0:Software check shows.
    const EngineTag* tag = file.find(name);
    return tag ? tag->raw.text : "<no " + std::string(name) + ">";
}

// Uses the same marker as raw() but takes the converted text: an orientation stored as 6 gives "6"
// from raw() and "Rotate 90 CW" from here.
std::string display(const FileMetadata& file, std::string_view name) {
    const EngineTag* tag = file.find(name);
    return tag ? tag->display.text : "<no " + std::string(name) + ">";
}

// Turns a thrown EngineError into a code that EXPECT_EQ can compare and print. Exceptions of other
// types are not caught here; they leave the helper and fail the test through GoogleTest.
EngineError::Code failureCodeOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const EngineError& error) {
        return error.code();
    }
    // The code returned below is a filler, since the function has to return something. Recording
    // the failure here makes the test fail even if a caller happened to expect that same code.
    ADD_FAILURE() << "the operation did not fail";
    return EngineError::Code::failedBySetup;
}

// The file's metadata without the access date, which the first read of a new file moves.
FileMetadata withoutAccessDate(FileMetadata file) {
    // The parameter is a copy, so the caller's metadata keeps its tags. The match is on the name
    // alone, whatever group the tag is in.
    std::erase_if(file.tags, [](const EngineTag& tag) { return tag.name == "FileAccessDate"; });
    return file;
}

// The tags behind taggedJPEG(). Many tests compare against these exact values, such as Artist
// "Ann", City "Paris" and latitude 48.8584, so a change here has to be carried through their
// expectations.
const std::vector<TagAssignment>& photoTags() {
    // Entries marked Form::raw give the value as stored, such as 6 for the orientation shown as
    // "Rotate 90 CW". The exposure time goes without it: it is given as "1/250" and reads back raw
    // as 0.004.
    static const std::vector<TagAssignment> tags{
        TagAssignment::set("IFD0", "Make", "Velloran Camera"),
        TagAssignment::set("IFD0", "Artist", "Ann"),
        TagAssignment::set("IFD0", "Orientation", "6", TagAssignment::Form::raw),
        TagAssignment::set("ExifIFD", "DateTimeOriginal", "2021:06:05 14:03:02"),
        TagAssignment::set("ExifIFD", "ExposureTime", "1/250"),
        TagAssignment::set("GPS", "GPSLatitude", "48.8584", TagAssignment::Form::raw),
        TagAssignment::set("GPS", "GPSLatitudeRef", "N", TagAssignment::Form::raw),
        TagAssignment::set("GPS", "GPSLongitude", "2.2945", TagAssignment::Form::raw),
        TagAssignment::set("GPS", "GPSLongitudeRef", "E", TagAssignment::Form::raw),
        TagAssignment::set("IPTC", "City", "Paris"),
        TagAssignment::set("IPTC", "Country-PrimaryLocationName", "France"),
        TagAssignment::setList("IPTC", "Keywords", {"tower", "iron"}),
        TagAssignment::setList("XMP-dc", "Subject", {"tower", "night sky"}),
        TagAssignment::set("XMP-dc", "Title", "Evening"),
    };
    return tags;
}

class ExifToolEngineIntegration : public ::testing::Test {
protected:
    // Called once before the suite's first test, without a fixture object, which is why the engine
    // lives in a static pointer. Later tests can therefore reuse processes that earlier ones
    // started. TearDownTestSuite() owns the deletion.
    static void SetUpTestSuite() {
        ExifToolEngine::Options options;
        // The test that reads from many threads compares the number of processes with this 3, so
        // the two have to change together.
        options.poolSize = 3;
        s_engine = new ExifToolEngine(options);
    }

    static void TearDownTestSuite() {
        delete s_engine;
        s_engine = nullptr;
    }

    // Putting the test's name in the folder name keeps tests of this suite apart even though they
    // use the same default file names, plain.jpg and tagged.jpg.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fixtures::freshFolder(std::string("engine-") + info->name());
    }

    static ExifToolEngine& engine() { return *s_engine; }

    // Gives a JPEG whose tags all fall in the System, File and JFIF groups, which one of the read
    // tests checks. A test that needs two files must pass different names, here and in
    // taggedJPEG(), or both paths mean the same file.
    fs::path plainJPEG(const std::string& name = "plain.jpg") {
        const fs::path path = m_folder / name;
        fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));
        return path;
    }

    // Tags the file through the shared engine, even in tests that build an engine of their own, so
    // the requests made here never reach that other engine. The check is an EXPECT because ASSERT
    // macros return without a value and cannot be used in a function that returns a path.
    fs::path taggedJPEG(const std::string& name = "tagged.jpg") {
        const fs::path path = plainJPEG(name);
        const WriteResult result = engine().write(path, photoTags());
        EXPECT_TRUE(result.changed);
        return path;
    }

    fs::path m_folder;
    // Null outside the span from SetUpTestSuite() to TearDownTestSuite(), and engine()
    // dereferences it unchecked, so engine() may be called only while the suite runs.
    static inline ExifToolEngine* s_engine{nullptr};
};

} // namespace

TEST_F(ExifToolEngineIntegration, readsEXIFGPSIPTCAndXMPTagsWithStoredAndDisplayedValues) {
    const FileMetadata file = engine().read(taggedJPEG());
    EXPECT_TRUE(file.errors.empty());

    struct Expected {
        const char* tag;
        const char* raw;
        const char* display;
    };
    // The latitude's display text worked by hand: 48.8584 is 48 degrees, 0.8584 x 60 = 51.504
    // gives 51 minutes, and 0.504 x 60 = 30.24 seconds. The exposure time goes the other way:
    // 1/250 is stored as 0.004.
    const Expected expected[] = {
        {"IFD0:Make", "Velloran Camera", "Velloran Camera"},
        {"IFD0:Artist", "Ann", "Ann"},
        {"IFD0:Orientation", "6", "Rotate 90 CW"},
        {"ExifIFD:DateTimeOriginal", "2021:06:05 14:03:02", "2021:06:05 14:03:02"},
        {"ExifIFD:ExposureTime", "0.004", "1/250"},
        {"GPS:GPSLatitude", "48.8584", "48 deg 51' 30.24\""},
        {"GPS:GPSLatitudeRef", "N", "North"},
        {"GPS:GPSLongitude", "2.2945", "2 deg 17' 40.20\""},
        {"GPS:GPSLongitudeRef", "E", "East"},
        {"IPTC:City", "Paris", "Paris"},
        {"IPTC:Country-PrimaryLocationName", "France", "France"},
        {"XMP-dc:Title", "Evening", "Evening"},
        {"File:FileType", "JPEG", "JPEG"},
        {"System:FileName", "tagged.jpg", "tagged.jpg"},
    };
    for (const Expected& row : expected) {
        const EngineTag* tag = file.find(row.tag);
        // A missing tag has to end the test here, because the next two lines dereference the
        // pointer.
        ASSERT_NE(tag, nullptr) << row.tag;
        EXPECT_EQ(tag->raw.text, row.raw) << row.tag;
        EXPECT_EQ(tag->display.text, row.display) << row.tag;
    }

    // List tags are compared through items, which keeps the entries apart and in order. "night
    // sky" shows that a space inside an entry does not split it.
    const EngineTag* keywords = file.find("IPTC:Keywords");
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(keywords->display.items, (std::vector<std::string>{"tower", "iron"}));
    ASSERT_NE(file.find("XMP-dc:Subject"), nullptr);
    EXPECT_EQ(tagIn(file, "XMP-dc:Subject").raw.items, (std::vector<std::string>{"tower", "night sky"}));
    EXPECT_EQ(file.find("Composite:GPSPosition"), nullptr) << "derived tags are left out unless asked for";

    // The same file is read again with one option changed. The position is derived from the
    // latitude and longitude already in the file, so its absence above and presence here come from
    // the option alone.
    ReadOptions withComposite;
    withComposite.includeComposite = true;
    EXPECT_NE(engine().read(file.path, withComposite).find("Composite:GPSPosition"), nullptr);
}

TEST_F(ExifToolEngineIntegration, writesValuesTheArgumentStreamCannotCarryAsTheyAre) {
    // Whatever the user typed comes back exactly: line breaks, leading spaces, "$" and "@", empty text.
    const fs::path path = plainJPEG();
    // The thumbnail is the 8x8 JPEG itself. Binary values travel as "base64:" text in both
    // directions, so the string given to the write is also the one expected from the read.
    const std::string thumbnail = std::string(fixtures::bytes(fixtures::jpeg8x8));
    // Each text value has a trait that a line-based argument format could damage: a break inside
    // it, spaces at its ends, a leading "#", characters such as "$", "@" and "%", or no text at
    // all.
    const std::vector<TagAssignment> assignments{
        TagAssignment::set("IFD0", "Artist", "line one\nline two"),
        TagAssignment::set("IFD0", "ImageDescription", " leading space and trailing "),
        TagAssignment::set("IFD0", "Copyright", "cost $5 @shop ${status} %d"),
        TagAssignment::set("XMP-dc", "Title", "#not a comment"),
        TagAssignment::set("XMP-dc", "Description", "back\\slash \"quoted\"\r\n$HOME"),
        TagAssignment::set("IFD0", "Software", ""),
        TagAssignment::set("IFD1", "ThumbnailImage", "base64:" + base64(thumbnail)),
    };
    ASSERT_TRUE(engine().write(path, assignments).changed);

    const FileMetadata file = engine().read(path);
    EXPECT_EQ(raw(file, "IFD0:Artist"), "line one\nline two");
    EXPECT_EQ(raw(file, "IFD0:ImageDescription"), " leading space and trailing ");
    EXPECT_EQ(raw(file, "IFD0:Copyright"), "cost $5 @shop ${status} %d");
    EXPECT_EQ(raw(file, "XMP-dc:Title"), "#not a comment");
    EXPECT_EQ(raw(file, "XMP-dc:Description"), "back\\slash \"quoted\"\r\n$HOME");
    // Setting a tag to empty text keeps the tag, while remove() takes it away. This check and the
    // find() after the removal below tell the two cases apart.
    ASSERT_NE(file.find("IFD0:Software"), nullptr);
    EXPECT_EQ(raw(file, "IFD0:Software"), "");
    EXPECT_EQ(raw(file, "IFD1:ThumbnailImage"), "base64:" + base64(thumbnail));

    ASSERT_TRUE(engine().write(path, {TagAssignment::remove("IFD0", "Artist")}).changed);
    EXPECT_EQ(engine().read(path).find("IFD0:Artist"), nullptr);
}

TEST_F(ExifToolEngineIntegration, oneProcessKeepsDerivedTagsApartFromStoredImagesReadAfterRead) {
    // A read without the derived tags leaves out their building, not the thumbnail stored in the file,
    // and leaves the next read that asks for them able to build them all.
    const fs::path path = plainJPEG();
    const std::string thumbnail = std::string(fixtures::bytes(fixtures::jpeg8x8));
    ASSERT_TRUE(engine()
                    .write(path, {TagAssignment::set("IFD1", "ThumbnailImage", "base64:" + base64(thumbnail)),
                                  TagAssignment::set("GPS", "GPSLatitude", "48.85"),
                                  TagAssignment::set("GPS", "GPSLatitudeRef", "N"),
                                  TagAssignment::set("GPS", "GPSLongitude", "2.35"),
                                  TagAssignment::set("GPS", "GPSLongitudeRef", "E")})
                    .changed);
    // With one process, every read below runs where the previous one ran, so state left behind by
    // a read would show in the next. Three processes could hide that by taking turns.
    ExifToolEngine::Options options;
    options.poolSize = 1;
    ExifToolEngine single(options);
    ReadOptions withComposite;
    withComposite.includeComposite = true;
    // Two rounds give the order plain, derived, plain, derived. One round would never try a plain
    // read after a derived one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const FileMetadata plain = single.read(path);
        EXPECT_EQ(raw(plain, "IFD1:ThumbnailImage"), "base64:" + base64(thumbnail));
        EXPECT_EQ(plain.find("Composite:GPSPosition"), nullptr);
        const FileMetadata derived = single.read(path, withComposite);
        EXPECT_EQ(raw(derived, "IFD1:ThumbnailImage"), "base64:" + base64(thumbnail));
        EXPECT_NE(derived.find("Composite:GPSPosition"), nullptr);
        EXPECT_NE(derived.find("Composite:ImageSize"), nullptr);
    }
}

TEST_F(ExifToolEngineIntegration, refusesTagNamesThatAreNotOneTag) {
    const fs::path path = taggedJPEG();
    // The bytes are kept to show that a refused assignment leaves the file untouched. They are
    // compared once, after all six refusals.
    const std::string before = fixtures::readFile(path);
    // None of these is a plain name for a single tag. "All", "all" and "*" stand for many tags,
    // "Artist<=/etc/passwd" is ExifTool's form for taking a value from a file, "-ver" has the
    // shape of an option, and a line break would split the argument in two.
    for (const auto& [group, name] :
         std::vector<std::pair<std::string, std::string>>{{"", "All"},
                                                          {"XMP", "all"},
                                                          {"IFD0", "*"},
                                                          {"IFD0", "Artist<=/etc/passwd"},
                                                          {"-ver", "Artist"},
                                                          {"IFD0", "Art\nist"}}) {
        EXPECT_EQ(failureCodeOf([&] { engine().write(path, {TagAssignment::set(group, name, "x")}); }),
                  EngineError::Code::invalidAssignment)
            << group << ":" << name;
    }
    EXPECT_EQ(fixtures::readFile(path), before);
}

TEST_F(ExifToolEngineIntegration, readsPNGMovieFilesWithoutMetadataAndDamagedFiles) {
    const fs::path png = m_folder / "image.png";
    fixtures::writeFile(png, fixtures::bytes(fixtures::png1x1));
    FileMetadata file = engine().read(png);
    EXPECT_EQ(raw(file, "File:FileType"), "PNG");
    EXPECT_EQ(raw(file, "PNG:ColorType"), "2");
    EXPECT_EQ(display(file, "PNG:ColorType"), "RGB");
    ASSERT_TRUE(engine().write(png, {TagAssignment::set("XMP-dc", "Title", "Pixel")}).changed);
    EXPECT_EQ(display(engine().read(png), "XMP-dc:Title"), "Pixel");

    const fs::path movie = m_folder / "clip.mov";
    fixtures::writeFile(movie, fixtures::bytes(fixtures::quickTimeMovie));
    file = engine().read(movie);
    EXPECT_EQ(raw(file, "File:FileType"), "MOV");
    EXPECT_EQ(raw(file, "QuickTime:TimeScale"), "600");
    // The raw duration is in seconds, not in the movie's own units: at a time scale of 600 units a
    // second, two seconds are 1200 units, and the value read is 2.
    EXPECT_EQ(raw(file, "QuickTime:Duration"), "2");
    EXPECT_EQ(display(file, "QuickTime:Duration"), "2.00 s");
    EXPECT_EQ(raw(file, "QuickTime:CreateDate"), "2023:12:31 00:00:00");
    ASSERT_TRUE(engine().write(movie, {TagAssignment::set("ItemList", "Title", "Clip")}).changed);
    EXPECT_EQ(display(engine().read(movie), "ItemList:Title"), "Clip");

    file = engine().read(plainJPEG());
    EXPECT_TRUE(file.errors.empty());
    // A file without metadata still yields tags about the file itself and its JPEG structure, so
    // the check is on the groups and not on an empty list.
    for (const EngineTag& tag : file.tags)
        EXPECT_TRUE(tag.group == "System" || tag.group == "File" || tag.group == "JFIF")
            << tag.qualifiedName();

    const fs::path text = m_folder / "notes.txt";
    fixtures::writeFile(text, "no metadata here\n");
    EXPECT_EQ(raw(engine().read(text), "File:FileType"), "TXT");

    const fs::path truncated = m_folder / "truncated.jpg";
    // The first 200 bytes of a tagged file. The read is expected to return, not throw, and to
    // report the damage; the check accepts a warning or an error, since it fails only when both
    // lists are empty.
    fixtures::writeFile(truncated, fixtures::readFile(taggedJPEG()).substr(0, 200));
    file = engine().read(truncated);
    EXPECT_FALSE(file.warnings.empty() && file.errors.empty()) << "a damaged file says so";

    const fs::path empty = m_folder / "empty.jpg";
    fixtures::writeFile(empty, "");
    // An empty file is still a regular file, so the problem comes back inside the metadata. An
    // absent path or a folder makes read() throw instead.
    EXPECT_EQ(engine().read(empty).errors, std::vector<std::string>{"File is empty"});
}

TEST_F(ExifToolEngineIntegration, readsSeveralFilesTogetherAsEachWouldBeReadAlone) {
    const fs::path tagged = taggedJPEG();
    const fs::path png = m_folder / "image.png";
    fixtures::writeFile(png, fixtures::bytes(fixtures::png1x1));
    const fs::path movie = m_folder / "clip.mov";
    fixtures::writeFile(movie, fixtures::bytes(fixtures::quickTimeMovie));
    const fs::path truncated = m_folder / "truncated.jpg";
    fixtures::writeFile(truncated, fixtures::readFile(tagged).substr(0, 200));
    const fs::path empty = m_folder / "empty.jpg";
    fixtures::writeFile(empty, "");
    // The order matters, because the checks at the end use fixed indexes: 1 is the absent file, 3
    // the name with a line break, 4 a folder. The failing entries stand between good ones, so an
    // answer given to the wrong file would show, and the tagged file appears twice, at 0 and 9.
    const std::vector<fs::path> files{
        tagged,      m_folder / "absent.jpg",
        png,         taggedJPEG("new\nline.jpg"),
        m_folder,    movie,
        truncated,   taggedJPEG("bad\xFF\xFE.jpg"),
        empty,       tagged,
        plainJPEG(),
    };

    const std::vector<ReadOutcome> outcomes = engine().readFiles(files);
    ASSERT_EQ(outcomes.size(), files.size());
    for (size_t index = 0; index < files.size(); ++index) {
        SCOPED_TRACE(files[index].string());
        const ReadOutcome& outcome = outcomes[index];
        // The two flags have to differ, so exactly one of metadata and error is set. Both set or
        // both empty fails.
        ASSERT_NE(outcome.metadata.has_value(), outcome.error.has_value());
        // Reading the file alone is the reference. If that returns, the group read must hold equal
        // metadata; if it throws, the group read must hold an error with the same code and the
        // path as it was listed.
        try {
            const FileMetadata alone = engine().read(files[index]);
            ASSERT_TRUE(outcome.metadata);
            EXPECT_EQ(withoutAccessDate(*outcome.metadata), withoutAccessDate(alone));
        } catch (const EngineError& error) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code(), error.code());
            EXPECT_EQ(outcome.error->path(), files[index]);
        }
    }
    EXPECT_EQ(display(*outcomes[3].metadata, "System:FileName"), "new\nline.jpg");
    EXPECT_EQ(outcomes[1].error->code(), EngineError::Code::fileNotFound);
    EXPECT_EQ(outcomes[4].error->code(), EngineError::Code::notARegularFile);
}

// Files written together each get their own values and their own outcome, as each written alone would,
// in one request for those the engine sees: those given the same values share them, the others do not.
TEST_F(ExifToolEngineIntegration, writesSeveralFilesTogetherAsEachWouldBeWrittenAlone) {
    const fs::path readOnly = taggedJPEG("read-only.jpg");
    // The permissions are reduced after tagging, because tagging has to write the file. From here
    // on it can be read but not written, so its row expects writeFailed and the old values.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    // a, c and e get equal assignments and b gets others. The three that fail, each for a reason
    // of its own, stand between them, so a failure that shifted the later results would show.
    const std::vector<FileAssignments> writes{
        {taggedJPEG("a.jpg"), {TagAssignment::set("IFD0", "Artist", "Bo")}},
        {taggedJPEG("b.jpg"),
         {TagAssignment::set("IFD0", "Artist", "Cy"), TagAssignment::remove("IPTC", "City")}},
        {m_folder / "absent.jpg", {TagAssignment::set("IFD0", "Artist", "Bo")}},
        {taggedJPEG("c.jpg"), {TagAssignment::set("IFD0", "Artist", "Bo")}},
        {readOnly, {TagAssignment::set("IFD0", "Artist", "Bo")}},
        {taggedJPEG("d.jpg"), {TagAssignment::set("IFD0", "All", "Bo")}},
        {taggedJPEG("e.jpg"), {TagAssignment::set("IFD0", "Artist", "Bo")}},
    };
    ExifToolEngine::Options options;
    options.poolSize = 1;
    // The hook below holds a reference to this counter, so it is declared before the engine and
    // destroyed after it.
    std::atomic<int> requests{0};
    options.didSendRequest = [&](pid_t) { ++requests; };
    ExifToolEngine writer(options);
    writer.warmUp();
    // Warming up may send requests of its own. Resetting the count afterwards leaves only those
    // that writeFiles() causes.
    requests = 0;

    const std::vector<WriteOutcome> outcomes = writer.writeFiles(writes);
    ASSERT_EQ(outcomes.size(), writes.size());
    EXPECT_EQ(requests, 1) << "one request for the files the engine sees";
    // Rows match writes by index. No error code means the write succeeds, a null artist means
    // there is no file to read back, and a null city means the tag must be gone. The read-only
    // file and d.jpg keep "Ann" and "Paris", so a failed write must change nothing.
    const struct {
        const char* name;
        std::optional<EngineError::Code> error;
        const char* artist;
        const char* city;
    } expected[] = {
        {"a.jpg", std::nullopt, "Bo", "Paris"},
        {"b.jpg", std::nullopt, "Cy", nullptr},
        {"absent.jpg", EngineError::Code::fileNotFound, nullptr, nullptr},
        {"c.jpg", std::nullopt, "Bo", "Paris"},
        {"read-only.jpg", EngineError::Code::writeFailed, "Ann", "Paris"},
        {"d.jpg", EngineError::Code::invalidAssignment, "Ann", "Paris"},
        {"e.jpg", std::nullopt, "Bo", "Paris"},
    };
    for (size_t index = 0; index < writes.size(); ++index) {
        const auto& row = expected[index];
        SCOPED_TRACE(row.name);
        ASSERT_NE(outcomes[index].result.has_value(), outcomes[index].error.has_value());
        if (row.error) {
            ASSERT_TRUE(outcomes[index].error);
            EXPECT_EQ(outcomes[index].error->code(), *row.error);
            EXPECT_EQ(outcomes[index].error->path(), writes[index].file);
        } else {
            ASSERT_TRUE(outcomes[index].result);
            EXPECT_TRUE(outcomes[index].result->changed);
            EXPECT_TRUE(outcomes[index].result->warnings.empty());
        }
        if (!row.artist) continue;
        const FileMetadata metadata = engine().read(writes[index].file);
        EXPECT_EQ(raw(metadata, "IFD0:Artist"), row.artist);
        const EngineTag* city = metadata.find("IPTC:City");
        // A missing tag and a null expectation both become empty text, so b.jpg, whose city was
        // removed, compares "" with "".
        EXPECT_EQ(city ? city->raw.text : std::string(), row.city ? row.city : "");
    }
}

// One process writes file after file whose new values need other places of the file: places to make
// (the EXIF, GPS, IPTC or XMP block of a file without one), to change or to empty. What one write found it
// had to make or change carries over to none after it: each file holds exactly what it was given.
TEST_F(ExifToolEngineIntegration, writesOneAfterAnotherThatNeedOtherPlacesOfTheFile) {
    const auto date = TagAssignment::set("ExifIFD", "DateTimeOriginal", "2022:01:02 03:04:05");
    const auto latitude = TagAssignment::set("GPS", "GPSLatitude", "12.5", TagAssignment::Form::raw);
    const auto city = TagAssignment::set("IPTC", "City", "Lyon");
    const auto title = TagAssignment::set("XMP-dc", "Title", "Dusk");
    // The order of the rows is part of the test. The IPTC row on a plain file must lack
    // GPSLatitude, which the row before it wrote, and the XMP row after it must lack City in the
    // same way. A new row should likewise check for a tag that its neighbour touched.
    const struct {
        const char* name;
        bool tagged;
        std::vector<TagAssignment> assignments;
        std::vector<std::pair<const char*, const char*>> holds; // null: the file lacks the tag
    } rows[] = {
        {"date on a plain file", false, {date}, {{"ExifIFD:DateTimeOriginal", "2022:01:02 03:04:05"}}},
        {"IPTC emptied on a tagged file",
         true,
         {TagAssignment::remove("IPTC", "City"), TagAssignment::remove("IPTC", "Country-PrimaryLocationName"),
          TagAssignment::remove("IPTC", "Keywords")},
         {{"IPTC:City", nullptr}, {"GPS:GPSLatitude", "48.8584"}}},
        {"date removed from a tagged file",
         true,
         {TagAssignment::remove("ExifIFD", "DateTimeOriginal")},
         {{"ExifIFD:DateTimeOriginal", nullptr}, {"GPS:GPSLatitude", "48.8584"}}},
        {"GPS emptied on a tagged file",
         true,
         {TagAssignment::remove("GPS", "GPSLatitude"), TagAssignment::remove("GPS", "GPSLatitudeRef"),
          TagAssignment::remove("GPS", "GPSLongitude"), TagAssignment::remove("GPS", "GPSLongitudeRef")},
         {{"GPS:GPSLatitude", nullptr}, {"IPTC:City", "Paris"}}},
        {"GPS on a plain file",
         false,
         {latitude},
         {{"GPS:GPSLatitude", "12.5"}, {"ExifIFD:DateTimeOriginal", nullptr}}},
        {"IPTC on a plain file", false, {city}, {{"IPTC:City", "Lyon"}, {"GPS:GPSLatitude", nullptr}}},
        {"XMP on a plain file", false, {title}, {{"XMP-dc:Title", "Dusk"}, {"IPTC:City", nullptr}}},
        {"all four on a plain file",
         false,
         {date, latitude, city, title},
         {{"ExifIFD:DateTimeOriginal", "2022:01:02 03:04:05"},
          {"GPS:GPSLatitude", "12.5"},
          {"IPTC:City", "Lyon"},
          {"XMP-dc:Title", "Dusk"}}},
        {"date on a tagged file",
         true,
         {date},
         {{"ExifIFD:DateTimeOriginal", "2022:01:02 03:04:05"}, {"IFD0:Artist", "Ann"}}},
        {"GPS on a tagged file", true, {latitude}, {{"GPS:GPSLatitude", "12.5"}, {"IPTC:City", "Paris"}}},
        {"date on a plain file again", false, {date}, {{"ExifIFD:DateTimeOriginal", "2022:01:02 03:04:05"}}},
    };
    ExifToolEngine::Options options;
    // One process makes all eleven writes in row order. The tagged files are prepared by the
    // shared engine, so this one sees nothing but the rows' own assignments.
    options.poolSize = 1;
    ExifToolEngine writer(options);
    std::vector<fs::path> paths;
    for (const auto& row : rows) {
        // The size before the push is the row's index, which gives row-0.jpg, row-1.jpg and so on.
        // Each row gets a file of its own, and paths[i] belongs to rows[i] in the loop below.
        const std::string name = "row-" + std::to_string(paths.size()) + ".jpg";
        paths.push_back(row.tagged ? taggedJPEG(name) : plainJPEG(name));
        EXPECT_TRUE(writer.write(paths.back(), row.assignments).changed) << row.name;
    }
    // Reading starts after the last write and goes through the shared engine, so no read comes
    // between two writes in the process under test.
    for (size_t index = 0; index < paths.size(); ++index) {
        SCOPED_TRACE(rows[index].name);
        const FileMetadata metadata = engine().read(paths[index]);
        for (const auto& [tag, value] : rows[index].holds) {
            if (value)
                EXPECT_EQ(raw(metadata, tag), value);
            else
                EXPECT_EQ(metadata.find(tag), nullptr) << tag;
        }
    }
}

TEST_F(ExifToolEngineIntegration, failsClearlyForWhatIsNotAReadableFile) {
    EXPECT_EQ(failureCodeOf([&] { engine().read(m_folder / "absent.jpg"); }),
              EngineError::Code::fileNotFound);
    EXPECT_EQ(failureCodeOf([&] { engine().read(m_folder); }), EngineError::Code::notARegularFile);
    // Opening a pipe for reading blocks until something opens it for writing, and nothing does
    // here. Getting notARegularFile instead of a hang shows that the kind of file is settled
    // before its contents are read.
    const fs::path fifo = m_folder / "pipe.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(failureCodeOf([&] { engine().read(fifo); }), EngineError::Code::notARegularFile);

    const fs::path text = m_folder / "notes.txt";
    fixtures::writeFile(text, "plain text\n");
    // A text file can be read, as another test shows with its type "TXT", but it has no place for
    // tags, so the same kind of file fails on writing.
    EXPECT_EQ(failureCodeOf([&] { engine().write(text, {TagAssignment::set("IFD0", "Artist", "Ann")}); }),
              EngineError::Code::writeFailed);
}

TEST_F(ExifToolEngineIntegration, handlesFileNamesWithLineBreaksDashesAndBytesThatAreNotUTF8) {
    struct Case {
        // Printed on failure in place of the name, which may hold line breaks or bytes that are
        // not valid text.
        const char* label;
        std::string name;
    };
    // These names could be mistaken for something else on their way to ExifTool: an option, a
    // comment, the end of an argument, or the "%d%f.%e" pattern it uses for output names. Each
    // path starts with the folder, so a name whose dash comes first in the argument is left to the
    // next test.
    const Case cases[] = {
        {"line break", "new\nline.jpg"},
        {"leading dash", "-starts-with-dash.jpg"},
        {"option lookalike", "-ver"},
        {"not UTF-8", "bad\xFF\xFE.jpg"},
        {"line break and dollar", "both\n$and@.jpg"},
        {"leading spaces", "  spaced .jpg"},
        {"hash", "#hash.jpg"},
        {"percent pattern", "%d%f.%e"},
        {"trailing return", "return\r"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        const fs::path path = taggedJPEG(row.name);
        FileMetadata file = engine().read(path);
        EXPECT_EQ(file.path, path);
        ASSERT_NE(file.find("IFD0:Artist"), nullptr);
        EXPECT_EQ(display(file, "IFD0:Artist"), "Ann");
        // The displayed name is text, so invalid bytes are expected in their replaced form. The
        // path compared above must keep the exact bytes, or the file could not be opened again.
        EXPECT_EQ(display(file, "System:FileName"), EngineOutputParser::replacingInvalidUTF8(row.name));

        ASSERT_TRUE(engine().write(path, {TagAssignment::set("IFD0", "Artist", "Bo")}).changed);
        EXPECT_EQ(display(engine().read(path), "IFD0:Artist"), "Bo");
        // symlink_status() does not follow links, so a link left at this name in place of the file
        // would fail the check.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << "the file itself was rewritten";

        const fs::path sidecar = engine().exportSidecar(path, SidecarType::exif, m_folder);
        EXPECT_EQ(display(engine().read(sidecar), "IFD0:Artist"), "Bo");
    }
}

TEST_F(ExifToolEngineIntegration, readsARelativeNameThatLooksLikeAnOption) {
    const fs::path path = taggedJPEG("-n");
    const fs::path previous = fs::current_path();
    // The working folder belongs to the whole test program. The process that tagged the file is
    // already running and keeps the folder it was started in, so a relative name has to be
    // resolved on this side to reach the right file.
    fs::current_path(m_folder);
    // The destructor puts the folder back even if the read throws or a check ends the test early.
    // Otherwise later tests would run in this test's folder.
    struct Restore {
        fs::path folder;
        ~Restore() { fs::current_path(folder); }
    } restore{previous};

    const FileMetadata file = engine().read("-n");
    EXPECT_EQ(display(file, "IFD0:Orientation"), "Rotate 90 CW") << "not read as the numeric option";
    // The metadata keeps the path as the caller gave it, not the absolute one.
    EXPECT_EQ(file.path, "-n");
    (void)path;
}

TEST_F(ExifToolEngineIntegration, exportsAllSevenSidecarTypesAndNeverOverwrites) {
    const fs::path path = taggedJPEG("photo.jpg");
    // photoTags() includes neither a colour profile nor a CanonVRD block. Without this write, the
    // icc and vrd exports below would fail with sidecarDataMissing, as they do in the next test.
    ASSERT_TRUE(
        engine()
            .write(path, {TagAssignment::set("ICC_Profile", "ICC_Profile",
                                             "base64:" + base64(fixtures::bytes(fixtures::iccProfile))),
                          TagAssignment::set("", "CanonVRD",
                                             "base64:" + base64(fixtures::bytes(fixtures::canonRecipe)))})
            .changed);
    const fs::path folder = m_folder / "out";
    fs::create_directories(folder);

    std::map<SidecarType, fs::path> written;
    for (SidecarType type : allSidecarTypes())
        written[type] = engine().exportSidecar(path, type, folder);
    for (SidecarType type : allSidecarTypes())
        EXPECT_EQ(written[type], folder / ("photo." + std::string(fileExtension(type))));

    // Each sidecar is checked for what its kind carries. The EXIF one has the artist but no IPTC
    // city, while the MIE and EXV ones hold the city as well.
    EXPECT_EQ(display(engine().read(written[SidecarType::exif]), "IFD0:Artist"), "Ann");
    EXPECT_EQ(engine().read(written[SidecarType::exif]).find("IPTC:City"), nullptr);
    EXPECT_EQ(display(engine().read(written[SidecarType::mie]), "IPTC:City"), "Paris");
    const FileMetadata exv = engine().read(written[SidecarType::exv]);
    EXPECT_EQ(raw(exv, "File:FileType"), "EXV");
    EXPECT_EQ(display(exv, "IPTC:City"), "Paris");
    ASSERT_NE(exv.find("XMP-dc:Subject"), nullptr);
    EXPECT_EQ(tagIn(exv, "XMP-dc:Subject").display.items, (std::vector<std::string>{"tower", "night sky"}));
    // These two must match the embedded blocks byte for byte, so the export adds no wrapping of
    // its own.
    EXPECT_EQ(fixtures::readFile(written[SidecarType::icc]), fixtures::bytes(fixtures::iccProfile));
    EXPECT_EQ(fixtures::readFile(written[SidecarType::vrd]), fixtures::bytes(fixtures::canonRecipe));
    EXPECT_TRUE(fixtures::readFile(written[SidecarType::csv])
                    .starts_with("SourceFile,ExifTool:ExifToolVersion,System:FileName,"));
    // The JSON is an array with one object per file, hence at(0). Its values are in display form,
    // "North" where the stored value is "N". at() throws when the key is missing, which also fails
    // the test.
    EXPECT_EQ(
        nlohmann::json::parse(fixtures::readFile(written[SidecarType::json])).at(0).at("GPS:GPSLatitudeRef"),
        "North");

    // A second export beside the first keeps both.
    const std::string firstICC = fixtures::readFile(written[SidecarType::icc]);
    // photo.icc is taken, so the new file gets the first numbered name, which starts at 2. The
    // JSON also gets 2 and not 3, so the number is counted for each extension separately.
    EXPECT_EQ(engine().exportSidecar(path, SidecarType::icc, folder), folder / "photo-2.icc");
    EXPECT_EQ(engine().exportSidecar(path, SidecarType::json, folder), folder / "photo-2.json");
    EXPECT_EQ(fixtures::readFile(written[SidecarType::icc]), firstICC);
}

TEST_F(ExifToolEngineIntegration, failsASidecarWhoseDataTheFileLacksWithoutLeavingAFile) {
    const fs::path path = plainJPEG("bare.jpg");
    const fs::path folder = m_folder / "out";
    fs::create_directories(folder);
    for (SidecarType type :
         {SidecarType::icc, SidecarType::vrd, SidecarType::exif, SidecarType::exv, SidecarType::mie})
        EXPECT_EQ(failureCodeOf([&] { engine().exportSidecar(path, type, folder); }),
                  EngineError::Code::sidecarDataMissing)
            << fileExtension(type);
    // Checked after all five failures, so an empty output or a temporary file left behind by one
    // of them shows here.
    EXPECT_TRUE(fs::is_empty(folder));

    // This file has EXIF, IPTC and XMP tags but no profile and no recipe, so missing data is
    // judged by the type asked for and not by whether the file has metadata at all.
    const fs::path tagged = taggedJPEG();
    EXPECT_EQ(failureCodeOf([&] { engine().exportSidecar(tagged, SidecarType::icc, folder); }),
              EngineError::Code::sidecarDataMissing);
    EXPECT_EQ(failureCodeOf([&] { engine().exportSidecar(tagged, SidecarType::vrd, folder); }),
              EngineError::Code::sidecarDataMissing);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ExifToolEngineIntegration, servesReadsFromManyThreadsWithItsPool) {
    const fs::path path = taggedJPEG();
    std::vector<std::future<std::string>> results;
    // Twelve reads meet at most three processes, so some may have to wait for one. The async
    // policy gives each read its own thread; without it the library may put the work off until
    // get() and run the reads one by one.
    for (int index = 0; index < 12; ++index)
        results.push_back(
            std::async(std::launch::async, [&] { return display(engine().read(path), "IPTC:City"); }));
    for (auto& result : results)
        EXPECT_EQ(result.get(), "Paris");
    // An upper bound only, because the pool need not have grown to its full size by now.
    EXPECT_LE(engine().processIDs().size(), 3u);
    EXPECT_FALSE(engine().version().empty());
}

TEST(ExifToolEngineFailures, aProcessKilledDuringARequestFailsThatRequestOnly) {
    const fs::path folder = fixtures::freshFolder("engine-killed");
    const fs::path path = folder / "a.jpg";
    fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));

    // False while the engine warms up, so any request made during the start passes untouched. It
    // is declared before the engine because the hooks refer to it for as long as the engine lives.
    std::atomic<bool> armed{false};
    ExifToolEngine::Options options;
    options.poolSize = 1;
    // Stopped before the request goes, so that no answer can come before the kill.
    options.willSendRequest = [&](pid_t pid) {
        if (armed) ::kill(pid, SIGSTOP);
    };
    // SIGKILL also ends a stopped process, so the request is already sent when its process dies
    // unanswered. exchange(false) disarms the hook on first use, which lets the next read go
    // through.
    options.didSendRequest = [&](pid_t pid) {
        if (armed.exchange(false)) ::kill(pid, SIGKILL);
    };
    ExifToolEngine engine(options);
    engine.warmUp();
    const std::vector<pid_t> before = engine.processIDs();
    ASSERT_EQ(before.size(), 1u);

    armed = true;
    // A single read is not repeated on a new process: the caller sees engineDied, and the
    // following read gets the replacement. readFiles() behaves differently, as the next test
    // shows.
    EXPECT_EQ(failureCodeOf([&] { engine.read(path); }), EngineError::Code::engineDied);
    EXPECT_EQ(raw(engine.read(path), "File:FileType"), "JPEG");
    ASSERT_EQ(engine.processIDs().size(), 1u);
    EXPECT_NE(engine.processIDs().front(), before.front());

    // Killed between requests: at most the next request fails, and the one after works.
    ::kill(engine.processIDs().front(), SIGKILL);
    // Whether the death is noticed before or after the request goes out depends on timing, so a
    // result and engineDied both pass. Any other code fails.
    try {
        engine.read(path);
    } catch (const EngineError& error) {
        EXPECT_EQ(error.code(), EngineError::Code::engineDied);
    }
    EXPECT_EQ(raw(engine.read(path), "File:FileType"), "JPEG");
}

TEST(ExifToolEngineFailures, aGroupReadWhoseProcessHangsOrDiesStillReadsEachFile) {
    const fs::path folder = fixtures::freshFolder("engine-group-failure");
    std::vector<fs::path> files;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        files.push_back(folder / name);
        fixtures::writeFile(files.back(), fixtures::bytes(fixtures::jpeg8x8));
    }
    // SIGSTOP leaves the process alive but silent, so recovery has to come from the 500 ms limit.
    // SIGKILL closes its streams at once, which can be noticed without waiting.
    for (int signal : {SIGSTOP, SIGKILL}) {
        SCOPED_TRACE(signal == SIGSTOP ? "hangs" : "dies");
        std::atomic<bool> armed{false};
        std::atomic<pid_t> hit{-1};
        ExifToolEngine::Options options;
        options.poolSize = 1;
        options.requestTimeout = std::chrono::milliseconds(500);
        // Stopped before the request goes, so that no answer can come first; then killed, or left hung.
        options.willSendRequest = [&](pid_t pid) {
            if (armed) {
                hit = pid;
                ::kill(pid, SIGSTOP);
            }
        };
        // Disarms in both cases but kills in one. The requests that the engine sends to recover
        // then run undisturbed on the replacement.
        options.didSendRequest = [&](pid_t pid) {
            if (armed.exchange(false) && signal == SIGKILL) ::kill(pid, SIGKILL);
        };
        ExifToolEngine engine(options);
        engine.warmUp();

        armed = true;
        // Unlike a single read, the group read has to recover by itself: the request for the three
        // files fails, yet every outcome must hold metadata and none an error.
        const std::vector<ReadOutcome> outcomes = engine.readFiles(files);
        ASSERT_EQ(outcomes.size(), files.size());
        for (size_t index = 0; index < files.size(); ++index) {
            ASSERT_TRUE(outcomes[index].metadata) << outcomes[index].error->what();
            EXPECT_EQ(outcomes[index].metadata->path, files[index]);
            EXPECT_EQ(raw(*outcomes[index].metadata, "File:FileType"), "JPEG");
        }
        // The ID starts at -1, and kill() takes -1 to mean every process the caller may signal.
        // The probe below says something about one process only once a real ID has been stored.
        ASSERT_GT(hit.load(), 0);
        // Signal 0 sends nothing and reports only whether the process exists. An ended process
        // still counts as existing until its parent collects it, so a failure here shows that it
        // was both ended and collected.
        EXPECT_NE(::kill(hit, 0), 0) << "the process of the failed request was ended";
        ASSERT_EQ(engine.processIDs().size(), 1u);
        EXPECT_NE(engine.processIDs().front(), hit.load());
    }
}

TEST(ExifToolEngineFailures, aHungProcessTimesOutAndIsReplaced) {
    const fs::path folder = fixtures::freshFolder("engine-hung");
    const fs::path path = folder / "a.jpg";
    fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));

    std::atomic<bool> armed{false};
    ExifToolEngine::Options options;
    options.poolSize = 1;
    // The stopped process never answers, so this limit sets how long the test waits. It must still
    // leave enough time for the real read at the end.
    options.requestTimeout = std::chrono::milliseconds(500);
    options.willSendRequest = [&](pid_t pid) {
        // A process stopped before the request goes never answers: a hang that needs no clock in the test.
        if (armed.exchange(false)) ::kill(pid, SIGSTOP);
    };
    ExifToolEngine engine(options);
    engine.warmUp();
    // Taken after warmUp(), when a process is sure to be expected, so the ID is known before the
    // hang. at(0) throws if the pool is empty.
    const pid_t hung = engine.processIDs().at(0);

    armed = true;
    EXPECT_EQ(failureCodeOf([&] { engine.read(path); }), EngineError::Code::readTimedOut);
    EXPECT_NE(::kill(hung, 0), 0) << "the hung process was ended";
    EXPECT_EQ(raw(engine.read(path), "File:FileType"), "JPEG");
}

TEST(ExifToolEngineFailures, aProgramThatIsNotTheEngineFailsToStart) {
    const fs::path folder = fixtures::freshFolder("engine-fake");
    const fs::path path = folder / "a.jpg";
    fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));

    struct Case {
        const char* program;
        std::vector<std::string> arguments;
    };
    // The cases fail at different points: the first program cannot be run at all, and the second
    // exits at once without a word. The last two keep running, so their failure has to be noticed
    // from what they answer or from the start limit.
    const Case cases[] = {
        {"/nonexistent/exiftool", {}},
        {"true", {}},
        {"cat", {}},       // answers, but never as the engine does
        {"sleep", {"30"}}, // never answers
    };
    for (const Case& row : cases) {
        // Started by the first request, or beforehand by prepare(), which never fails itself.
        for (bool prepared : {false, true}) {
            SCOPED_TRACE(prepared ? "prepared" : "on first use");
            ExifToolEngine::Options options;
            options.program = row.program;
            options.programArguments = row.arguments;
            // Without a short limit, the "sleep" case could hold each of its two runs for as long
            // as 30 seconds.
            options.startTimeout = std::chrono::milliseconds(500);
            ExifToolEngine engine(options);
            if (prepared) engine.prepare(1);
            EXPECT_EQ(failureCodeOf([&] { engine.read(path); }), EngineError::Code::engineNotStarted)
                << row.program;
            // A program that failed to start must not stay in the pool, or a later request might
            // be handed to it.
            EXPECT_TRUE(engine.processIDs().empty()) << row.program;
        }
    }
}

// Processes started together are one server and the ones it starts from itself, every one this program's
// own child: each is waited for and killed as the others are, and a killed one is replaced.
TEST(ExifToolEngineStart, processesStartedTogetherAreThisProgramsOwnAndAreReplacedWhenKilled) {
    const fs::path folder = fixtures::freshFolder("engine-together");
    const fs::path path = folder / "a.jpg";
    fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));
    ExifToolEngine::Options options;
    options.poolSize = 3;
    ExifToolEngine engine(options);
    engine.warmUp();
    const std::vector<pid_t> started = engine.processIDs();
    ASSERT_EQ(started.size(), 3u);
    for (const pid_t pid : started) {
        siginfo_t info{};
        // waitid() succeeds only for a child of the caller. WNOHANG makes it return at once while
        // the process runs, and WNOWAIT leaves an exit status in place, so the engine can still
        // collect its own process.
        EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT), 0)
            << pid << " is a child of this program";
        ::kill(pid, SIGKILL);
        // Ended, and left for the engine to collect.
        EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    }
    // The second wait above blocks until the process has ended, so all three are dead by now.
    // Without it, warmUp() might still find a dying process alive and keep it.
    engine.warmUp();
    const std::vector<pid_t> replaced = engine.processIDs();
    ASSERT_EQ(replaced.size(), 3u);
    for (const pid_t pid : replaced)
        EXPECT_EQ(std::find(started.begin(), started.end(), pid), started.end()) << pid;
    EXPECT_EQ(raw(engine.read(path), "File:FileType"), "JPEG");
}

// The pool starts with one process; a burst of requests that wait for it grows the pool, up to its size,
// with processes the first server starts from itself, while a single read, or a burst behind processes
// that wait for a processor, does not.
TEST(ExifToolEngineStart, thePoolGrowsForABurstBehindRunningProcessesOnly) {
    const fs::path folder = fixtures::freshFolder("engine-growth");
    const fs::path path = folder / "a.jpg";
    fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));
    // Reads side by side; a process killed between requests fails the next request given to it.
    const auto burst = [&](ExifToolEngine& engine, int mayFail = 0) {
        std::vector<std::future<std::string>> reads;
        for (int index = 0; index < 24; ++index)
            reads.push_back(std::async(std::launch::async, [&] {
                // Errors become text, so the thread hands back one string in every case. A failure
                // other than engineDied then shows its message in the comparison with "JPEG".
                try {
                    return raw(engine.read(path), "File:FileType");
                } catch (const EngineError& error) {
                    return std::string(error.code() == EngineError::Code::engineDied ? "died" : error.what());
                }
            }));
        int died = 0;
        for (auto& read : reads) {
            const std::string type = read.get();
            // The right side is evaluated only for "died", so other results do not count. With
            // mayFail 1, the first death has 0 < 1 and is passed over, while a second has 1 < 1
            // and fails below. With 0, no death is allowed.
            if (type == "died" && died++ < mayFail) continue;
            EXPECT_EQ(type, "JPEG");
        }
    };
    // Processes that seem to run all the time they are busy, or never; the burst's reads wait for them
    // at once.
    const auto running = [](pid_t) { return std::chrono::steady_clock::now().time_since_epoch(); };
    // If 5 ms pass between two calls, running() has grown by 5 ms, like a process that had the
    // processor all that time, and this one by 0. Both ignore the ID, so the figures do not depend
    // on how busy the machine is.
    const auto starved = [](pid_t) { return std::chrono::nanoseconds(0); };

    ExifToolEngine::Options options;
    options.poolSize = 3;
    options.growth.after = std::chrono::milliseconds(1);
    options.processorTime = running;
    {
        ExifToolEngine engine(options);
        // Asking for 10 with a pool size of 3 still starts a single process; the others have to
        // come from growth.
        engine.prepare(10);
        const std::vector<pid_t> first = engine.processIDs();
        ASSERT_EQ(first.size(), 1u) << "the pool starts with one process";
        EXPECT_EQ(raw(engine.read(path), "File:FileType"), "JPEG");
        EXPECT_EQ(engine.processIDs(), first) << "a single read does not grow the pool";

        // Each burst grows it by at most one while a new process starts.
        for (int round = 0; round < 20 && engine.processIDs().size() < 3; ++round)
            burst(engine);
        // The loop above gives up after 20 rounds, so a pool that never grows fails at the size
        // check and does not loop for ever. This extra burst meets a pool that should be full, and
        // would show one that grows past its size.
        burst(engine);
        const std::vector<pid_t> all = engine.processIDs();
        ASSERT_EQ(all.size(), 3u) << "grown to its size, and never past it";
        // Growth adds to the pool: the first process must still be there and not have been
        // exchanged for a new one.
        EXPECT_NE(std::find(all.begin(), all.end(), first.front()), all.end());
        // The command line separates its arguments with zero bytes, so the search text needs one
        // between "--spare" and "2". It is added as a character because a zero inside a string
        // literal would end the text there.
        for (const pid_t pid : all) {
            siginfo_t info{};
            EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT), 0)
                << pid << " is a child of this program";
            // Started from the first server: it runs as that one was started, with its spare streams.
            EXPECT_NE(fixtures::commandLine(pid).find(std::string("--spare") + '\0' + "2"), std::string::npos)
                << fixtures::commandLine(pid);
        }
        // One killed is replaced, and the pool still serves a burst.
        ::kill(all.back(), SIGKILL);
        // One read may be given to the killed process before its death is noticed, so a single
        // death is let pass. The next burst allows none.
        burst(engine, 1);
        burst(engine);
        // An upper bound, because the pool may not have grown back to three yet.
        EXPECT_LE(engine.processIDs().size(), 3u);
    }
    // The other options stay as they were, so a pool that stops at one here, where it reached
    // three above, differs through the processor time alone. No prepare() is called either, so the
    // burst itself has to start the first process.
    options.processorTime = starved;
    {
        ExifToolEngine engine(options);
        burst(engine);
        EXPECT_EQ(engine.processIDs().size(), 1u) << "no sibling for a process that waits for a processor";
    }
}

} // namespace exif_tool_engine_integration_tests
