// What the engine does when its server misbehaves, and what hostile names and values can do to it.
#include "FileTags.h"
#include "Fixtures.h"
#include "WriteStopPoint.h"

#include <ledgerine/engine/ChildProcess.h>
#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/EngineOutputParser.h>
#include <ledgerine/engine/EngineRequest.h>
#include <ledgerine/engine/ExifToolEngine.h>

#include <testkit/EnvironmentVariableGuard.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine_server_faults_integration_tests {

using namespace ledgerine;
using ledgerine::testing::tagIn;
namespace fs = std::filesystem;

namespace {

EngineError failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const EngineError& error) {
        return error;
    }
    ADD_FAILURE() << "the operation did not fail";
    return EngineError(EngineError::Code::failedBySetup);
}

std::string serverPath() {
    return EngineHandoff::arguments().front();
}

// A framed write request of the photo's artist, as the engine sends it.
std::string writeFrame(const fs::path& photo) {
    const std::string body = EngineRequest("write")
                                 .text("file", photo.native())
                                 .objects("assignments", 1,
                                          [](EngineRequest& assignment, size_t) {
                                              assignment.text("group", "IFD0")
                                                  .text("name", "Artist")
                                                  .flag("raw", false)
                                                  .texts("values", {"Bo"});
                                          })
                                 .body();
    return std::to_string(body.size()) + "\n" + body;
}

// A server that answers its start check, then misbehaves once in the given way; the next process
// started is the real server.
const char* const fakeServer = R"(
my ($marker, $server, $mode) = @ARGV;
exec 'perl', $server if -e $marker;
open(my $m, '>', $marker); close($m);
$| = 1; binmode STDOUT;
sub request { my $h = <STDIN>; defined $h or exit 0; read(STDIN, my $b, $h); }
sub frame { my $b = shift; print length($b), "\n", $b; }
request();
frame('{"ok":1,"server":"ledgerine-engine","protocol":1,"version":"fake"}');
request();
if ($mode eq 'garbage') { print "garbage!\n"; }
elsif ($mode eq 'long') { print "99\n{\"ok\":1}"; }
elsif ($mode eq 'short') { print "2\n{}{\"ok\":1}"; }
elsif ($mode eq 'json') { print "5\n{nope"; }
elsif ($mode eq 'shape') { frame('{"ok":1,"files":[{"tags":[[1,2]]}]}'); }
elsif ($mode eq 'noLength') { print "{\"ok\":1}\n"; }
elsif ($mode eq 'huge') { print "9999999999\n"; }
elsif ($mode eq 'exit') { print STDERR "out of memory!\n"; exit 3; }
elsif ($mode eq 'progress') {
    for my $step (1 .. 12) { frame("{\"progress\":$step}"); select(undef, undef, undef, 0.1); }
    frame('{"ok":1,"changed":1,"warnings":[]}');
}
sleep 30;
)";

class EngineServerFaults : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fixtures::freshFolder(std::string("faults-") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_photo = m_folder / "a.jpg";
        fixtures::writeFile(m_photo, fixtures::bytes(fixtures::jpeg8x8));
    }

    ExifToolEngine::Options fake(const std::string& mode) {
        ExifToolEngine::Options options;
        options.poolSize = 1;
        options.requestTimeout = std::chrono::milliseconds(500);
        options.program = "perl";
        options.programArguments = {"-e", fakeServer, (m_folder / ("started-" + mode)).string(), serverPath(),
                                    mode};
        return options;
    }

    // The names in the photo's folder, sorted.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ExifToolEngine& plainEngine() {
        if (!m_plain) {
            ExifToolEngine::Options options;
            options.poolSize = 1;
            m_plain = std::make_unique<ExifToolEngine>(options);
        }
        return *m_plain;
    }

    fs::path m_folder;
    fs::path m_photo;
    std::unique_ptr<ExifToolEngine> m_plain;
};

} // namespace

