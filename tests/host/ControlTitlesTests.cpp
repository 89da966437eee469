// Every button, pop-up button and segment of every interface file, each shown as its opener shows it,
// draws its whole title: a title cut to "Act…" leaves a person guessing what the control does.
#include "host/PhotosHost.h"
#include "host/WindowOpeners.h"

#include <VelloranForPhotos/SystemRegistration.h>

#include <testkit/UITest.h>
#include <testkit/ViewQuery.h>

#include <ledgerine/engine/InMemoryEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/tasks/TaskManager.h>

#include <tagwright/TagItem.h>

#include <photos/PhotoLibrary.h>

#include <graphics/RecordingContext.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/SavePanel.h>
#include <appkit/SegmentedControl.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace control_titles_tests {

namespace fs = std::filesystem;
using foundation::Ref;

namespace {

// A tag of each kind, so that each value editor shows.
const char* const tagsOfEachKind[] = {"EXIF:Artist",       "EXIF:ISO",
                                      "EXIF:ExposureTime", "EXIF:DateTimeOriginal",
                                      "EXIF:Orientation",  "IPTC:Country-PrimaryLocationCode",
                                      "IPTC:Keywords",     "XMP-exif:FlashFired",
                                      "File:EmbeddedJPG",  "EXIF:TransferFunction"};

// The classes of the window's shown controls whose titles are theirs to draw.
std::set<std::string> titledControlClasses(const Ref<appkit::Window>& window) {
    // A set is enough because the drawing is later matched by class name, not by view: one shown
    // control of a class brings all text drawn in groups of that name under the check.
    std::set<std::string> classes;
    // The content and the title bar are searched as two separate roots, and a window that lacks
    // one of them is still checked on the other.
    for (const auto& root : {window->contentView(), window->titlebarView()}) {
        if (!root) continue;
        // The casts also accept classes derived from the two, and className() then gives the name
        // under which such a control is looked for among the drawing groups. Controls hidden
        // themselves or by an ancestor are left out.
        for (const auto& view : testkit::ViewQuery::all(root, [](const appkit::View& view) {
                 return !view.isHiddenOrHasHiddenAncestor() &&
                        (dynamic_cast<const appkit::Button*>(&view) ||
                         dynamic_cast<const appkit::SegmentedControl*>(&view));
             }))
            classes.insert(std::string(view->className()));
    }
    return classes;
}

// The titles the window's controls draw narrower than they are, as "title (needs N, has M)".
std::vector<std::string> cutTitles(const Ref<appkit::Window>& window) {
    const auto classes = titledControlClasses(window);
    graphics::RecordingContext context;
    window->display(context);
    std::vector<std::string> cut;
    std::vector<std::string> groups;
    // The recorded drawing is replayed in order with a stack of open groups, so the last name on
    // the stack is the innermost group an item was drawn in. Text inside a nested group counts for
    // that group, not for the control around it.
    for (const auto& item : context.items()) {
        using Kind = graphics::DisplayItem::Kind;
        if (item.kind == Kind::beginGroup) groups.push_back(item.name);
        // The check for an empty stack keeps an end without a matching begin from popping nothing.
        if (item.kind == Kind::endGroup && !groups.empty()) groups.pop_back();
        if (item.kind != Kind::text || groups.empty() || !classes.contains(groups.back())) continue;
        const double needed = item.string.size().width;
        // Half a point of slack absorbs rounding in the layout: a title that needs 60.4 in a width
        // of 60 passes, one that needs 61 is reported.
        if (needed <= item.rect.width() + 0.5) continue;
        std::ostringstream text;
        text << groups.back() << " \"" << item.text() << "\" (needs " << needed << ", has "
             << item.rect.width() << ")";
        cut.push_back(text.str());
    }
    return cut;
}

// What the viewer needs to stay up: the host that plays the photo library.
class ViewerHost : public foundation::Object {
    VL_OBJECT(ViewerHost, foundation::Object)
public:
    std::unique_ptr<host::PhotosHost> photos;

protected:
    ViewerHost() = default;
    void deinit() override {
        // The host goes first, while this object is still whole; the base class's deinit comes
        // last.
        photos.reset();
        foundation::Object::deinit();
    }
};

} // namespace

