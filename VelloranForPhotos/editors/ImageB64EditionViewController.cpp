#include <VelloranForPhotos/editors/ImageB64EditionViewController.h>

#include <VelloranForPhotos/editors/DropFilesView.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>

#include <quillet/StringHelpers.h>
#include <quillet/ui/ImageHelpers.h>

#include <appkit/Alert.h>
#include <appkit/Button.h>
#include <appkit/ImageView.h>
#include <appkit/OutletTable.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SavePanel.h>
#include <appkit/StackView.h>
#include <appkit/Window.h>

#include <graphics/Image.h>

namespace velloran {

namespace {

// The crop ratios (width:height) and the square sizes, each an action of its own.
struct CropAction {
    const char* selector;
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
}

void ImageB64EditionViewController::registerActions(foundation::ActionTable& table) {
    using Self = ImageB64EditionViewController;
    table.add("chooseImage:", &Self::chooseImage, &Self::canChooseImage);
    table.add("deleteImage:", &Self::deleteImage, &Self::canDeleteImage);
    auto canEdit = [](const foundation::Object& target, const foundation::Ref<foundation::Object>&) {
        return static_cast<const Self&>(target).canEditImage();
    };
    for (const auto& crop : cropActions)
        table.add(
            foundation::Selector(crop.selector),
            [crop](foundation::Object& target, const foundation::Ref<foundation::Object>&) {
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
    dropView->setCanImportHandler([](const std::vector<foundation::URL>& urls) { return !urls.empty(); });
    foundation::Weak<ImageB64EditionViewController> weak = weakSelf<ImageB64EditionViewController>();
    dropView->setImportHandler([weak](const std::vector<foundation::URL>& urls) {
        auto self = weak.lock();
        return self && self->importImage(urls);
    });
}

void ImageB64EditionViewController::reloadComponents() {
    m_progressIndicator->setHidden(true);
    m_imageView->setImage(m_image ? std::optional<graphics::Image>(quillet::nsImage(*m_image))
                                  : std::nullopt);
    m_deleteButton->setEnabled(canDeleteImage());
}

void ImageB64EditionViewController::focusComponents() {
    if (!isViewLoaded() || !m_imageView) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_imageView.ifConnected());
}

void ImageB64EditionViewController::setShouldShrinkContent(bool shrink) {
    m_layoutStackView->setOrientation(shrink ? appkit::LayoutOrientation::vertical
                                             : appkit::LayoutOrientation::horizontal);
}

std::optional<graphics::Bitmap> ImageB64EditionViewController::decodedImage(std::string_view stringValue) {
    // Strict base64: a line break or any other character outside the alphabet is no image.
    auto bytes = foundation::base64Decoded(quillet::removedPrefix(stringValue, b64ImagePrefix));
    if (!bytes) return std::nullopt;
    return quillet::image(*bytes);
}

void ImageB64EditionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    resetComponents();
    if (!valueSet || valueSet->tagItems.empty()) return;
    m_tagItem = valueSet->tagItems.front();
    auto value = valueSet->value.oneValue();
    m_image = value ? decodedImage(*value) : std::nullopt;
    reloadComponents();
}

void ImageB64EditionViewController::loadPresetRowValue(
    const ledgerine::PresetEditionTableRowValue* rowValue) {
    resetComponents();
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    if (!settings) return;
    m_tagItem = rowValue->tagItem;
    m_image = decodedImage(settings->value);
    reloadComponents();
}

std::optional<std::string> ImageB64EditionViewController::editedStringValue() const {
    if (!m_image) return std::string();
    auto jpeg = quillet::jpegData(*m_image, 1.0);
    if (!jpeg) return std::string();
    return std::string(b64ImagePrefix) + foundation::base64Encoded(*jpeg);
}

void ImageB64EditionViewController::replaceImage(std::optional<graphics::Bitmap> image) {
    if (image == m_image) return;
    m_image = std::move(image);
    reloadComponents();
    userDidEditValue();
}

bool ImageB64EditionViewController::importImage(const std::vector<foundation::URL>& urls) {
    if (urls.empty()) return false;
    auto image = quillet::image(urls.front());
    if (!image) return false;
    replaceImage(std::move(image));
    return true;
}

void ImageB64EditionViewController::chooseImage(const foundation::Ref<foundation::Object>&) {
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (!window) return;
    auto panel = appkit::OpenPanel::openPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes(graphics::Image::imageTypes());
    foundation::Weak<ImageB64EditionViewController> weak = weakSelf<ImageB64EditionViewController>();
    panel->beginSheetModal(window, [weak, panel](appkit::ModalResponse response) {
        auto self = weak.lock();
        auto url = panel->url();
        if (!self || response != appkit::modalResponseOK || !url) return;
        if (auto image = quillet::image(*url))
            self->replaceImage(std::move(image));
        else
            self->showUnreadableFile(*url);
    });
}

void ImageB64EditionViewController::showUnreadableFile(const foundation::URL& url) {
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (!window) return;
    auto alert = foundation::make<appkit::Alert>();
    alert->setMessageText(localized("ImageB64ChooseDidFailMessageText"));
    alert->setInformativeText(localized("ImageB64ChooseDidFailInformativeText", {url.lastPathComponent()}));
    alert->addButton(localized("ImageB64ChooseDidFailOKButton"));
    alert->beginSheetModal(window);
}

void ImageB64EditionViewController::deleteImage(const foundation::Ref<foundation::Object>&) {
    if (m_image) replaceImage(std::nullopt);
}

void ImageB64EditionViewController::cropImageToAspect(double width, double height) {
    if (!m_image) return;
    // The largest rectangle of the ratio inside the image, kept around the image's centre.
    auto crop = graphics::Size{width, height}.fitting(quillet::rect(*m_image)).size;
    replaceImage(m_image->centredInCanvas(crop));
}

void ImageB64EditionViewController::resizeImageToFit(int side) {
    if (!m_image) return;
    auto fitted = quillet::rect(*m_image).size.fitting(graphics::Rect::square(side)).size;
    replaceImage(m_image->scaledToCanvas(fitted));
}

} // namespace velloran