TEST_F(EngineServerFaults, aServerThatAnswersWronglyFailsThatRequestAndIsReplaced) {
    const struct {
        const char* mode;
        EngineError::Code code;
    } rows[] = {
        {"garbage", EngineError::Code::malformedOutput}, {"long", EngineError::Code::timedOut},
        {"short", EngineError::Code::malformedOutput},   {"json", EngineError::Code::malformedOutput},
        {"shape", EngineError::Code::malformedOutput},   {"noLength", EngineError::Code::malformedOutput},
        {"huge", EngineError::Code::outputTooLarge},     {"exit", EngineError::Code::engineDied},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        ExifToolEngine engine(fake(row.mode));
        engine.warmUp();
        const pid_t faulty = engine.processIDs().at(0);
        const std::string before = fixtures::readFile(m_photo);

        const EngineError error =
            failureOf([&] { engine.write(m_photo, {TagAssignment::set("IFD0", "Artist", "Ann")}); });
        EXPECT_EQ(error.code(), row.code) << error.what();
        EXPECT_EQ(error.path(), m_photo);
        EXPECT_FALSE(error.details().empty()) << "the cause is kept";
        EXPECT_NE(::kill(faulty, 0), 0) << "the faulty process was ended";
        EXPECT_EQ(fixtures::readFile(m_photo), before) << "nothing was written";

        EXPECT_EQ(tagIn(engine.read(m_photo), "File:FileType").raw.text, "JPEG") << "a fresh process serves";
        EXPECT_NE(engine.processIDs().at(0), faulty);
    }
    EXPECT_NE(failureOf([] {
                  ExifToolEngine::Options options;
                  options.programArguments = {"/nonexistent/engine-server.pl"};
                  options.startTimeout = std::chrono::milliseconds(2000);
                  ExifToolEngine(options).version();
              })
                  .details()
                  .size(),
              0u);
}

// A write killed wherever it stands leaves the photo whole: as it was until the new copy has taken its
// name, as written from then on. Nothing stays beside it, and the next write lands.
TEST_F(EngineServerFaults, aServerKilledInsideAWriteLeavesThePhotoWholeAndNothingBesideIt) {
    const struct {
        const char* point;
        bool written;
    } rows[] = {{"made", false}, {"half", false}, {"renaming", false}, {"renamed", true}};
    // Large enough that its copy is written in several pieces.
    fixtures::writeFile(m_photo,
                        std::string(fixtures::bytes(fixtures::jpeg8x8)) + std::string(3u << 20, '\0'));
    const fs::path pipes = m_folder.string() + "-pipes";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.point);
        ASSERT_TRUE(plainEngine().write(m_photo, {TagAssignment::set("IFD0", "Artist", "Ann")}).changed);
        const std::string before = fixtures::readFile(m_photo);
        fixtures::WriteStopPoint stop(pipes, row.point);
        ExifToolEngine engine(stop.options());
        engine.warmUp();

        stop.arm();
        EXPECT_EQ(
            failureOf([&] { engine.write(m_photo, {TagAssignment::set("IFD0", "Artist", "Bo")}); }).code(),
            EngineError::Code::engineDied);
        ASSERT_TRUE(stop.reached());
        const FileMetadata read = plainEngine().read(m_photo);
        EXPECT_EQ(tagIn(read, "IFD0:Artist").raw.text, row.written ? "Bo" : "Ann");
        if (!row.written) {
            EXPECT_EQ(fixtures::readFile(m_photo), before);
        }
        EXPECT_TRUE(read.errors.empty());
        EXPECT_GT(fs::file_size(m_photo), 3u << 20) << "nothing cut short";
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"a.jpg"}) << "no temporary left";
        EXPECT_TRUE(plainEngine().write(m_photo, {TagAssignment::set("IFD0", "Artist", "Cy")}).changed);
    }
}

