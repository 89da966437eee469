/*
 * Declares a container view that manages one content view on top of the ordinary subview handling.
 * The box holds that view both as a subview and through its own reference, and setContentView
 * changes the two together. The content frame follows from the bounds and the margins alone;
 * title, type and corner radius do not enter into it.
 */
#pragma once

#include <appkit/View.h>

#include <graphics/Color.h>

#include <optional>
#include <string>

namespace appkit {

// The values have gaps at 1 and 3, so a range check does not prove that an integer is a valid
// type.
enum class BoxType : int { primary = 0, separator = 2, custom = 4 };
enum class TitlePosition : int {
    noTitle = 0,
    aboveTop = 1,
    atTop = 2,
    belowTop = 3,
    aboveBottom = 4,
    atBottom = 5,
    belowBottom = 6
};

// A titled or plain container; its content view fills it inside the content margins.
class Box : public View {
    VL_OBJECT(Box, View)
public:
    static void registerProperties(PropertyTable& table);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    BoxType boxType() const { return m_type; }
    void setBoxType(BoxType type) { m_type = type; }
    TitlePosition titlePosition() const { return m_titlePosition; }
    void setTitlePosition(TitlePosition position) { m_titlePosition = position; }
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool flag) { m_transparent = flag; }
    const std::optional<graphics::Color>& fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<graphics::Color> color) { m_fillColor = std::move(color); }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    graphics::Size contentViewMargins() const { return m_margins; }
    void setContentViewMargins(graphics::Size margins);
    Ref<View> contentView() const { return m_contentView; }
    void setContentView(const Ref<View>& view);

protected:
    Box() = default;
    void frameDidChange(graphics::Size oldSize) override;

private:
    void placeContent();

    std::string m_title;
    BoxType m_type{BoxType::primary};
    TitlePosition m_titlePosition{TitlePosition::atTop};
    bool m_transparent{false};
    std::optional<graphics::Color> m_fillColor;
    double m_cornerRadius{0};
    // Taken off each side: with 5 and 5, a 100 by 60 box gives its content 90 by 50.
    graphics::Size m_margins{5, 5};
    // Null until a content view is set.
    Ref<View> m_contentView;
};

} // namespace appkit
