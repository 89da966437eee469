// The edit-values sheet walked as a person walks it, on a real X server with real input: a value typed
// into its editor and applied with no Return, or cancelled; the raw value of a tag applied to files of
// which one cannot hold it; keywords typed and picked from the keyword list; dates counted up over the
// files by the sheet's date distribution; and a minute changed in a time with a zone. Each journey ends in
// what the files hold, read back with exiftool, and in the bytes of the files that had to stay untouched.
#include "screen/harness/Command.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XClip.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using screentest::fileBytes;
using screentest::isEnabled;
using screentest::samplePhotos;
using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::startLimitSeconds;
using screentest::tagValue;

std::string journeyFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/edit-values/" + name;
}

std::string textOf(const ScreenDump& dump, const std::string& outlet) {
    const auto* view = dump.find(ScreenDump::outlet(outlet).in("sheet"));
    return view ? view->value("text", std::string()) : std::string();
}

// A view below the node that shows the text, depth first; null when none does.
const nlohmann::json* viewShowing(const nlohmann::json& node, const std::string& text) {
    if (node.value("text", std::string()) == text || node.value("title", std::string()) == text) return &node;
    if (auto subviews = node.find("subviews"); subviews != node.end())
        for (const auto& subview : *subviews)
            if (const auto* found = viewShowing(subview, text)) return found;
    return nullptr;
}

const nlohmann::json* sheetViewShowing(const ScreenDump& dump, const std::string& text) {
    const auto* sheet = dump.window("sheet");
    if (!sheet) return nullptr;
    for (const auto& view : (*sheet)["views"])
        if (const auto* found = viewShowing(view, text)) return found;
    return nullptr;
}

// The element of the date picker's text with the unit; null when it shows none.
const nlohmann::json* dateElement(const ScreenDump& dump, const std::string& picker,
                                  const std::string& unit) {
    const auto* shown = dump.find(ScreenDump::outlet(picker).in("sheet"));
    if (!shown) return nullptr;
    const auto elements = shown->find("dateElements");
    if (elements == shown->end()) return nullptr;
    for (const auto& element : *elements)
        if (element.value("unit", std::string()) == unit) return &element;
    return nullptr;
}

// The date and time of the files' journeys: a zone of its own and the short form of the United States,
// month/day/year and a 12-hour clock, so that typed dates mean one thing on every machine.
const std::map<std::string, std::string> dateEnvironment{{"TZ", "America/New_York"}, {"VL_LOCALE", "en_US"}};

// The edit-values sheet over the files, on the program's own X server.
class EditValuesJourney : public ::testing::Test {
protected:
    void open(const std::string& name, std::vector<std::string> arguments,
              const std::function<bool(const ScreenDump&)>& shows) {
        openWith(name, std::move(arguments), {}, shows);
    }
    // With more of the environment: a zone, a locale, a data folder of the test's own.
    void openWith(const std::string& name, std::vector<std::string> arguments,
                  std::map<std::string, std::string> environment,
                  const std::function<bool(const ScreenDump&)>& shows) {
        m_folder = journeyFolder(name);
        environment.emplace("VL_HIDE_CARET", "1");
        m_program = std::make_unique<ScreenProgram>(
            m_server, m_folder + "/run",
            ScreenProgram::Options{std::move(arguments), std::move(environment), m_prepare});
        m_dump = m_program->waitForDump(shows, startLimitSeconds);
        ASSERT_TRUE(m_dump) << m_program->log();
        m_display = std::make_unique<screentest::XDisplay>(m_server.display());
    }

    // The next state the dump shows after the last one, which becomes the last one.
    ::testing::AssertionResult waitFor(const std::function<bool(const ScreenDump&)>& holds,
                                       const std::string& what) {
        auto later = m_program->waitForNewerDump(*m_dump, holds);
        if (!later) return ::testing::AssertionFailure() << what << "\n" << m_program->log();
        m_dump = std::move(later);
        return ::testing::AssertionSuccess();
    }

    void click(const ScreenDump::Query& query) {
        const auto* view = m_dump->find(query);
        ASSERT_TRUE(view) << query.outlet << query.identifier << query.title << " is not on the screen";
        m_display->click(ScreenDump::clickPoint(*view));
    }