// A server killed inside one of several files written together fails that file alone: it stays whole with
// nothing beside it, and the files after it are written by a fresh process.
TEST_F(EngineServerFaults, aServerKilledInsideOneOfSeveralWritesFailsThatFileAlone) {
    const std::vector<fs::path> photos{m_photo, m_folder / "b.jpg", m_folder / "c.jpg"};
    for (const fs::path& photo : photos) {
        fixtures::writeFile(photo, fixtures::bytes(fixtures::jpeg8x8));
        plainEngine().write(photo, {TagAssignment::set("IFD0", "Artist", "Ann")});
    }
    const std::string before = fixtures::readFile(m_photo);
    fixtures::WriteStopPoint stop(m_folder.string() + "-pipes", "made");
    ExifToolEngine engine(stop.options());
    engine.warmUp();
    std::vector<FileAssignments> writes;
    for (const fs::path& photo : photos)
        writes.push_back({photo, {TagAssignment::set("IFD0", "Artist", "Bo")}});

    stop.arm();
    const std::vector<WriteOutcome> outcomes = engine.writeFiles(writes);
    ASSERT_TRUE(stop.reached());
    ASSERT_EQ(outcomes.size(), 3u);
    ASSERT_TRUE(outcomes[0].error);
    EXPECT_EQ(outcomes[0].error->code(), EngineError::Code::engineDied);
    EXPECT_EQ(outcomes[0].error->path(), m_photo);
    EXPECT_EQ(fixtures::readFile(m_photo), before);
    for (size_t index = 1; index < photos.size(); ++index) {
        ASSERT_TRUE(outcomes[index].result) << photos[index];
        EXPECT_TRUE(outcomes[index].result->changed);
        EXPECT_EQ(tagIn(plainEngine().read(photos[index]), "IFD0:Artist").raw.text, "Bo");
    }
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"})) << "no temporary left";
}

// A write that falls silent half way runs out of its time limit: the client ends the server there, the
// photo stays as it was, and what the write had made beside it is gone by the time the error comes back.
TEST_F(EngineServerFaults, aWriteEndedByItsTimeLimitLeavesNothingBesideThePhoto) {
    fixtures::writeFile(m_photo,
                        std::string(fixtures::bytes(fixtures::jpeg8x8)) + std::string(3u << 20, '\0'));
    ASSERT_TRUE(plainEngine().write(m_photo, {TagAssignment::set("IFD0", "Artist", "Ann")}).changed);
    const std::string before = fixtures::readFile(m_photo);
    fixtures::WriteStopPoint stop(m_folder.string() + "-pipes", "half");
    ExifToolEngine::Options options = stop.options();
    options.requestTimeout = std::chrono::seconds(1);
    options.timePerMebibyte = std::chrono::milliseconds(0);
    options.largestRequestTimeout = std::chrono::seconds(1);
    ExifToolEngine engine(options);
    engine.warmUp();

    // Left stopped there: it tells nothing more.
    stop.arm([](pid_t) {});
    EXPECT_EQ(failureOf([&] { engine.write(m_photo, {TagAssignment::set("IFD0", "Artist", "Bo")}); }).code(),
              EngineError::Code::timedOut);
    ASSERT_TRUE(stop.reached());
    EXPECT_EQ(fixtures::readFile(m_photo), before);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"a.jpg"}) << "no temporary left";
}

// A signal, or the end of the program it serves, ends the server even inside a write, and the write's
// temporary goes with it.
TEST_F(EngineServerFaults, aServerEndedInsideAWriteRemovesItsTemporaryFirst) {
    const std::string before = fixtures::readFile(m_photo);
    const fs::path pipes = m_folder.string() + "-pipes";
    const std::string frame = writeFrame(m_photo);
    const auto deadline = [] { return ChildProcess::Clock::now() + std::chrono::seconds(20); };
    const auto ended = [&](ChildProcess& process) {
        std::string output, errors;
        return process.readUntil(output, errors, 1u << 20, deadline(),
                                 [](const std::string&, const std::string&) { return false; }) ==
               ChildProcess::WaitResult::closed;
    };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fixtures::WriteStopPoint stop(pipes, "made");
        ChildProcess server;
        server.start("perl", stop.serverArguments());
        stop.arm([signal](pid_t pid) { ::kill(pid, signal); });
        ASSERT_TRUE(server.writeInput(frame, deadline()));
        stop.reach(server.pid());
        ASSERT_TRUE(stop.reached());
        EXPECT_TRUE(ended(server));
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"a.jpg"});
    }

    // Its parent, a shell that hands it this input, is killed while the server is inside the write.
    fixtures::WriteStopPoint stop(pipes, "made");
    std::string command = "exec 3<&0; perl";
    for (const std::string& argument : stop.serverArguments())
        command += " '" + argument + "'";
    ChildProcess shell;
    shell.start("sh", {"-c", command + " <&3 & wait"});
    stop.arm([&](pid_t) { ::kill(shell.pid(), SIGKILL); });
    ASSERT_TRUE(shell.writeInput(frame, deadline()));
    stop.reach(shell.pid());
    ASSERT_TRUE(stop.reached());
    EXPECT_TRUE(ended(shell)) << "the orphaned server ended";
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(fixtures::readFile(m_photo), before);
}

