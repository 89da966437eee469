#pragma once

#include <appkit/ViewController.h>

#include <graphics/Image.h>

#include <string>
#include <vector>

namespace appkit {

class CollectionView;

// One piece of a drag image, in the item view's coordinates.
struct DraggingImageComponent {
    static inline const std::string iconKey{"icon"};
    static inline const std::string labelKey{"label"};
    std::string key;
    graphics::Rect frame;
    graphics::Image contents;
};

// The controller of one item of a collection view: its view, the object it shows and whether it is
// selected. Items scrolled out wait in the view's reuse queue and get prepareForReuse() before they
// are handed out again. An item made in code without an interface file gets a plain view.
class CollectionViewItem : public ViewController {
    VL_OBJECT(CollectionViewItem, ViewController)
public:
    static void registerOutlets(OutletTable& table);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    Ref<CollectionView> collectionView() const { return m_collectionView.lock(); }
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    Ref<TextField> textField() const { return m_textField.lock(); }
    void setTextField(const Ref<TextField>& field) { m_textField = field; }
    Ref<ImageView> imageView() const { return m_imageView.lock(); }
    void setImageView(const Ref<ImageView>& view) { m_imageView = view; }

    virtual void prepareForReuse() {}
    // A double click on the item, after the click has selected it. The base does nothing.
    virtual void doubleClicked(const Event& event) {}
    // The pieces of the picture that a drag of the item shows; by default its image view's picture and
    // its text field's text.
    virtual std::vector<DraggingImageComponent> draggingImageComponents();

    class CollectionKey {
        friend class CollectionView;

        // One piece of a drag image, in the item view's coordinates.
        struct DraggingImageComponent {
            static inline const std::string iconKey{"icon"};
            static inline const std::string labelKey{"label"};
            std::string key;
            graphics::Rect frame;
            graphics::Image contents;
        };
        CollectionKey() = default;
    };
    void setCollectionView(CollectionKey, const Ref<CollectionView>& view) { m_collectionView = view; }

protected:
    CollectionViewItem() = default;
    explicit CollectionViewItem(std::string nibName) : ViewController(std::move(nibName)) {}
    void loadView() override;

private:
    bool m_selected{false};
    Weak<CollectionView> m_collectionView;
    std::string m_identifier;
    Weak<TextField> m_textField;
    Weak<ImageView> m_imageView;
};

} // namespace appkit
