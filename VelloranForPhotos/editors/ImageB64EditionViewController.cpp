/*
 * Turns stored base64 text or an image file into a bitmap of bounded size, lets the user change
 * it, and encodes the result as base64 JPEG text. Stored values and files meet in one byte reader,
 * which checks sizes before decoding and reports either an image or a reason for refusal. A stored
 * value that is too large stays as text in m_unopenedValue while m_image is empty; the two are not
 * held together. User changes all pass through replaceImage(), which updates that state, then the
 * controls, then the base class's edit flag.
 */
#include <VelloranForPhotos/editors/ImageB64EditionViewController.h>

#include "EditorClass_p.h"

#include <VelloranForPhotos/editors/DropFilesView.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>

#include <quillet/ui/ImageHelpers.h>

#include <appkit/Alert.h>
#include <appkit/Button.h>
#include <appkit/ImageView.h>
#include <appkit/OutletTable.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SavePanel.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <graphics/Image.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "DisplayText_p.h"
#include <ledgerine/tables/TagValueTableRowValue.h>
#include <quillet/StringHelpers.h>

namespace velloran {

namespace {

using Reading = ImageB64EditionViewController::ImageReading;
using Refusal = Reading::Refusal;

// What decoding may hold at once: the largest image's pixels, and as much again for the decoder's own
// buffers (a progressive JPEG's coefficients, a TIFF strip).
constexpr std::size_t decodeMemoryBudget = std::size_t{8} * ImageB64EditionViewController::maxImagePixelSize *
                                           ImageB64EditionViewController::maxImagePixelSize;

// Width and height stay zero and no image is set, since this refusal comes before anything is
// decoded.
Reading tooManyBytes(std::uint64_t bytes) {
    Reading reading;
    reading.refusal = Refusal::tooManyBytes;
    reading.bytes = bytes;
    return reading;
}

// Rounds up to whole decimal megabytes, so a refused size never reads the same as the limit:
// 64,000,001 bytes give "65 MB" while the limit of 64,000,000 gives "64 MB".
std::string megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + 999'999) / 1'000'000) + " MB";
}

// The crop ratios (width:height) and the square sizes, each an action of its own.
struct CropAction {
    const char* selector;
    // Terms of a ratio, not pixels; cropImageToAspect() scales them to the image.
    double width;
    double height;
};
constexpr CropAction cropActions[] = {
    {"crop1_1:", 1, 1}, {"crop16_10:", 16, 10}, {"crop16_9:", 16, 9}, {"crop8_10:", 8, 10},
    {"crop5_7:", 5, 7}, {"crop4_3:", 4, 3},     {"crop3_5:", 3, 5},   {"crop3_2:", 3, 2},
};
struct ResizeAction {
    const char* selector;
    int side;
};
// registerActions() walks this table and the one above, so a new row is enough to register another
// action; its selector must differ from the others.
constexpr ResizeAction resizeActions[] = {
    {"resizeTo100px:", 100}, {"resizeTo200px:", 200},   {"resizeTo300px:", 300}, {"resizeTo400px:", 400},
    {"resizeTo500px:", 500}, {"resizeTo600px:", 600},   {"resizeTo700px:", 700}, {"resizeTo800px:", 800},
    {"resizeTo900px:", 900}, {"resizeTo1000px:", 1000},
};

} // namespace

ImageB64EditionViewController::ImageB64EditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

void ImageB64EditionViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = ImageB64EditionViewController;
    table.add("dropFilesView", &Self::m_dropFilesView);
    table.add("layoutStackView", &Self::m_layoutStackView);
    table.add("imageView", &Self::m_imageView);
    table.add("chooseButton", &Self::m_chooseButton);
    table.add("deleteButton", &Self::m_deleteButton);
    table.add("progressIndicator", &Self::m_progressIndicator);
    // The one outlet marked optional, so code that touches the label goes through ifConnected()
    // and copes with an interface that lacks it.
    table.add("limitTextField", &Self::m_limitTextField, appkit::OutletTable::Need::optional);
}

