#pragma once

#include <appkit/TableRowView.h>

#include <string>

namespace velloran {

// The row of the content tables: every value row is a rounded card with a soft shadow, a section
// header row draws nothing, and only cells show (disclosure buttons and other decorations stay hidden).
class ContentTableRowView : public appkit::TableRowView {
    VL_OBJECT(ContentTableRowView, appkit::TableRowView)
public:
    static std::string defaultIdentifier() { return "ContentItemTableRowView"; }

    bool isHeader() const { return m_isHeader; }
    void setHeader(bool isHeader);

    appkit::BackgroundStyle interiorBackgroundStyle() const override {
        return appkit::BackgroundStyle::raised;
    }
    bool isSelectable() const override { return true; }
    void addSubview(const foundation::Ref<appkit::View>& view) override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    ContentTableRowView() = default;
    explicit ContentTableRowView(const graphics::Rect& frame) : TableRowView(frame) {}
    void didInit() override;

private:
    bool m_isHeader{false};
};

} // namespace velloran
