#pragma once

#include <appkit/TableCellView.h>

#include <any>
#include <string>

namespace velloran {

// Base of the list cells: one horizontal stack for the content, and an object value whose every
// change runs stopObservations(), then startObservations() when the value is not nil, then
// reloadComponentValue(). Subclasses add their views to the stack after calling the base's
// addComponentsToView(), and observe their object value between start and stop.
//
// Interface validation answers false for every item unless a subclass answers its own actions.
class FileItemTableCellView : public appkit::TableCellView {
    VL_OBJECT(FileItemTableCellView, appkit::TableCellView)
public:
    static std::string columnIdentifier() { return "FileItemTableColumn"; }
    static std::string defaultIdentifier() { return "FileItemTableCellView"; }
    static double height(const std::any& objectValue);
    // The columnIdentifier() and defaultIdentifier() of the object's own class.
    virtual std::string classColumnIdentifier() const { return columnIdentifier(); }
    virtual std::string classDefaultIdentifier() const { return defaultIdentifier(); }

    // No value, or a null object.
    static bool isNil(const std::any& value);
    // The object value as a T, whether held as one or as an object of that class; null otherwise.
    template <class T> static foundation::Ref<T> objectValueAs(const std::any& value) {
        if (auto* typed = std::any_cast<foundation::Ref<T>>(&value)) return *typed;
        if (auto* object = std::any_cast<foundation::Ref<foundation::Object>>(&value))
            return foundation::dynamicCast<T>(*object);
        return nullptr;
    }

    virtual void tableCellViewSetup();
    virtual const foundation::Ref<appkit::StackView>& stackView();
    virtual void addComponentsToView();
    virtual void objectValueDidChange();
    virtual void reloadComponentValue() {}
    virtual void startObservations() {}
    virtual void stopObservations() {}

    void setObjectValue(std::any value) override;
    void prepareForReuse() override;
    void awakeFromNib() override;

protected:
    FileItemTableCellView() = default;
    explicit FileItemTableCellView(const graphics::Rect& frame) : TableCellView(frame) {}
    void didInit() override;
    // The button of the image, button and more cells, before each sets its own action and image.
    foundation::Ref<appkit::Button> makeSelectionButton();

private:
    foundation::Ref<appkit::StackView> m_stackView;
};

} // namespace velloran