TEST_F(EngineServerFaults, aRequestsTimeLimitGrowsWithItsFilesSize) {
    ExifToolEngine::Options options;
    options.requestTimeout = std::chrono::seconds(10);
    options.timePerMebibyte = std::chrono::seconds(2);
    options.largestRequestTimeout = std::chrono::minutes(5);
    const ExifToolEngine engine(options);
    EXPECT_EQ(engine.requestTimeout(0), std::chrono::seconds(10));
    EXPECT_EQ(engine.requestTimeout(3u << 20), std::chrono::seconds(16));
    EXPECT_EQ(engine.requestTimeout(std::uintmax_t(1) << 40), std::chrono::minutes(5));

    // A hung read of a 1 MiB file waited for the limit of its size, and says so.
    ExifToolEngine::Options hanging;
    hanging.poolSize = 1;
    hanging.requestTimeout = std::chrono::milliseconds(200);
    hanging.timePerMebibyte = std::chrono::milliseconds(300);
    ExifToolEngine hung(hanging);
    hung.warmUp();
    // Stopped before the request is sent, so that it cannot answer first.
    for (const pid_t pid : hung.processIDs())
        ::kill(pid, SIGSTOP);
    const fs::path large = m_folder / "large.jpg";
    fixtures::writeFile(large, std::string(fixtures::bytes(fixtures::jpeg8x8)) + std::string(1u << 20, '\0'));
    const EngineError error = failureOf([&] { hung.read(large); });
    EXPECT_EQ(error.code(), EngineError::Code::readTimedOut);
    ASSERT_FALSE(error.details().empty());
    EXPECT_EQ(error.details().front(), "no answer within 0.5 s");

    // A read's limit stops growing early: the engine reads little of a large file.
    EXPECT_EQ(engine.readTimeout(3u << 20), std::chrono::seconds(16));
    options.largestReadTimeout = std::chrono::seconds(20);
    for (const std::uintmax_t bytes : {std::uintmax_t(1) << 30, std::numeric_limits<std::uintmax_t>::max()})
        EXPECT_EQ(ExifToolEngine(options).readTimeout(bytes), std::chrono::seconds(20)) << bytes;
}

// A 1x1 lossless WebP: padded with a long tail of zeros, the engine's library reads it for minutes and
// takes ever more memory, where every other format with the same tail is read at once.
constexpr std::string_view webp1x1{"RIFF\x1c\x00\x00\x00WEBPVP8L\x0f\x00\x00\x00\x2f\x00\x00\x00\x00\x07\x10"
                                   "\xfd\x8f\xfe\x07\x22\xa2\xff\x01\x00",
                                   36};

// A file padded with `tail` bytes of zeros that take no disk.
fs::path paddedFile(const fs::path& path, std::string_view head, std::uintmax_t tail) {
    fixtures::writeFile(path, head);
    fs::resize_file(path, head.size() + tail);
    return path;
}