    // The segment of the sheet's quick actions with the label.
    void clickSegment(const std::string& label) {
        const auto* segments = m_dump->find(ScreenDump::outlet("actionsSegmentControl").in("sheet"));
        ASSERT_TRUE(segments) << "the sheet shows no quick actions";
        for (const auto& segment : (*segments)["segments"])
            if (segment.value("label", std::string()) == label)
                return m_display->click(ScreenDump::clickPoint(segment));
        FAIL() << "the sheet shows no " << label << " action";
    }

    void picture(const std::string& name) {
        const auto* sheet = m_dump->window("sheet");
        ASSERT_TRUE(sheet);
        screentest::writeScreenPicture(*m_display, ScreenDump::frame(*sheet), m_folder + "/" + name + ".png");
    }

    void expectEndsWell() { EXPECT_TRUE(screentest::endsWell(*m_program, "with its sheet")); }

    screentest::XServer m_server;
    // What is planted in the program's folder before it starts.
    std::function<void(const std::string&)> m_prepare;
    std::string m_folder;
    std::unique_ptr<ScreenProgram> m_program;
    std::unique_ptr<screentest::XDisplay> m_display;
    std::optional<ScreenDump> m_dump;
};

// Whether a window of the dump shows the text, whole or as a part of one of its texts.
bool showsText(const ScreenDump& dump, const std::string& text) {
    for (const auto& window : dump.windows())
        for (const auto& view : window.value("views", nlohmann::json::array()))
            for (const auto& shown : screentest::textsBelow(view))
                if (shown.find(text) != std::string::npos) return true;
    return false;
}

bool showsTextEditor(const ScreenDump& dump) {
    return dump.find(ScreenDump::outlet("customValueTextView").in("sheet")) &&
           isEnabled(dump.find(ScreenDump::outlet("continueButton").in("sheet")));
}

} // namespace

TEST_F(EditValuesJourney, aNameTypedWithoutReturnIsWhatApplyWritesToEveryFile) {
    // Two photos, their Artist in the sheet: the person selects the shown name, types another and
    // presses Apply without Return. Both files hold the typed name.
    const auto photos = samplePhotos(journeyFolder("artist/photos"), {"a.jpg", "b.jpg"});
    open("artist", {"--window", "EditorEditValuesWindow", photos[0], photos[1], "--tag", "EXIF:Artist"},
         showsTextEditor);
    EXPECT_EQ(textOf(*m_dump, "customValueTextView"), "Velloran for Photos");
    click(ScreenDump::outlet("customValueTextView"));
    m_display->key("a", {"Control_L"});
    m_display->type("Ada Lovelace");
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) { return textOf(later, "customValueTextView") == "Ada Lovelace"; },
        "the typed name does not show"));
    picture("typed");
    const auto* apply = m_dump->find(ScreenDump::outlet("continueButton").in("sheet"));
    ASSERT_TRUE(apply);
    EXPECT_EQ(apply->value("title", std::string()), "Apply");
    click(ScreenDump::outlet("continueButton").in("sheet"));
    expectEndsWell();
    for (const auto& photo : photos)
        EXPECT_EQ(tagValue(photo, "EXIF:Artist"), "Ada Lovelace") << photo;
}

TEST_F(EditValuesJourney, aNameTypedThenCancelledLeavesEveryFileAsItWas) {
    // The same, but the person presses Cancel: no byte of either photo changes.
    const auto photos = samplePhotos(journeyFolder("artist-cancel/photos"), {"a.jpg", "b.jpg"});
    const std::string before = fileBytes(photos[0]);
    open("artist-cancel",
         {"--window", "EditorEditValuesWindow", photos[0], photos[1], "--tag", "EXIF:Artist"},
         showsTextEditor);
    click(ScreenDump::outlet("customValueTextView"));
    m_display->key("a", {"Control_L"});
    m_display->type("Ada Lovelace");
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) { return textOf(later, "customValueTextView") == "Ada Lovelace"; },
        "the typed name does not show"));
    click(ScreenDump::outlet("cancelButton").in("sheet"));
    expectEndsWell();
    for (const auto& photo : photos)
        EXPECT_TRUE(fileBytes(photo) == before) << photo << " was written";
}

