#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <graphics/Bitmap.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

#include <foundation/URL.h>

#include <optional>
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
class ImageB64EditionViewController : public GenericEditionViewController {
    VL_OBJECT(ImageB64EditionViewController, GenericEditionViewController)
public:
    static constexpr std::string_view b64ImagePrefix = "base64:";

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

    void reloadComponents() override;
    void resetComponents() override;
    void focusComponents() override;
    void setShouldShrinkContent(bool shrink) override;

    // The image a stored value holds, the prefix being optional; none for anything else.
    static std::optional<graphics::Bitmap> decodedImage(std::string_view stringValue);

    // The drop's import: the first file only; false, and the image kept, when it holds no image.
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
    void showUnreadableFile(const foundation::URL& url);

    appkit::Outlet<DropFilesView> m_dropFilesView;
    appkit::Outlet<appkit::StackView> m_layoutStackView;
    appkit::Outlet<appkit::ImageView> m_imageView;
    appkit::Outlet<appkit::Button> m_chooseButton;
    appkit::Outlet<appkit::Button> m_deleteButton;
    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    const tagwright::TagItem* m_tagItem{nullptr};
    std::optional<graphics::Bitmap> m_image;
};

} // namespace velloran