// A read that passes its time limit or the memory the engine may use fails as that file's error, the
// process that read it is replaced, and the next file reads as always.
TEST_F(EngineServerFaults, aReadPastItsBoundsIsThatFilesErrorAndTheNextFileReadsNormally) {
    // A PNG whose text chunk says it holds 300 MB, which the library takes into memory at once.
    const std::string pngHead = std::string(fixtures::bytes(fixtures::png1x1).substr(0, 33)) +
                                std::string("\x12\xc0\x00\x00tEXtComment\0", 16);
    const struct {
        const char* name;
        fs::path file;
        std::vector<std::string> serverOptions;
        std::chrono::milliseconds limit;
        EngineError::Code code;
        std::string detail;
    } rows[] = {
        {"time",
         paddedFile(m_folder / "tail.webp", webp1x1, 64u << 20),
         {},
         std::chrono::milliseconds(500),
         EngineError::Code::readTimedOut,
         "not read within 500 ms"},
        {"memory",
         paddedFile(m_folder / "text.png", pngHead, 300u << 20),
         {"--address-space", "268435456"},
         std::chrono::seconds(30),
         EngineError::Code::readOutOfMemory,
         "Out of memory!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExifToolEngine::Options options;
        options.poolSize = 1;
        options.requestTimeout = row.limit;
        options.timePerMebibyte = std::chrono::milliseconds(0);
        options.largestReadTimeout = row.limit;
        options.programArguments.insert(options.programArguments.end(), row.serverOptions.begin(),
                                        row.serverOptions.end());
        ExifToolEngine engine(options);
        engine.warmUp();
        const pid_t reader = engine.processIDs().at(0);

        const EngineError error = failureOf([&] { engine.read(row.file); });
        EXPECT_EQ(error.code(), row.code) << error.what();
        EXPECT_EQ(error.path(), row.file);
        EXPECT_NE(std::find(error.details().begin(), error.details().end(), row.detail),
                  error.details().end())
            << error.what();
        EXPECT_NE(::kill(reader, 0), 0) << "the process that read it was ended";
        EXPECT_EQ(tagIn(engine.read(m_photo), "File:FileType").raw.text, "JPEG");

        // Read with others, it fails alone and they are read.
        const std::vector<ReadOutcome> outcomes = engine.readFiles({m_photo, row.file, m_photo});
        ASSERT_EQ(outcomes.size(), 3u);
        ASSERT_TRUE(outcomes[1].error);
        EXPECT_EQ(outcomes[1].error->code(), row.code) << outcomes[1].error->what();
        for (const size_t index : {0u, 2u}) {
            ASSERT_TRUE(outcomes[index].metadata) << index;
            EXPECT_EQ(tagIn(*outcomes[index].metadata, "File:FileType").raw.text, "JPEG");
        }
    }
    EXPECT_EQ(EngineError(EngineError::Code::readTimedOut, m_folder / "tail.webp").what(),
              "The metadata of the file could not be read in time: " + (m_folder / "tail.webp").string());
}

// A large file on a slow disk takes longer to write than any limit set beforehand: a write that still
// tells progress is not taken for a hung one, while a silent one is (the rows above).
TEST_F(EngineServerFaults, aWriteThatStillAdvancesIsNotCutShort) {
    ExifToolEngine::Options options = fake("progress");
    options.requestTimeout = std::chrono::seconds(1);
    options.timePerMebibyte = std::chrono::milliseconds(0);
    options.largestRequestTimeout = std::chrono::seconds(1);
    ExifToolEngine engine(options);
    engine.warmUp();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(engine.write(m_photo, {TagAssignment::set("IFD0", "Artist", "Ann")}).changed);
    EXPECT_GT(std::chrono::steady_clock::now() - started, options.requestTimeout) << "it outlasted the limit";
}

TEST_F(EngineServerFaults, hostileNamesAndValuesReachTheLibraryIntactAndFakeNothing) {
    ExifToolEngine::Options options;
    options.poolSize = 1;
    ExifToolEngine engine(options);
    // What the old argument stream read as its end, as options or as comments: now only text.
    const std::string values[] = {
        "{ready123}\n",         "{ready4567 0}}\n-execute\n", "-execute\n-all=\n", "#[CSTR]\\n$x",
        "${status} $HOME @foo", "-TagsFromFile=/etc/passwd",  "\n\n-ver",          "@/etc/passwd",
    };
    const std::string names[] = {"new\nline.jpg", "-starts-with-dash.jpg", "-execute",  "cost $5.jpg",
                                 "@args.jpg",     "bad\xFF\xFE.jpg",       "{ready9}\n"};
    for (const std::string& name : names) {
        const fs::path path = m_folder / name;
        fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));
        ASSERT_TRUE(engine.write(path, {TagAssignment::set("IPTC", "City", "Paris")}).changed);
        for (const std::string& value : values) {
            SCOPED_TRACE(EngineOutputParser::replacingInvalidUTF8(name + " / " + value));
            ASSERT_TRUE(engine.write(path, {TagAssignment::set("XMP-dc", "Title", value)}).changed);
            const FileMetadata file = engine.read(path);
            ASSERT_NE(file.find("XMP-dc:Title"), nullptr);
            EXPECT_EQ(tagIn(file, "XMP-dc:Title").raw.text, value);
            EXPECT_EQ(tagIn(file, "IPTC:City").raw.text, "Paris") << "nothing else changed";
            EXPECT_EQ(tagIn(file, "System:FileName").raw.text,
                      EngineOutputParser::replacingInvalidUTF8(name));
            EXPECT_TRUE(file.errors.empty());
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 8) << "no file made";
}

