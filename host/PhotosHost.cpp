#include "host/PhotosHost.h"

#include "host/EditingFrame.h"
#include "host/LiveSession.h"
#include "host/PicturePlaceholder.h"
#include "host/PrintableText.h"
#include "host/WindowSizeMemory.h"

#include <graphics/ExifReader.h>

#include <VelloranForPhotos/SystemRegistration.h>
#include <VelloranForPhotos/editors/TagItemDisplay.h>
#include <VelloranForPhotos/kit/ContentValue.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>
#include <VelloranForPhotos/viewer/PhotosImageView.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/MenuItem.h>
#include <appkit/SavePanel.h>
#include <appkit/TableView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <graphics/AttributedString.h>
#include <graphics/CairoContext.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>
#include <graphics/RecordingContext.h>

#include <ledgerine/model/MediaType.h>
#include <ledgerine/tasks/ExportTagValuesTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <photos/ContentEditingInput.h>

#include <tagwright/TagItem.h>

#include <quillet/ui/StringsAlert.h>

#include <foundation/Bundle.h>
#include <foundation/Dispatch.h>
#include <foundation/FileManager.h>
#include <foundation/JSONValue.h>
#include <foundation/Joined.h>
#include <foundation/Log.h>
#include <foundation/NotificationCenter.h>
#include <foundation/Object.h>
#include <foundation/RunLoop.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace host {

using foundation::make;

namespace {

// The extension's display name, as the photo library shows it on its editing frame.
constexpr const char* extensionName = "Velloran for Photos";

// Long enough for a large file on a slow machine, short enough that a stuck run ends.
constexpr double settleLimitSeconds = 60;
// For a preview of unknown size.
constexpr int placeholderMaxPixels = 1200;

std::string principalClassName() {
    auto url = foundation::Bundle::main()->url("ExtensionInfo", "json");
    if (!url)
        throw std::runtime_error("the extension info (ExtensionInfo.json) is missing from the resources");
    auto bytes = foundation::FileManager::contents(url->path(), 1 << 20);
    auto info = foundation::JSONValue::parse(bytes);
    if (!info.is_object() || !info.contains("principalClass") || !info["principalClass"].is_string())
        throw std::runtime_error("the extension info names no principal class");
    return info["principalClass"].get<std::string>();
}

// A picture of the photo for a preview whose larger side is `pixels` long. The file is read a block at a
// time and shrunk as it is decoded (a JPEG at the smallest reduced scale that still covers the preview),
// then brought to the preview's size, which the preview then shows pixel for pixel: shrinking it there
// would cost each drawing of it more than the decoding, and the first one waits on the tags. All within a
// budget. When the picture cannot be decoded (a file that declares far more pixels than it holds, needs
// more memory than a preview may take, is damaged or of a kind no reader knows), the largest picture the
// file embeds stands in; when there is none either, a placeholder shows the photo icon and says why.
std::optional<graphics::Image> placeholderImage(const std::string& path, int pixels, int& orientation) {
    try {
        orientation = graphics::readExifOfFile(path).orientation;
        graphics::DecodeOptions options;
        options.maxPixelSize = pixels;
        options.maxMemoryBytes = graphics::kDecodeMemoryBudget;
        options.maxDecodedPixels = graphics::kPreviewDecodePixelBudget;
        options.purpose = graphics::DecodePurpose::preview;
        return graphics::Image(graphics::decodeImageFile(path, options).oriented(orientation));
    } catch (const graphics::ImageError& error) {
        // The tags are read anyway.
        foundation::Log::warning(std::string("no preview of ") + path + ": " + error.what());
        return picturePlaceholder(pixels, std::string(graphics::ImageError::message(error.code())) + ".");
    }
}

std::string itemText(const velloran::ContentValue::Item& item) {
    using V = velloran::ContentValue;
    if (auto* text = std::get_if<V::TextItem>(&item)) return text->text;
    if (auto* action = std::get_if<V::ActionItem>(&item))
        return action->heading && !action->heading->empty() ? *action->heading + ": " + action->text
                                                            : action->text;
    return foundation::joined(std::get<V::WordsItem>(item).words, ", ");
}

} // namespace

PhotosHost::PhotosHost(Answers answers, Output output) : m_answers(answers) {
    velloran::registerSystemClasses();
    auto object = foundation::ClassRegistry::create(principalClassName());
    m_controller = foundation::dynamicCast<velloran::PhotoEditingViewController>(object);
    if (!m_controller) throw std::runtime_error("the principal class is not a photo editing controller");
    // Loading the view may already ask a question (a stored tag set it cannot read): someone must be there
    // to answer it.
    auto& application = *appkit::Application::shared();
    if (m_answers == Answers::byHost) {
        application.setModalAnswerer([this](const appkit::ModalRequest& request) { answer(request); });
        m_installedAnswerer = true;
    } else if (!application.hasModalAnswerer()) {
        // On a screen the person answers the alerts and panels where they show; the answerer only keeps a
        // modal session from stopping the program for want of one.
        application.setModalAnswerer([](const appkit::ModalRequest&) {});
        m_installedAnswerer = true;
    }
    m_frame = make<EditingFrame>(m_controller, extensionName);
    // Shown by start(): made before the screen's start, the window shows once the screen is there.
    if (output == Output::window) {
        m_window = EditingFrame::makeWindow(m_frame);
    } else {
        m_frame->view();
    }

    // The manager forgets finished tasks; the host keeps the export tasks to report how they ended.
    m_taskObserver = foundation::NotificationCenter::defaultCenter().addObserver(
        ledgerine::TaskManager::didAddTaskNotification, nullptr, nullptr,
        [this](const foundation::Notification& note) {
            if (auto task = foundation::dynamicCast<ledgerine::ExportTagValuesTask>(
                    ledgerine::TaskManager::task(note)))
                m_exportTasks.push_back(task);
            if (auto task = foundation::dynamicCast<ledgerine::ImportTagEditorsTask>(
                    ledgerine::TaskManager::task(note)))
                m_importTasks.push_back(task);
        });
}

