#pragma once

#include <VelloranForPhotos/kit/FileTextTableCellView.h>

#include <quillet/ui/AppKitHelpers.h>

#include <appkit/Button.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

#include <graphics/Color.h>
#include <graphics/Image.h>

#include <any>
#include <optional>

namespace velloran {

// The one cell of a single picker's table: a mark (a check-mark circle on the picked element, an empty
// circle on the others) before the element's name. The mark only shows; clicking it does nothing.
//
// The template names no class of its own: the cells that derive from it do, for the interface files.
template <class Traits> class PickerNameTableCellView : public FileTextTableCellView {
public:
    using Element = typename Traits::Element;

    std::optional<Element> element() const {
        auto value = objectValue();
        if (auto* element = std::any_cast<Element>(&value)) return *element;
        return std::nullopt;
    }

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected) {
        m_isSelected = selected;
        reloadComponentValue();
    }

    const foundation::Ref<appkit::Button>& trailingButton() {
        if (!m_trailingButton) {
            m_trailingButton = foundation::make<appkit::Button>(bounds());
            m_trailingButton->setContentTintColor(graphics::Color::controlAccentColor());
            m_trailingButton->setTarget(selfRef());
            m_trailingButton->setBordered(false);
            m_trailingButton->setTitle({});
            m_trailingButton->setImagePosition(appkit::ImagePosition::imageOnly);
        }
        return m_trailingButton;
    }

    void addComponentsToView() override {
        FileTextTableCellView::addComponentsToView();
        stackView()->insertArrangedSubview(trailingButton(), 0);
        quillet::disableInteraction(*trailingButton());
    }

    void reloadComponentValue() override {
        FileTextTableCellView::reloadComponentValue();
        textTextField()->setStringValue({});
        trailingButton()->setImage(std::nullopt);
        if (auto shown = element()) {
            textTextField()->setStringValue(Traits::title(*shown));
            trailingButton()->setImage(m_isSelected ? checkedImage() : uncheckedImage());
        }
    }

protected:
    PickerNameTableCellView() = default;
    explicit PickerNameTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}

private:
    static const std::optional<graphics::Image>& checkedImage() {
        static const auto image =
            quillet::systemSymbolImage("checkmark.circle", 15, graphics::FontWeight::bold);
        return image;
    }
    static const std::optional<graphics::Image>& uncheckedImage() {
        static const auto image = quillet::systemSymbolImage("circle", 15, graphics::FontWeight::bold);
        return image;
    }

    bool m_isSelected{false};
    foundation::Ref<appkit::Button> m_trailingButton;
};

} // namespace velloran