void ImageB64EditionViewController::registerActions(foundation::ActionTable& table) {
    using Self = ImageB64EditionViewController;
    table.add("chooseImage:", &Self::chooseImage, &Self::canChooseImage);
    table.add("deleteImage:", &Self::deleteImage, &Self::canDeleteImage);
    // Shared by the crop and resize actions: they are available only while a decoded image is
    // held, so not for a stored value that was too large to open.
    auto canEdit = [](const foundation::Object& target, const foundation::Ref<foundation::Object>&) {
        return static_cast<const Self&>(target).canEditImage();
    };
    for (const auto& crop : cropActions)
        table.add(
            foundation::Selector(crop.selector),
            [crop](foundation::Object& target, const foundation::Ref<foundation::Object>&) {
                // The table row is captured by value, so each action carries its own ratio after
                // the loop has moved on.
                static_cast<Self&>(target).cropImageToAspect(crop.width, crop.height);
            },
            canEdit);
    for (const auto& resize : resizeActions)
        table.add(
            foundation::Selector(resize.selector),
            [resize](foundation::Object& target, const foundation::Ref<foundation::Object>&) {
                static_cast<Self&>(target).resizeImageToFit(resize.side);
            },
            canEdit);
}

void ImageB64EditionViewController::resetComponents() {
    m_imageView->setImage(std::nullopt);
    auto dropView = m_dropFilesView.get();
    // Accepts any drop that has at least one URL; whether the first file really is an image is
    // found out only when it is imported.
    dropView->setCanImportHandler([](const std::vector<foundation::URL>& urls) { return !urls.empty(); });
    // The drop view keeps this handler, so it holds the editor weakly: a strong reference would
    // let the view keep its own editor alive. Once the editor is gone, an import returns false.
    foundation::Weak<ImageB64EditionViewController> weak = weakSelf<ImageB64EditionViewController>();
    dropView->setImportHandler([weak](const std::vector<foundation::URL>& urls) {
        auto self = weak.lock();
        return self && self->importImage(urls);
    });
}

void ImageB64EditionViewController::reloadComponents() {
    m_progressIndicator->setHidden(true);
    // The label is visible only when there is no image and a stored value was refused for its
    // size. An empty or unreadable value leaves it hidden.
    if (auto label = m_limitTextField.ifConnected()) label->setHidden(m_image || !m_unopenedValue);
    m_imageView->setImage(m_image ? std::optional<graphics::Image>(quillet::nsImage(*m_image))
                                  : std::nullopt);
    // Follows m_image alone, so a value too large to open can be replaced but not deleted from
    // here.
    m_deleteButton->setEnabled(canDeleteImage());
}

void ImageB64EditionViewController::focusComponents() {
    // The loaded check comes first, so that asking for focus does not touch the view or its
    // outlets too early.
    if (!isViewLoaded() || !m_imageView) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_imageView.ifConnected());
}

void ImageB64EditionViewController::setShouldShrinkContent(bool shrink) {
    m_layoutStackView->setOrientation(shrink ? appkit::LayoutOrientation::vertical
                                             : appkit::LayoutOrientation::horizontal);
}

Reading ImageB64EditionViewController::decodedImage(std::string_view stringValue) {
    // The prefix comes off as Quillet's removedPrefix takes it, without copying what may be megabytes.
    auto text = stringValue;
    // Taken off once if present; text without the prefix is read as bare base64. Only the view
    // moves, so the caller's string must outlive this call.
    if (text.starts_with(b64ImagePrefix)) text.remove_prefix(b64ImagePrefix.size());
    // Four characters of base64 hold three bytes, less two at most of padding: a value past the bound is
    // not even decoded.
    if (text.size() / 4 * 3 > maxImageBytes + 2) return tooManyBytes(text.size() / 4 * 3);
    // Strict base64: a line break or any other character outside the alphabet is no image.
    auto bytes = foundation::base64Decoded(text);
    // A default reading means unreadable, with no image and all sizes zero.
    if (!bytes) return {};
    // The length test above allows for padding and is only an estimate: 85,333,336 characters
    // count as 64,000,002 bytes and pass, yet without padding they hold two bytes too many. The
    // reader checks the exact count.
    return readImage(*bytes);
}