TEST_F(EngineServerFaults, refusesWritesThatWouldMoveLinkOrReadAnotherFile) {
    ExifToolEngine::Options options;
    options.poolSize = 1;
    ExifToolEngine engine(options);
    const std::string before = fixtures::readFile(m_photo);
    struct stat status {};
    ASSERT_EQ(::stat(m_photo.c_str(), &status), 0);
    const TagAssignment refused[] = {
        TagAssignment::set("File", "Directory", m_folder.parent_path().string()),
        TagAssignment::set("", "Directory", "/tmp"),
        TagAssignment::set("System", "FileName", "../moved.jpg"),
        TagAssignment::set("File", "FileName", ".."),
        TagAssignment::remove("File", "FileName"),
        TagAssignment::set("File", "HardLink", (m_folder / "link.jpg").string()),
        TagAssignment::set("", "SymLink", (m_folder / "sym.jpg").string()),
        TagAssignment::set("", "TestName", (m_folder / "test.jpg").string()),
        TagAssignment::set("", "Geotag", "/etc/passwd"),
        TagAssignment::set("IFD0", "Artist<", "/etc/passwd"),
        TagAssignment::set("-IFD0", "Artist", "x"),
        TagAssignment::set("IFD0", "All", "x"),
        // A family number picks the file's own group under another name.
        TagAssignment::set("0File", "FileName", "../moved.jpg"),
        TagAssignment::set("1System", "FileName", (m_folder.parent_path() / "moved.jpg").string()),
        TagAssignment::set("0File", "Directory", "/tmp"),
        // Who may read or write the file is no metadata.
        TagAssignment::set("File", "FileUserID", "12345"),
        TagAssignment::set("System", "FileGroupID", "12345"),
        TagAssignment::set("", "FilePermissions", "777", TagAssignment::Form::raw),
    };
    for (const TagAssignment& assignment : refused) {
        SCOPED_TRACE(assignment.group + ":" + assignment.name);
        EXPECT_EQ(failureOf([&] { engine.write(m_photo, {assignment}); }).code(),
                  EngineError::Code::invalidAssignment);
    }
    EXPECT_EQ(fixtures::readFile(m_photo), before);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"a.jpg"});
    EXPECT_FALSE(fs::exists(m_folder.parent_path() / "moved.jpg"));
    struct stat after {};
    ASSERT_EQ(::stat(m_photo.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, status.st_uid);
    EXPECT_EQ(after.st_gid, status.st_gid);
    EXPECT_EQ(after.st_mode, status.st_mode);

    // A new name in the same folder is a rename the user asked for.
    ASSERT_NO_THROW(engine.write(m_photo, {TagAssignment::set("File", "FileName", "renamed.jpg")}));
    EXPECT_TRUE(fs::exists(m_folder / "renamed.jpg"));
}