TEST_F(EditValuesJourney, aRawValueGoesToTheJPEGsAndTheGIFSaysItCannotHoldEXIF) {
    // Two JPEGs and a GIF, their EXIF Artist in the sheet: the person opens the raw editing with the
    // sheet's Raw action, types the stored value and applies it. Both JPEGs hold it; the GIF, which
    // cannot hold EXIF, is left as it was, and the person is told so.
    const std::string files = journeyFolder("raw/photos");
    auto photos = samplePhotos(files, {"a.jpg", "b.jpg"});
    const std::string gif = files + "/c.gif";
    // A one-pixel GIF.
    std::ofstream(gif, std::ios::binary)
        << std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                       "\x21\xf9\x04\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00"
                       "\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                       43);
    const std::string gifBefore = fileBytes(gif);
    open("raw", {"--window", "EditorEditValuesWindow", photos[0], photos[1], gif, "--tag", "EXIF:Artist"},
         [](const ScreenDump& dump) {
             return dump.find(ScreenDump::outlet("actionsSegmentControl").in("sheet"));
         });
    ASSERT_NO_FATAL_FAILURE(clickSegment("Raw"));
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) { return later.find(ScreenDump::outlet("valueTextView").in("sheet")); },
        "the Raw action does not open the raw editing"));
    picture("raw");
    click(ScreenDump::outlet("valueTextView"));
    m_display->key("a", {"Control_L"});
    m_display->type("Grace Hopper");
    ASSERT_TRUE(
        waitFor([](const ScreenDump& later) { return textOf(later, "valueTextView") == "Grace Hopper"; },
                "the typed value does not show"));
    click(ScreenDump::outlet("continueButton").in("sheet"));

    // Once the edit has run, the person is shown the GIF's error.
    auto errorShown = [](const ScreenDump& later) {
        const auto* alert = later.window("sheet");
        if (!alert || !later.find(ScreenDump::ofClass("Button").in("sheet").titled("OK"))) return false;
        for (const auto& view : (*alert)["views"])
            for (const auto& text : screentest::textsBelow(view))
                if (text.find("c.gif: EXIF:Artist not written: this file cannot hold EXIF") !=
                    std::string::npos)
                    return true;
        return false;
    };
    ASSERT_TRUE(waitFor(errorShown, "the GIF's error is not shown"));
    picture("error");
    // The monitor, which comes up when the sheet has gone while the edit still writes, lists the one edit
    // once at most.
    if (const auto* tasks = m_dump->find(ScreenDump::outlet("taskTableView"))) {
        EXPECT_LE(ScreenDump::rowCount(*tasks), 1u) << "one Apply, listed more than once";
    }
    click(ScreenDump::ofClass("Button").in("sheet").titled("OK"));
    expectEndsWell();
    for (const auto& photo : photos)
        EXPECT_EQ(tagValue(photo, "EXIF:Artist"), "Grace Hopper") << photo;
    EXPECT_TRUE(fileBytes(gif) == gifBefore) << "the GIF was written";
}

TEST_F(EditValuesJourney, aKeywordWithACommaAndOneFromTheListGoToBothKeywordTags) {
    // The photo's IPTC and XMP keywords in the sheet: the person clears the field, types a keyword
    // that holds a comma (typed as "\,"), adds "alps" from the keyword list and applies. Both tags hold
    // exactly the two keywords.
    const auto photos = samplePhotos(journeyFolder("keywords/photos"), {"photo.jpg"});
    const std::string data = journeyFolder("keywords/data");
    std::filesystem::create_directories(data + "/velloran");
    std::ofstream(data + "/velloran/Keywords.json")
        << R"({"format":"velloran.keywords","version":1,"items":[{"name":"alps"},{"name":"sea"}]})";
    openWith("keywords",
             {"--window", "EditorEditValuesWindow", photos[0], "--tag", "IPTC:Keywords", "--tag",
              "XMP-dc:Subject"},
             {{"XDG_DATA_HOME", data}}, [](const ScreenDump& dump) {
                 const auto* list = dump.find(ScreenDump::outlet("keywordsOutlineView").in("sheet"));
                 return dump.find(ScreenDump::outlet("valueTokenField").in("sheet")) && list &&
                        ScreenDump::rowCount(*list) == 2;
             });
    EXPECT_EQ(m_dump->at(ScreenDump::outlet("valueTokenField"))["tokens"],
              nlohmann::json::parse(R"(["harbour","boat","dusk"])"));
    picture("opened");
    click(ScreenDump::outlet("valueTokenField"));
    m_display->key("a", {"Control_L"});
    m_display->key("BackSpace");
    m_display->type("Smith\\, John");
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) {
            const auto* field = later.find(ScreenDump::outlet("valueTokenField").in("sheet"));
            return field && (*field)["tokens"] == nlohmann::json::parse(R"(["Smith, John"])");
        },
        "the typed keyword does not show as one token"));
    const auto& list = m_dump->at(ScreenDump::outlet("keywordsOutlineView").in("sheet"));
    ASSERT_FALSE(list.value("rows", nlohmann::json::array()).empty()) << list.dump();
    m_display->click(ScreenDump::clickPoint(list["rows"][0]));
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) {
            return isEnabled(later.find(ScreenDump::outlet("keywordsAddButton").in("sheet")));
        },
        "picking a keyword does not enable Add Keywords"));
    click(ScreenDump::outlet("keywordsAddButton").in("sheet"));
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) {
            const auto* field = later.find(ScreenDump::outlet("valueTokenField").in("sheet"));
            return field && (*field)["tokens"] == nlohmann::json::parse(R"(["Smith, John","alps"])");
        },
        "the added keyword does not show"));
    picture("edited");
    click(ScreenDump::outlet("continueButton").in("sheet"));
    expectEndsWell();
    const auto read = nlohmann::json::parse(
        screentest::exiftool({"-j", "-struct", "-IPTC:Keywords", "-XMP-dc:Subject", photos[0]}));
    EXPECT_EQ(read[0]["Keywords"], nlohmann::json::parse(R"(["Smith, John","alps"])"));
    EXPECT_EQ(read[0]["Subject"], nlohmann::json::parse(R"(["Smith, John","alps"])"));
}