PhotosHost::~PhotosHost() {
    foundation::NotificationCenter::defaultCenter().removeObserver(m_taskObserver);
    if (m_installedAnswerer) appkit::Application::shared()->setModalAnswerer({});
}

void PhotosHost::answer(const appkit::ModalRequest& request) {
    if (auto panel = foundation::dynamicCast<appkit::OpenPanel>(request.source)) {
        if (m_panelFolder)
            panel->answer(appkit::modalResponseOK, {foundation::URL::fileURL(*m_panelFolder, true)});
        else
            panel->cancel();
        return;
    }
    if (auto alert = foundation::dynamicCast<appkit::Alert>(request.source)) {
        AlertRecord record{alert->messageText(), alert->informativeText(), {}};
        if (auto strings = foundation::dynamicCast<quillet::StringsAlert>(alert))
            record.strings = strings->strings();
        m_alerts.push_back(std::move(record));
        // Nobody is there to choose: the run goes on with the built-in tag set rather than quitting.
        bool offersReset = alert->messageText() == velloran::localized("TagSetLoadingFailedAlertMessageText");
        alert->respond(offersReset ? appkit::alertSecondButtonReturn : appkit::alertFirstButtonReturn);
    }
}

void PhotosHost::settle() const {
    foundation::RunLoop::main().settle(settleLimitSeconds);
}

namespace {

// The faces the table is measured and drawn in: titles, values, headers, small labels.
void prepareTableFaces(const std::string& text) {
    using graphics::Font;
    using graphics::FontWeight;
    const Font fonts[] = {
        Font::systemFont(13),
        Font::systemFont(13, FontWeight::medium),
        Font::systemFont(14, FontWeight::bold),
        Font::systemFont(11),
        Font::systemFont(11, FontWeight::semibold),
        Font::systemFont(13).withTraits(graphics::FontTrait::italic),
    };
    for (const Font& font : fonts) {
        graphics::TextAttributes attributes;
        attributes.font = font;
        graphics::AttributedString(text, attributes)
            .boundingRect({1000, 100}, graphics::DrawingOptions::usesLineFragmentOrigin);
    }
}

} // namespace

void PhotosHost::warmUp() {
    tagwright::TagItem::itemEXIFDateTimeOriginal();
    prepareTableFaces("Velloran for Photos");
}

void PhotosHost::prepareTable() const {
    // The table is measured and laid out as soon as the tags arrive. The text machinery and the faces it
    // uses and the date forms get ready now, while the engine loads.
    velloran::prepareDateFormatting();
    prepareTableFaces(m_window->title());
}

int PhotosHost::previewPixels() const {
    // At the size it shows at.
    m_window->contentView()->layoutSubtreeIfNeeded();
    auto preview = m_controller->isViewLoaded() && m_controller->imageView
                       ? m_controller->imageView->bounds().size
                       : graphics::Size{};
    double side = std::max(preview.width, preview.height) * m_window->backingScaleFactor();
    return side >= 1 ? static_cast<int>(std::ceil(side)) : placeholderMaxPixels;
}

bool PhotosHost::start(const std::string& path, Wait wait) {
    if (m_window) {
        // The task bar tells two open photos apart by their names; the frame's bar names the extension.
        m_window->setTitle(std::filesystem::path(path).filename().string() + " — " + extensionName);
        // Once the screen is there: only a window on it takes the size a person gave it.
        rememberWindowSize(m_window, "EditingFrame");
        m_window->makeKeyAndOrderFront();
    }
    photos::ContentEditingInput::Contents contents;
    auto url = foundation::URL::fileURL(path);
    auto type = ledgerine::MediaType::type(path);
    const bool video = type && type->kind == ledgerine::MediaType::Kind::video;
    // On a screen the window shows while the engine reads the photo, its text machinery warming up; a
    // window opened beside others, whose engine is warm, shows at once with its tags instead of empty
    // first. The placeholder picture is decoded once the frame with the tags is drawn, and shows when done.
    int orientation = 1;
    if (!video) {
        try {
            orientation = graphics::readExifOfFile(path).orientation;
        } catch (const graphics::ImageError&) {
        }
    }
    if (m_window && wait == Wait::untilSettled) {
        m_window->displayIfNeeded();
        prepareTable();
    }
    if (video) {
        contents.mediaType = photos::AssetMediaType::video;
        contents.audiovisualURL = url;
    } else {
        contents.mediaType = photos::AssetMediaType::image;
        contents.fullSizeImageURL = url;
        contents.fullSizeImageOrientation = orientation;
    }
    auto input = make<photos::ContentEditingInput>(contents);
    m_controller->startContentEditing(input, input->displaySizeImage());
    if (m_window && !video) {
        m_window->displayIfNeeded();
        showWhenDecoded(path, previewPixels());
    }
    if (wait == Wait::untilSettled) settle();
    return m_controller->metadataFile() != nullptr;
}