// Checks run from cheap to costly: byte count, size from the header, then decoding under a budget.
// The image is set only on the path that ends with no refusal, so callers can rely on the refusal
// alone.
Reading ImageB64EditionViewController::readImage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > maxImageBytes) return tooManyBytes(bytes.size());
    Reading reading;
    reading.bytes = bytes.size();
    // The header tells the size before anything is decoded: a few hundred kilobytes may declare an image
    // of a gigabyte's pixels.
    if (auto size = graphics::imagePixelSize(bytes)) {
        // When the header gives no size, both stay zero, and the checks below use that to mean
        // unknown.
        reading.width = size->first;
        reading.height = size->second;
        // The larger side decides, not the area: 4096 by 4096 passes, while 5000 by 100 is refused
        // although it has far fewer pixels.
        if (std::max(reading.width, reading.height) > maxImagePixelSize) {
            reading.refusal = Refusal::tooManyPixels;
            return reading;
        }
    }
    // The decoders' budget bounds what the header does not say.
    graphics::DecodeOptions options;
    options.maxPixelSize = maxImagePixelSize;
    // 8 x 4096 x 4096, or 134,217,728 bytes.
    options.maxMemoryBytes = decodeMemoryBudget;
    try {
        auto bitmap = graphics::decodeImage(bytes, options);
        // Shrunk to fit the budget: not the image the value holds.
        if (reading.width > 0 && (bitmap.width != reading.width || bitmap.height != reading.height)) {
            reading.refusal = Refusal::tooManyPixels;
            return reading;
        }
        reading.image = std::move(bitmap);
        reading.refusal = Refusal::none;
    } catch (const graphics::ImageError& error) {
        // Past the budget, with a size to say (a progressive JPEG's coefficients): too large; otherwise no
        // image the editor can read.
        const bool sized = reading.width > 0 && reading.height > 0;
        // The too-large message prints width and height, so without a known size the failure is
        // reported as unreadable instead. Exceptions other than ImageError are not caught here.
        reading.refusal = sized && error.code() == graphics::ImageError::Code::tooLarge
                              ? Refusal::tooManyPixels
                              : Refusal::unreadable;
    }
    return reading;
}

Reading ImageB64EditionViewController::readImage(const foundation::URL& url) {
    if (url.isEmpty()) return {};
    // Within the bound a file is read whole, so that its header is there to tell its size.
    std::error_code error;
    // The error-code form does not throw. On failure it returns the largest possible number, so
    // the error must be tested before the size, or a missing file would be refused as too large;
    // instead it goes on to the read below.
    const auto size = std::filesystem::file_size(url.path(), error);
    if (!error && size > maxImageBytes) return tooManyBytes(size);
    try {
        // The byte reader checks the length again, so the bound holds for what was actually read
        // even if the file grew after its size was taken.
        return readImage(graphics::readImageData(url.path()));
    } catch (const graphics::ImageError&) {
        return {};
    }
}

// Sets the state and the label's text but not what is visible; callers follow it with
// reloadComponents(), which shows the image or the label.
void ImageB64EditionViewController::loadStoredValue(std::string_view stringValue) {
    auto reading = decodedImage(stringValue);
    // Empty after any refusal, so a previous image does not survive the load of a value that
    // cannot be opened.
    m_image = std::move(reading.image);
    m_unopenedValue.reset();
    // An unreadable value is not kept, and both members end up empty. For a value set the stored
    // text is still not overwritten, because the base class gives the host nothing until the user
    // edits.
    if (reading.refusal == Refusal::tooManyBytes || reading.refusal == Refusal::tooManyPixels) {
        // The whole text is copied, prefix included, because the argument is only a view and the
        // value must go back exactly as it came.
        m_unopenedValue = std::string(stringValue);
        if (auto label = m_limitTextField.ifConnected())
            label->setStringValue(reading.refusal == Refusal::tooManyBytes
                                      ? localized("ImageB64ValueTooManyBytesText",
                                                  {megabytes(reading.bytes), megabytes(maxImageBytes)})
                                      : localized("ImageB64ValueTooManyPixelsText",
                                                  {reading.width, reading.height, maxImagePixelSize}));
    }
}