TEST_F(EditValuesJourney, datesCountedUpFromATypedStartGoToEveryChosenTagInListOrder) {
    // Three photos, their original and creation dates in the sheet: the person chooses the date
    // distribution from the sheet's actions, counts up from 2024-01-01 10:00, typed into the start date,
    // by 2 hours, typed into the hours with no Return, and applies. The files hold 10:00, 12:00 and 14:00
    // in list order, in both tags.
    const auto photos = samplePhotos(journeyFolder("dates/photos"), {"c.jpg", "a.jpg", "b.jpg"});
    openWith("dates",
             {"--window", "EditorEditValuesWindow", photos[0], photos[1], photos[2], "--tag",
              "EXIF:DateTimeOriginal", "--tag", "EXIF:CreateDate"},
             dateEnvironment, [](const ScreenDump& dump) {
                 return dump.find(ScreenDump::outlet("actionsSegmentControl").in("sheet"));
             });
    ASSERT_NO_FATAL_FAILURE(clickSegment("Actions"));
    const std::string distribution = "Distribute dates over the files";
    ASSERT_TRUE(waitFor([&](const ScreenDump& later) { return sheetViewShowing(later, distribution); },
                        "the action list does not offer the date distribution"));
    m_display->click(ScreenDump::clickPoint(*sheetViewShowing(*m_dump, distribution)));
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) {
            const auto* next = later.find(ScreenDump::outlet("continueButton").in("sheet"));
            return isEnabled(next) && next->value("title", std::string()) == "Continue";
        },
        "choosing the date distribution does not lead on"));
    picture("action");
    click(ScreenDump::outlet("continueButton").in("sheet"));
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) {
            return later.find(ScreenDump::outlet("methodPopUpButton").in("sheet"));
        },
        "Continue does not show the date distribution"));

    click(ScreenDump::outlet("methodPopUpButton").in("sheet"));
    ASSERT_TRUE(waitFor([](const ScreenDump& later) { return later.menuItem("Count up from a date"); },
                        "the method pop-up does not open"));
    m_display->click(ScreenDump::clickPoint(m_dump->menuItemAt("Count up from a date")));
    ASSERT_TRUE(
        waitFor([](const ScreenDump& later) { return dateElement(later, "incrementStartPicker", "month"); },
                "the increment's start date does not show"));

    // The start date, element by element, as the picker's text shows it.
    m_display->click(ScreenDump::clickPoint(*dateElement(*m_dump, "incrementStartPicker", "month")));
    for (const char* part : {"1", "1", "24", "10", "00", "00"}) {
        m_display->type(part);
        m_display->key("Tab");
    }
    m_display->type("a");
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) {
            const auto* picker = later.find(ScreenDump::outlet("incrementStartPicker").in("sheet"));
            return picker && picker->value("text", std::string()) == "1/1/24, 10:00:00\u202fAM";
        },
        "the typed start date does not show"));
    click(ScreenDump::outlet("modifyDateHourField").in("sheet"));
    m_display->key("a", {"Control_L"});
    m_display->type("2");
    ASSERT_TRUE(waitFor([](const ScreenDump& later) { return textOf(later, "modifyDateHourField") == "2"; },
                        "the typed hours do not show"));
    picture("distribution");
    click(ScreenDump::outlet("continueButton").in("sheet"));
    expectEndsWell();
    const char* expected[] = {"2024:01:01 10:00:00", "2024:01:01 12:00:00", "2024:01:01 14:00:00"};
    for (std::size_t index = 0; index < photos.size(); ++index)
        for (const char* tag : {"EXIF:DateTimeOriginal", "EXIF:CreateDate"})
            EXPECT_EQ(tagValue(photos[index], tag), expected[index]) << photos[index] << " " << tag;
}