void PhotosHost::showWhenDecoded(const std::string& path, int pixels) const {
    foundation::Weak<velloran::PhotoEditingViewController> weak = m_controller;
    foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)
        ->async([path, pixels, weak] {
            int orientation = 1;
            auto image = placeholderImage(path, pixels, orientation);
            if (!image) return;
            foundation::DispatchQueue::main()->async([weak, image = std::move(image)] {
                auto controller = weak.lock();
                if (controller && controller->isViewLoaded() && controller->imageView)
                    controller->imageView->setImage(image);
            });
        });
}

std::string PhotosHost::tableText() const {
    using Mode = velloran::ContentValue::Mode;
    std::string text;
    auto content = m_controller->valueTable()->content();
    for (auto& entry : content.entries) {
        if (auto* title = entry.sectionTitle()) {
            text += (text.empty() ? "== " : "\n== ") + printable(*title) + "\n";
            continue;
        }
        auto* row = entry.rowValue();
        auto* value = std::any_cast<velloran::ContentValue>(&row->content);
        if (!value) continue;
        // A placeholder stands for no value or several; the mark says which, so its text is not repeated.
        bool placeholder = value->mode.contains(Mode::italic);
        text += printable(value->title) + ":";
        if (!placeholder)
            text += " " + printable(itemText(value->item));
        else if (value->mode.contains(Mode::secondary))
            text += " [no value]";
        else
            text += " [several values]";
        if (value->mode.contains(Mode::edited)) text += "  [edited]";
        text += "\n";
    }
    return text;
}

void PhotosHost::snapshot(const std::string& pngPath) const {
    auto view = m_window->contentView();
    // A display pass lays the window out and fills the table's visible rows before anything draws.
    view->layoutSubtreeIfNeeded();
    m_controller->valueTableView->tile();
    // A first pass starts what views load when they are first drawn (a player its movie's first frame,
    // the map its world), so that it is there for the picture, as on a screen a moment after the window
    // shows.
    graphics::RecordingContext firstPass;
    view->displayHierarchy(firstPass);
    settle();
    // The window as the screen shows it: the focused table's ring included.
    auto size = m_window->displaySize();
    auto context = graphics::CairoContext::createImageSurface(size.width, size.height, 1);
    context->clear(graphics::Color::windowBackgroundColor());
    m_window->display(*context);
    context->writePNG(pngPath);
}

void PhotosHost::selectRows(const std::string& text, std::size_t limit) {
    auto content = m_controller->valueTable()->content();
    foundation::IndexSet rows;
    for (std::size_t i = 0; i < content.entries.size() && rows.count() < limit; ++i) {
        auto* row = content.entries[i].rowValue();
        if (row && (text.empty() || row->tagName.rawValue().find(text) != std::string::npos)) rows.insert(i);
    }
    m_controller->valueTableView->selectRowIndexes(rows, false);
    settle();
}

bool PhotosHost::perform(const std::string& selector) {
    auto item = make<appkit::MenuItem>();
    item->setAction(selector);
    if (!m_controller->validateMenuItem(item)) return false;
    m_controller->perform(foundation::Selector(selector), item);
    settle();
    ledgerine::TaskManager::shared().runNow();
    settle();
    return true;
}

void PhotosHost::runLive() {
    LiveSession session;
    session.run();
    // Ended another way (the application asked to quit), the run still ends as the library ends one.
    if (m_frame->ending() == EditingFrame::Ending::none) {
        finish();
        return;
    }
    ledgerine::TaskManager::shared().runNow();
    settle();
}

void PhotosHost::finish() {
    ledgerine::TaskManager::shared().runNow();
    settle();
    m_controller->finishContentEditing([](const foundation::Ref<photos::ContentEditingOutput>&) {});
}

std::vector<std::string> PhotosHost::importErrors() const {
    std::vector<std::string> errors;
    for (auto& task : m_importTasks)
        for (auto& error : task->errors())
            errors.push_back(error);
    return errors;
}

std::vector<std::string> PhotosHost::exportErrors() const {
    std::vector<std::string> errors;
    for (auto& task : m_exportTasks)
        for (auto& error : task->errors())
            errors.push_back(error);
    return errors;
}

std::vector<std::string> PhotosHost::exportedFiles() const {
    std::vector<std::string> files;
    for (auto& task : m_exportTasks)
        for (auto& file : task->writtenFiles())
            files.push_back(file.string());
    return files;
}

} // namespace host