void ImageB64EditionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    resetComponents();
    if (!valueSet || valueSet->tagItems.empty()) return;
    // The first tag stands for the whole set in tagItem().
    m_tagItem = valueSet->tagItems.front();
    auto value = valueSet->value.oneValue();
    // When the set has no single value, an empty string is loaded and no image shows. The view
    // points into the local above, which lives until the load has copied what it needs.
    loadStoredValue(value ? std::string_view(*value) : std::string_view());
    reloadComponents();
}

void ImageB64EditionViewController::loadPresetRowValue(
    const ledgerine::PresetEditionTableRowValue* rowValue) {
    resetComponents();
    // Null both for an absent row and for an edition without a custom value; past the check below,
    // the row itself is known to exist.
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    if (!settings) return;
    m_tagItem = rowValue->tagItem;
    loadStoredValue(settings->value);
    reloadComponents();
}

// Also runs after each load and each replaced image, because the base class compares its result
// with the snapshot, so every such step encodes the whole image as JPEG.
std::optional<std::string> ImageB64EditionViewController::editedStringValue() const {
    // An image too large to open is the user's still: it goes back as it came.
    if (!m_image && m_unopenedValue) return *m_unopenedValue;
    // An empty string, not none: with an image loaded, deleting it differs from the snapshot and
    // counts as an edit. If nothing was shown at load, choosing an image and deleting it again
    // gives the empty string once more, and the values in the files are left alone.
    if (!m_image) return std::string();
    auto jpeg = quillet::jpegData(*m_image, 1.0);
    if (!jpeg) return std::string();
    return std::string(b64ImagePrefix) + foundation::base64Encoded(*jpeg);
}

void ImageB64EditionViewController::replaceImage(std::optional<graphics::Bitmap> image) {
    // An equal image, or none replacing none, is no edit and skips the encoding that the
    // comparison below would cost.
    if (image == m_image) return;
    m_image = std::move(image);
    // Must be dropped before the two calls below: the label's visibility and the edited value both
    // depend on it.
    m_unopenedValue.reset();
    reloadComponents();
    userDidEditValue();
}

bool ImageB64EditionViewController::importImage(const std::vector<foundation::URL>& urls) {
    if (urls.empty()) return false;
    return importFile(urls.front(), UnreadableFile::refused);
}

bool ImageB64EditionViewController::importFile(const foundation::URL& url, UnreadableFile unreadable) {
    auto reading = readImage(url);
    // Only a successful read touches the current image; each refusal leaves it, and any unopened
    // value, in place.
    switch (reading.refusal) {
    case Refusal::none:
        replaceImage(std::move(reading.image));
        // True means the file held a usable image, even when it equals the current one and nothing
        // changed.
        return true;
    case Refusal::unreadable:
        if (unreadable == UnreadableFile::alerted) showUnreadableFile(url);
        return false;
    case Refusal::tooManyBytes:
    case Refusal::tooManyPixels:
        showTooLargeFile(url, reading);
        return false;
    }
    return false;
}

void ImageB64EditionViewController::chooseImage(const foundation::Ref<foundation::Object>&) {
    // The panel runs as a sheet, so without a window there is nothing to attach it to and the
    // command does nothing.
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (!window) return;
    auto panel = appkit::OpenPanel::openPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes(graphics::Image::imageTypes());
    foundation::Weak<ImageB64EditionViewController> weak = weakSelf<ImageB64EditionViewController>();
    // The handler runs later. It holds the panel strongly to ask it for the chosen URL, and the
    // editor weakly, since the editor may be gone by the time the panel closes.
    panel->beginSheetModal(window, [weak, panel](appkit::ModalResponse response) {
        auto self = weak.lock();
        auto url = panel->url();
        if (!self || response != appkit::modalResponseOK || !url) return;
        // Unlike a drop, a chosen file that cannot be read is explained with an alert.
        self->importFile(*url, UnreadableFile::alerted);
    });
}

void ImageB64EditionViewController::showUnreadableFile(const foundation::URL& url) {
    // With no window the alert is skipped, but the import has still failed and the image is kept.
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (!window) return;
    auto alert = foundation::make<appkit::Alert>();
    alert->setMessageText(localized("ImageB64ChooseDidFailMessageText"));
    alert->setInformativeText(localized("ImageB64ChooseDidFailInformativeText", {url.lastPathComponent()}));
    alert->addButton(localized("ImageB64ChooseDidFailOKButton"));
    alert->beginSheetModal(window);
}