TEST_F(EditValuesJourney, aMinuteChangedInATimeWithAZoneKeepsTheZoneAndTheHour) {
    // A photo taken at 10:00 two hours east of Greenwich, opened six hours west of it: the person changes
    // the minute in the time's text and applies. The file holds the new minute in the same hour and zone.
    const auto photos = samplePhotos(journeyFolder("time/photos"), {"photo.jpg"});
    screentest::exiftool({"-q", "-overwrite_original", "-IPTC:TimeCreated=10:00:00+02:00", photos[0]});
    ASSERT_EQ(tagValue(photos[0], "IPTC:TimeCreated"), "10:00:00+02:00");
    openWith("time", {"--window", "EditorEditValuesWindow", photos[0], "--tag", "IPTC:TimeCreated"},
             dateEnvironment,
             [](const ScreenDump& dump) { return dateElement(dump, "textDatePicker", "minute"); });
    const auto* picker = m_dump->find(ScreenDump::outlet("textDatePicker").in("sheet"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->value("text", std::string()), "10:00:00\u202fAM")
        << "the time shows as the file holds it";
    EXPECT_EQ(textOf(*m_dump, "resultTextField"), "10:00:00+02:00");
    m_display->click(ScreenDump::clickPoint(*dateElement(*m_dump, "textDatePicker", "minute")));
    m_display->type("25");
    ASSERT_TRUE(
        waitFor([](const ScreenDump& later) { return textOf(later, "resultTextField") == "10:25:00+02:00"; },
                "the changed minute does not show in what the file will hold"));
    picture("changed");
    click(ScreenDump::outlet("continueButton").in("sheet"));
    expectEndsWell();
    EXPECT_EQ(tagValue(photos[0], "IPTC:TimeCreated"), "10:25:00+02:00");
}

TEST_F(EditValuesJourney, theViewDumpIsTheOwnersAloneAndAPasteTheTagCannotHoldIsRefusedSayingWhy) {
    // One sheet over the photo's description. The view dump holds what is typed: however open the umask,
    // it is written for its owner alone, and a link planted where it was once written first is left alone,
    // and so is the file it points at. Then what another program copies: bytes that are no UTF-8 text, a
    // text with a NUL and a text with an ESC, which XMP cannot store, are refused whole, each saying why,
    // and the typed text stays as it was.
    const std::string folder = journeyFolder("dump");
    const auto photos = samplePhotos(folder + "/photos", {"a.jpg"});
    const std::string victim = folder + "/victim.txt";
    std::ofstream(victim) << "a file of the person's own";
    m_prepare = [victim](const std::string& run) {
        std::filesystem::create_symlink(victim, run + "/dump.json.tmp");
    };
    const mode_t previousMask = ::umask(022);
    open("dump/program", {"--window", "EditorEditValuesWindow", photos[0], "--tag", "XMP-dc:Description"},
         showsTextEditor);
    ::umask(previousMask);
    ASSERT_TRUE(m_program);
    EXPECT_EQ(textOf(*m_dump, "customValueTextView"), "Sailing boat at dusk in the harbour");
    click(ScreenDump::outlet("customValueTextView"));
    m_display->key("End", {"Control_L"});
    m_display->type("!");
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) { return textOf(later, "customValueTextView").ends_with("harbour!"); },
        "the typed text does not show"));
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "a file of the person's own");
    struct stat info {};
    ASSERT_EQ(::lstat((m_program->folder() + "/dump.json").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    const std::string shown = textOf(*m_dump, "customValueTextView");
    screentest::XClip clipboard(m_server, m_folder + "/xclip");
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
        const char* picture;
    } refused[] = {
        {"no UTF-8", "Harbour \xff\xfe at dusk", "The text is not UTF-8 text.", "bytes"},
        {"a NUL", std::string("Harbour ") + std::string(1, '\0') + " at dusk",
         "The text holds a NUL character.", "nul"},
        {"a control character", "Harbour \x1b[2J at dusk",
         "XMP-dc:Description: the text holds a control character, which XMP cannot store", "control"},
    };
    for (const auto& paste : refused) {
        SCOPED_TRACE(paste.name);
        ASSERT_TRUE(clipboard.copy(paste.bytes));
        click(ScreenDump::outlet("customValueTextView"));
        m_display->key("a", {"Control_L"});
        m_display->key("v", {"Control_L"});
        const std::string reason = paste.reason;
        ASSERT_TRUE(waitFor(
            [&](const ScreenDump& later) {
                return showsText(later, "The text cannot be pasted.") && showsText(later, reason);
            },
            "the refused paste does not say why"));
        picture(std::string("refused-") + paste.picture);
        click(ScreenDump::ofClass("Button").in("sheet").titled("OK"));
        ASSERT_TRUE(
            waitFor([](const ScreenDump& later) { return !showsText(later, "The text cannot be pasted."); },
                    "the alert does not close"));
        EXPECT_EQ(textOf(*m_dump, "customValueTextView"), shown);
    }
    click(ScreenDump::outlet("cancelButton").in("sheet"));
    expectEndsWell();
}