TEST_F(EngineServerFaults, worksWithoutAUsableTemporaryFolder) {
    // The engine keeps no files of its own, so a missing or read-only TMPDIR stops nothing.
    testkit::EnvironmentVariableGuard temporaryFolder("TMPDIR");
    for (const fs::path& folder : {m_folder / "absent", fs::path("/proc")}) {
        temporaryFolder.set(folder);
        ExifToolEngine::Options options;
        options.poolSize = 1;
        ExifToolEngine engine(options);
        EXPECT_TRUE(engine.write(m_photo, {TagAssignment::set("IFD0", "Artist", "Ann")}).changed);
        EXPECT_EQ(tagIn(engine.read(m_photo), "IFD0:Artist").raw.text, "Ann");
        EXPECT_FALSE(engine.exportSidecar(m_photo, SidecarType::exif, m_folder).empty());
    }
}

TEST_F(EngineServerFaults, theServerEndsWithTheProgramItServes) {
    // Its input closing ends it at once.
    ChildProcess server;
    server.start("perl", {serverPath()});
    std::string output, errors;
    ASSERT_TRUE(
        server.writeInput("14\n{\"op\":\"hello\"}", ChildProcess::Clock::now() + std::chrono::seconds(20)));
    server.readUntil(
        output, errors, 1u << 20, ChildProcess::Clock::now() + std::chrono::seconds(20),
        [](const std::string& out, const std::string&) { return out.find('}') != std::string::npos; });
    ASSERT_NE(output.find("ledgerine-engine"), std::string::npos);
    server.stop(ChildProcess::Clock::now() + std::chrono::seconds(5));
    EXPECT_TRUE(server.hasExited());

    // Its parent dying ends it, even while its input stays open: a shell starts it and is killed; the
    // server's output (shared with the shell) closes when the server is gone.
    ChildProcess shell;
    shell.start("sh", {"-c", "perl \"$0\" & echo $!; wait", serverPath()});
    output.clear();
    shell.readUntil(
        output, errors, 1u << 20, ChildProcess::Clock::now() + std::chrono::seconds(20),
        [](const std::string& out, const std::string&) { return out.find('\n') != std::string::npos; });
    const pid_t orphan = std::atoi(output.c_str());
    ASSERT_GT(orphan, 0);
    ::kill(shell.pid(), SIGKILL);
    const auto result =
        shell.readUntil(output, errors, 1u << 20, ChildProcess::Clock::now() + std::chrono::seconds(20),
                        [](const std::string&, const std::string&) { return false; });
    EXPECT_EQ(result, ChildProcess::WaitResult::closed) << "the orphaned server " << orphan << " ended";
}

TEST_F(EngineServerFaults, aTerminationSignalEndsTheEngineProcessesWithTheProgram) {
    // The program's engine process is inside a write when the program gets the signal. The engine process
    // holds the write end of a pipe; the read end sees its end only when both the program and the engine
    // process are gone, and then the write's temporary is gone too.
    const std::string before = fixtures::readFile(m_photo);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        fixtures::WriteStopPoint stop(m_folder.string() + "-pipes", "half");
        int watch[2];
        ASSERT_EQ(::pipe(watch), 0);
        const pid_t program = ::fork();
        if (program == 0) {
            ::close(watch[0]);
            ChildProcess engine;
            engine.start("perl", stop.serverArguments());
            stop.arm([](pid_t) {});
            if (!engine.writeInput(writeFrame(m_photo),
                                   ChildProcess::Clock::now() + std::chrono::seconds(20)))
                ::_exit(2);
            stop.reach(engine.pid());
            if (!stop.reached()) ::_exit(3);
            endChildrenOnTermination();
            ::raise(signal);
            ::_exit(1);
        }
        ::close(watch[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "the program ended as the signal says, not with " << status;
        pollfd entry{watch[0], POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, 10000), 1) << "the engine process outlived the program";
        char byte = 0;
        EXPECT_EQ(::read(watch[0], &byte, 1), 0);
        ::close(watch[0]);
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"a.jpg"});
        EXPECT_EQ(fixtures::readFile(m_photo), before);
    }
}

} // namespace engine_server_faults_integration_tests
