#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <graphics/Bitmap.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

#include <foundation/URL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velloran {

class DropFilesView;

// The editor of images held as text ("base64:" and the base64 of the image's bytes): it shows the
// image, takes another dropped on it or chosen in an open panel, removes it, crops it to one of eight
// ratios around its centre or scales it to fit a square of 100 to 1000 pixels, and hands back a JPEG.
// The image is the editor's whole state; the controls follow it.
//
// A file that holds no readable image changes nothing: a drop of one is refused, and one chosen in the
// open panel keeps the current image and says why.
//
// The editor holds the image, the picture it shows and, when saving, its JPEG, all on the main thread, so
// it opens images of a bounded size only. A stored value past the bounds is never decoded: the editor says
// so in place of the image and gives the value back untouched unless the user replaces it. A file past
// them, dropped or chosen, is refused with an alert that says why.
class ImageB64EditionViewController : public GenericEditionViewController {
    VL_OBJECT(ImageB64EditionViewController, GenericEditionViewController)
public:
    static constexpr std::string_view b64ImagePrefix = "base64:";
    // The bounds: the image's larger side, and the bytes it is stored in, about as many as the largest
    // image's pixels take uncompressed (an image stored in more holds more than its pixels).
    static constexpr int maxImagePixelSize = 4096;
    static constexpr std::size_t maxImageBytes = 64'000'000;

    // What reading an image gave: the image, or why there is none, with the size that was too large.
    struct ImageReading {
        enum class Refusal { none, unreadable, tooManyBytes, tooManyPixels };
        std::optional<graphics::Bitmap> image;
        Refusal refusal{Refusal::unreadable};
        std::uint64_t bytes{0};
        int width{0};
        int height{0};
    };

    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<DropFilesView>& dropFilesView() const { return m_dropFilesView.ifConnected(); }
    const foundation::Ref<appkit::StackView>& layoutStackView() const {
        return m_layoutStackView.ifConnected();
    }
    const foundation::Ref<appkit::ImageView>& imageView() const { return m_imageView.ifConnected(); }
    const foundation::Ref<appkit::Button>& chooseButton() const { return m_chooseButton.ifConnected(); }
    const foundation::Ref<appkit::Button>& deleteButton() const { return m_deleteButton.ifConnected(); }
    const foundation::Ref<appkit::ProgressIndicator>& progressIndicator() const {
        return m_progressIndicator.ifConnected();
    }
    const tagwright::TagItem* tagItem() const { return m_tagItem; }
    const std::optional<graphics::Bitmap>& image() const { return m_image; }
    // Shown in place of an image too large to open; hidden otherwise.
    const foundation::Ref<appkit::TextField>& limitTextField() const {
        return m_limitTextField.ifConnected();
    }

    void reloadComponents() override;
    void resetComponents() override;
    void focusComponents() override;
    void setShouldShrinkContent(bool shrink) override;

    // The image a stored value holds, the prefix being optional, or why it has none.
    static ImageReading decodedImage(std::string_view stringValue);
    // The image in the bytes or the file, within the bounds above.
    static ImageReading readImage(std::span<const std::uint8_t> bytes);
    static ImageReading readImage(const foundation::URL& url);

    // The drop's import: the first file only; false, and the image kept, when it holds no image or one too
    // large to open (which an alert says).
    bool importImage(const std::vector<foundation::URL>& urls);
    void cropImageToAspect(double width, double height);
    void resizeImageToFit(int side);

    bool canChooseImage() const { return true; }
    bool canEditImage() const { return m_image.has_value(); }
    bool canDeleteImage() const { return canEditImage(); }
    void chooseImage(const foundation::Ref<foundation::Object>& sender);
    void deleteImage(const foundation::Ref<foundation::Object>& sender);

protected:
    explicit ImageB64EditionViewController(const EditorClass& editorClass);
    static void registerActions(foundation::ActionTable& table);
    void loadTagValueSet(const ledgerine::ValueSet* valueSet) override;
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) override;
    std::optional<std::string> editedStringValue() const override;

private:
    // The user's edit: the new image when it differs from the current one.
    void replaceImage(std::optional<graphics::Bitmap> image);
    // The stored value's image, or the reason it has none shown in its place.
    void loadStoredValue(std::string_view stringValue);
    // Whether a file that holds no image is refused with an alert (as the open panel's choice is) or
    // without (as a drop is). One too large to open always has its alert.
    enum class UnreadableFile { refused, alerted };
    // A dropped or chosen file: its image replaces the current one; false when it has none.
    bool importFile(const foundation::URL& url, UnreadableFile unreadable);
    void showUnreadableFile(const foundation::URL& url);
    void showTooLargeFile(const foundation::URL& url, const ImageReading& reading);

    appkit::Outlet<DropFilesView> m_dropFilesView;
    appkit::Outlet<appkit::StackView> m_layoutStackView;
    appkit::Outlet<appkit::ImageView> m_imageView;
    appkit::Outlet<appkit::Button> m_chooseButton;
    appkit::Outlet<appkit::Button> m_deleteButton;
    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    appkit::Outlet<appkit::TextField> m_limitTextField;
    const tagwright::TagItem* m_tagItem{nullptr};
    std::optional<graphics::Bitmap> m_image;
    // The stored value of an image too large to open, given back as it was until the user replaces it.
    std::optional<std::string> m_unopenedValue;
};

} // namespace velloran