void ImageB64EditionViewController::showTooLargeFile(const foundation::URL& url,
                                                     const ImageReading& reading) {
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (!window) return;
    auto alert = foundation::make<appkit::Alert>();
    alert->setMessageText(localized("ImageB64ImportTooLargeMessageText"));
    alert->setInformativeText(
        reading.refusal == Refusal::tooManyBytes
            ? localized("ImageB64ImportTooManyBytesInformativeText",
                        {url.lastPathComponent(), megabytes(reading.bytes), megabytes(maxImageBytes)})
            : localized("ImageB64ImportTooManyPixelsInformativeText",
                        {url.lastPathComponent(), reading.width, reading.height, maxImagePixelSize}));
    alert->addButton(localized("ImageB64ChooseDidFailOKButton"));
    alert->beginSheetModal(window);
}

void ImageB64EditionViewController::deleteImage(const foundation::Ref<foundation::Object>&) {
    // With only an unopened value there is no image here, so the command leaves that value
    // untouched.
    if (m_image) replaceImage(std::nullopt);
}

void ImageB64EditionViewController::cropImageToAspect(double width, double height) {
    // Callable from outside the action table, so it cannot count on canEditImage() having been
    // asked.
    if (!m_image) return;
    // The largest rectangle of the ratio inside the image, kept around the image's centre.
    auto crop = graphics::Size{width, height}.fitting(quillet::rect(*m_image)).size;
    // For 16:9, an image of 4000 by 3000 gives a crop of 4000 by 2250, losing 375 rows at the top
    // and at the bottom. Crops add up: the next one starts from this result, not from the loaded
    // image.
    replaceImage(m_image->centredInCanvas(crop));
}

void ImageB64EditionViewController::resizeImageToFit(int side) {
    if (!m_image) return;
    // Keeps the proportions: 4000 by 3000 with a side of 400 becomes 400 by 300. Fitting also
    // scales up, as the crop above relies on, so 200 by 100 becomes 400 by 200.
    auto fitted = quillet::rect(*m_image).size.fitting(graphics::Rect::square(side)).size;
    replaceImage(m_image->scaledToCanvas(fitted));
}

namespace {

class ImageB64Class final : public detail::NamedClass {
public:
    // Must stay equal to the editor's own constant of the same name, which reads and writes the
    // stored values.
    static constexpr std::string_view b64ImagePrefix = "base64:";

    ImageB64Class()
        : NamedClass("ImageB64EditionViewController", "ImageB64EditionView",
                     detail::editorType<ImageB64EditionViewController>()) {}

    ContentValue contentFromTagValue(const ledgerine::TagValueTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromTagValue(rowValue);
        // The wording is chosen from the prefix alone, so showing a row decodes no image. Without
        // a single value the base class's content stands.
        if (auto value = detail::oneValue(rowValue))
            content.item = ContentValue::text(localized(value->starts_with(b64ImagePrefix)
                                                            ? "B64ImageBase64ImageFormat"
                                                            : "B64ImageUnknownImageFormat"));
        return content;
    }
    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override {
        return {FlatPresetEdition::keepCurrentValue, FlatPresetEdition::removeCurrentValue,
                FlatPresetEdition::restoreOriginalValue, FlatPresetEdition::copyOtherTagValue,
                FlatPresetEdition::trimWhitespacesText};
    }
    ContentValue
    contentFromPresetEntry(const ledgerine::PresetEditionTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromPresetEntry(rowValue);
        // Rows without a custom value keep the base class's content.
        if (const auto* settings = detail::customValue(rowValue)) {
            const bool isBlank = !quillet::nonBlank(settings->value);
            content.item = ContentValue::text(
                detail::capitalized(localized(isBlank ? "KeywordStateYes" : "KeywordStateNo")));
            // Back to the default mode, so that one set by the base class does not apply to the
            // replaced text.
            content.mode = ContentValue::Mode();
        }
        return content;
    }
};

} // namespace

const EditorClass& EditorClasses::ImageB64EditionViewController() {
    // One instance shared by all callers, created on first use; it must outlive the editors made
    // from it.
    static const ImageB64Class editorClass;
    return editorClass;
}

} // namespace velloran
