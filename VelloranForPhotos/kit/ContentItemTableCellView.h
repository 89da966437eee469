#pragma once

#include <appkit/TableCellView.h>

#include <any>
#include <string>

namespace velloran {

// Base of the content table cells: sets the reuse identifier and turns every change of the object
// value into one reloadComponents() call.
class ContentItemTableCellView : public appkit::TableCellView {
    VL_OBJECT(ContentItemTableCellView, appkit::TableCellView)
public:
    static std::string defaultIdentifier() { return "ContentItemTableCellView"; }
    // The defaultIdentifier() of the object's own class.
    virtual std::string classDefaultIdentifier() const { return defaultIdentifier(); }

    virtual void contentItemTableCellViewSetup();
    virtual void addComponentsToView() {}
    virtual void reloadComponents() {}

    void setObjectValue(std::any value) override;
    void prepareForReuse() override;
    void awakeFromNib() override;

protected:
    ContentItemTableCellView() = default;
    explicit ContentItemTableCellView(const graphics::Rect& frame) : TableCellView(frame) {}
    void didInit() override;
};

} // namespace velloran