TEST_F(EditValuesJourney, tenMegabytesOfTextPasteWholeAndTheSheetGoesOnAnswering) {
    // Ten megabytes of lines, copied by another program, pasted over the photo's description: they show
    // at once, a key typed after them shows at once, and Apply writes them whole.
    const auto photos = samplePhotos(journeyFolder("paste-large") + "/photos", {"a.jpg"});
    // GTK 3 never frees the last, empty part of a selection that comes in parts, as a large paste does:
    // a byte a paste, allocated in GLib, whose stack the leak checker cannot see past g_malloc to tell it
    // from one of ours. This program's leaks go unchecked; the other journeys check the same code's.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    openWith("paste-large/program",
             {"--window", "EditorEditValuesWindow", photos[0], "--tag", "XMP-dc:Description"},
             {{"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"}},
             showsTextEditor);
    ASSERT_TRUE(m_program);
    screentest::XClip clipboard(m_server, m_folder + "/xclip");
    std::string large;
    for (int line = 0; large.size() < (10u << 20); ++line)
        large += "Line " + std::to_string(line) + " of a long description, with words that wrap.\n";
    click(ScreenDump::outlet("customValueTextView"));
    m_display->key("a", {"Control_L"});
    const auto shownLength = [](const ScreenDump& dump) {
        const auto* view = dump.find(ScreenDump::outlet("customValueTextView").in("sheet"));
        return view ? view->value("textLength", std::size_t{0}) : 0;
    };
    // Keys wait for what another program copied only a moment, less than ten megabytes may take to come
    // over: a paste that found nothing yet is pressed again, as a person would. xclip now and then never
    // finishes serving a selection of megabytes (astrand/xclip#43): then it copies again, once GTK has
    // given up the transfer (after half a minute without a part).
    const std::size_t before = shownLength(*m_dump);
    for (int copy = 0; copy < 3 && shownLength(*m_dump) == before; ++copy) {
        ASSERT_TRUE(clipboard.copy(large));
        for (int attempt = 0; attempt < 5 && shownLength(*m_dump) == before; ++attempt) {
            m_display->key("v", {"Control_L"});
            if (auto later = m_program->waitForNewerDump(
                    *m_dump, [&](const ScreenDump& dump) { return shownLength(dump) != before; }, 10))
                m_dump = std::move(later);
        }
    }
    ASSERT_EQ(shownLength(*m_dump), large.size()) << "the large paste does not show";
    EXPECT_EQ(textOf(*m_dump, "customValueTextView").rfind("Line 0 of a long description", 0), 0u);
    picture("pasted");
    m_display->key("Home", {"Control_L"});
    m_display->type("A");
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) { return textOf(later, "customValueTextView").rfind("ALine 0", 0) == 0; },
        "a key typed after the paste does not show"));
    click(ScreenDump::outlet("continueButton").in("sheet"));
    expectEndsWell();
    const std::string written = screentest::exiftool({"-b", "-XMP-dc:Description", photos[0]});
    EXPECT_EQ(written.size(), large.size() + 1);
    EXPECT_TRUE(written == "A" + large) << "the written description differs";
}
