#pragma once

#include <appkit/Control.h>

#include <graphics/Image.h>

#include <optional>
#include <string>
#include <vector>

namespace appkit {

enum class SegmentSwitchTracking : int {
    selectOne = 0,
    selectAny = 1,
    momentary = 2,
    momentaryAccelerator = 3
};
enum class SegmentStyle : int {
    automatic = 0,
    rounded = 1,
    roundRect = 3,
    texturedSquare = 4,
    smallSquare = 6,
    separated = 8,
    texturedRounded = 2,
    capsule = 5
};

// Segments with labels, images, tags and their own enabled state. A click on an enabled segment
// selects it (select-one) or toggles it (select-any) and sends the action.
class SegmentedControl : public Control {
    VL_OBJECT(SegmentedControl, Control)
public:
    static void registerProperties(PropertyTable& table);

    long segmentCount() const { return static_cast<long>(m_segments.size()); }
    void setSegmentCount(long count);
    std::string labelForSegment(long segment) const;
    void setLabel(std::string label, long segment);
    std::optional<graphics::Image> imageForSegment(long segment) const;
    void setImage(std::optional<graphics::Image> image, long segment);
    long tagForSegment(long segment) const;
    void setTag(long tag, long segment);
    using Control::setTag;
    bool isEnabledForSegment(long segment) const;
    void setEnabled(bool enabled, long segment);
    using Control::setEnabled;
    std::string toolTipForSegment(long segment) const;
    void setToolTip(std::string tip, long segment);
    double widthForSegment(long segment) const;
    void setWidth(double width, long segment);
    bool isSelectedForSegment(long segment) const;
    void setSelected(bool selected, long segment);
    // Where the segment is drawn, in the control's coordinates. Segments without a width share the room
    // the others leave: each takes what its label or image needs, and what is left over in equal parts;
    // when the room is short, each gives up its share of it.
    graphics::Rect rectForSegment(long segment) const;
    // The segment under a point of the control's coordinates; -1 for none.
    long segmentAt(graphics::Point point) const;

    // -1: none.
    long selectedSegment() const;
    void setSelectedSegment(long segment);
    // The selected segment's tag; -1 with none selected.
    long selectedTag() const;
    bool selectSegmentWithTag(long tag);
    SegmentSwitchTracking trackingMode() const { return m_tracking; }
    void setTrackingMode(SegmentSwitchTracking mode) { m_tracking = mode; }
    SegmentStyle segmentStyle() const { return m_style; }
    void setSegmentStyle(SegmentStyle style) { m_style = style; }

    // The user's click on a segment; false when the control or the segment is disabled.
    bool clickSegment(long segment);
    // A click on the control: on the segment under the mouse.
    void mouseDown(const Event& event) override;

    std::any objectValue() const override { return static_cast<std::int64_t>(selectedSegment()); }
    void setObjectValue(std::any value) override;
    // The segments side by side in one bezel, each where rectForSegment puts it.
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    SegmentedControl() = default;
    explicit SegmentedControl(const graphics::Rect& frame) : Control(frame) {}

private:
    struct Segment {
        std::string label;
        std::optional<graphics::Image> image;
        long tag{0};
        bool enabled{true};
        bool selected{false};
        std::string toolTip;
        double width{0};
    };
    bool valid(long segment) const { return segment >= 0 && segment < segmentCount(); }
    template <class T, class U> void change(long segment, T Segment::*field, U&& value);
    // The width the segment's label or image needs, with its margins.
    double contentWidth(const Segment& segment) const;

    std::vector<Segment> m_segments;
    SegmentSwitchTracking m_tracking{SegmentSwitchTracking::selectOne};
    SegmentStyle m_style{SegmentStyle::automatic};
};

} // namespace appkit