// Builds the surroundings the windows need without a real metadata engine: tags held in memory, a
// photo library of one picture, and an answerer for modal questions. A test calls open(), inspects
// the window, then calls close() before opening the next.
class ControlTitlesTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        velloran::registerSystemClasses();
        engine = std::make_shared<ledgerine::InMemoryEngine>();
        // The files exist on disk but are empty; the tags the windows show come from what is set
        // on the engine for each path.
        for (const char* name : {"a.jpg", "b.jpg"}) {
            auto path = testFolder() / name;
            std::ofstream(path) << "";
            files.push_back(path.string());
            auto tag = [](const char* group, const char* tagName, const char* value) {
                return ledgerine::EngineTag{group,
                                            tagName,
                                            ledgerine::EngineValue::single(value),
                                            ledgerine::EngineValue::single(value),
                                            {}};
            };
            engine->setTags(path,
                            {tag("IFD0", "Artist", "Ann"), tag("ExifIFD", "ISO", "200"),
                             tag("IFD0", "Orientation", "1"), tag("IPTC", "Keywords", "alps"),
                             tag("GPS", "GPSLatitude", "43.2951"), tag("GPS", "GPSLongitude", "5.3625")});
        }
        ledgerine::setSharedEngine(engine);
        const auto library = testFolder() / "library";
        fs::create_directories(library);
        // Without an overwrite option this copy throws if the file is already there, so the test
        // folder has to start without it.
        fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos" / "resources" / "Sample.jpg",
                      library / "Sample.jpg");
        // Watching is off, so the explicit rescan after the copy is what makes the library take in
        // the picture.
        photos::PhotoLibrary::useFolder(library.string(), photos::PhotoLibrary::Watching::off)->rescanNow();
        // No person is there to answer, so alerts get their first button and save panels are
        // cancelled. A request from another kind of source gets no answer here.
        appkit::Application::shared()->setModalAnswerer([](const appkit::ModalRequest& request) {
            if (auto alert = foundation::dynamicCast<appkit::Alert>(request.source))
                alert->respond(appkit::alertFirstButtonReturn);
            else if (auto panel = foundation::dynamicCast<appkit::SavePanel>(request.source))
                panel->cancel();
        });
    }
    void TearDown() override {
        // Pending tasks run while the engine is still the shared one; only then is the library
        // pointed away from the test's pictures and the engine taken back.
        ledgerine::TaskManager::shared().runNow();
        settle();
        photos::PhotoLibrary::useFolder((testFolder() / "none").string(),
                                        photos::PhotoLibrary::Watching::off);
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    // The window the opener shows, laid out; none when the opener cannot serve the tag.
    std::optional<host::OpenedWindow>
    open(const std::function<host::OpenedWindow(host::WindowOpenerContext&)>& opener, const char* tag) {
        host::WindowOpenerContext context(files,
                                          tag ? tagwright::TagItem::item(std::string_view(tag)) : nullptr);
        host::OpenedWindow opened;
        try {
            opened = opener(context);
        } catch (const host::WindowOpenerError&) {
            // An opener that refuses the tag is an expected outcome and becomes an empty result;
            // an exception of another type still reaches the test.
            return std::nullopt;
        }
        settle();
        // The widths that cutTitles() compares come from the layout, so it has to be done before
        // the window is drawn.
        opened.window->contentView()->layoutSubtreeIfNeeded();
        return opened;
    }

    void close(const host::OpenedWindow& opened) {
        // A sheet is ended through its parent window first; after that every window of the
        // application is ordered out, including those the opener brought up besides the one it
        // returned.
        if (auto parent = opened.window->sheetParent())
            parent->endSheet(opened.window, appkit::modalResponseCancel);
        for (const auto& window : appkit::Application::shared()->windows())
            window->orderOut();
        settle();
    }

    std::shared_ptr<ledgerine::InMemoryEngine> engine;
    std::vector<std::string> files;
};

TEST_F(ControlTitlesTest, everyControlDrawsItsWholeTitle) {
    struct Shown {
        std::string label;
        std::function<host::OpenedWindow(host::WindowOpenerContext&)> open;
        const char* tag{nullptr};
    };
    std::vector<Shown> all;
    // An opener that needs a tag yields one entry for each of the ten sample tags, labelled like
    // "Name on EXIF:ISO"; the others yield a single entry without a tag.
    for (const auto& opener : host::windowOpeners()) {
        if (!opener.needsTag) {
            all.push_back({opener.name, opener.open});
            continue;
        }
        for (const char* tag : tagsOfEachKind)
            all.push_back({opener.name + " on " + tag, opener.open, tag});
    }
    // The viewer is added by hand as one more entry. The holder travels in the returned
    // OpenedWindow, so the host outlives this function and lasts as long as the opened window is
    // kept.
    all.push_back({"the extension's view", [](host::WindowOpenerContext& context) {
                       auto holder = foundation::make<ViewerHost>();
                       holder->photos = std::make_unique<host::PhotosHost>();
                       holder->photos->start(context.files().front());
                       return host::OpenedWindow{holder->photos->window(), holder, nullptr};
                   }});
    std::size_t checked = 0;
    for (const auto& shown : all) {
        SCOPED_TRACE(shown.label);
        auto opened = open(shown.open, shown.tag);
        // A tag the opener cannot serve is skipped rather than failed, which is why the windows
        // really checked are counted.
        if (!opened) continue;
        ++checked;
        // Comparing with an empty list makes a failure print each cut title with its two widths.
        EXPECT_EQ(cutTitles(opened->window), std::vector<std::string>());
        close(*opened);
    }
    // Keeps the test from passing when nearly everything was skipped: with 20 openers at least 11
    // entries must have been shown. Entries are counted, so an opener that takes tags can count
    // several times.
    EXPECT_GT(checked, host::windowOpeners().size() / 2);
}

} // namespace control_titles_tests
