/*
 * Holds a row of segments in one vector, lays them out, draws them and turns clicks into selection
 * changes and actions. A mouse press goes from mouseDown through segmentAt, which asks
 * rectForSegment for the cells, to clickSegment, which changes the selection by the tracking mode
 * and then sends the action. Drawing takes its cells from the same rectForSegment, so what is seen
 * and what is clicked agree. Segments are named by index, and the per-segment setters ignore an
 * index out of range.
 */
#include <appkit/SegmentedControl.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>

#include <graphics/AttributedString.h>
#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace appkit {

void SegmentedControl::registerProperties(PropertyTable& table) {
    table.add("trackingMode", &SegmentedControl::setTrackingMode);
    table.add("segmentStyle", &SegmentedControl::setSegmentStyle);
    table.add("selectedSegment", &SegmentedControl::setSelectedSegment);
    // [{"label": "A", "tag": 1, "enabled": true, "imageName": "tag", "toolTip": "…", "width": 40}, …]
    table.add("segments", ValueKind::any,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto& control = static_cast<SegmentedControl&>(object);
                  if (!value.is_array()) context.fail("segments must be a list");
                  // The count comes first, because the setters below do nothing for a segment that
                  // does not exist yet.
                  control.setSegmentCount(static_cast<long>(value.size()));
                  for (long i = 0; i < static_cast<long>(value.size()); ++i) {
                      auto& segment = value[static_cast<std::size_t>(i)];
                      if (!segment.is_object()) context.fail("each segment is an object");
                      // Keys left out keep the segment's present values, which are the defaults
                      // for a segment just added. Under select-one tracking, the last segment
                      // marked as selected wins, as each setSelected(true) clears the others.
                      for (auto& [key, v] : segment.items()) {
                          if (key == "label")
                              control.setLabel(interfaceValue<std::string>(v), i);
                          else if (key == "tag")
                              control.setTag(interfaceValue<long>(v), i);
                          else if (key == "enabled")
                              control.setEnabled(interfaceValue<bool>(v), i);
                          else if (key == "toolTip")
                              control.setToolTip(interfaceValue<std::string>(v), i);
                          else if (key == "width")
                              control.setWidth(interfaceValue<double>(v), i);
                          else if (key == "selected")
                              control.setSelected(interfaceValue<bool>(v), i);
                          else if (key == "imageName") {
                              auto image = graphics::Image::systemSymbol(interfaceValue<std::string>(v));
                              if (!image) context.fail("no system symbol named " + v.dump());
                              control.setImage(image, i);
                          } else
                              context.fail("a segment has no key \"" + key + "\"");
                      }
                  }
              });
}

// Shrinking drops segments from the end together with their selection; growing adds enabled,
// unselected ones with no label. Those that remain keep their contents, and a negative count is
// taken as zero.
void SegmentedControl::setSegmentCount(long count) {
    const auto size = static_cast<std::size_t>(count < 0 ? 0 : count);
    if (size == m_segments.size()) return;
    m_segments.resize(size);
    setNeedsDisplay();
}

// Every change a person could see draws the control again.
template <class T, class U> void SegmentedControl::change(long segment, T Segment::*field, U&& value) {
    if (!valid(segment)) return;
    auto& stored = m_segments[static_cast<std::size_t>(segment)].*field;
    // An equal value returns early, so setting the same label or image again costs no redraw.
    if (stored == value) return;
    stored = std::forward<U>(value);
    setNeedsDisplay();
}

// For an index out of range the getters give a neutral answer instead of failing: empty text, no
// image, tag 0, width 0, not enabled and not selected.
std::string SegmentedControl::labelForSegment(long segment) const {
    return valid(segment) ? m_segments[static_cast<std::size_t>(segment)].label : std::string();
}

void SegmentedControl::setLabel(std::string label, long segment) {
    change(segment, &Segment::label, std::move(label));
}

std::optional<graphics::Image> SegmentedControl::imageForSegment(long segment) const {
    return valid(segment) ? m_segments[static_cast<std::size_t>(segment)].image : std::nullopt;
}

void SegmentedControl::setImage(std::optional<graphics::Image> image, long segment) {
    change(segment, &Segment::image, std::move(image));
}

long SegmentedControl::tagForSegment(long segment) const {
    return valid(segment) ? m_segments[static_cast<std::size_t>(segment)].tag : 0;
}

void SegmentedControl::setTag(long tag, long segment) {
    // The tag is not drawn, so it is stored directly, without the redraw that change would ask
    // for.
    if (valid(segment)) m_segments[static_cast<std::size_t>(segment)].tag = tag;
}

bool SegmentedControl::isEnabledForSegment(long segment) const {
    return valid(segment) && m_segments[static_cast<std::size_t>(segment)].enabled;
}

void SegmentedControl::setEnabled(bool enabled, long segment) {
    change(segment, &Segment::enabled, enabled);
}

std::string SegmentedControl::toolTipForSegment(long segment) const {
    return valid(segment) ? m_segments[static_cast<std::size_t>(segment)].toolTip : std::string();
}

void SegmentedControl::setToolTip(std::string tip, long segment) {
    if (valid(segment)) m_segments[static_cast<std::size_t>(segment)].toolTip = std::move(tip);
}

double SegmentedControl::widthForSegment(long segment) const {
    return valid(segment) ? m_segments[static_cast<std::size_t>(segment)].width : 0;
}

// A width of zero or less means that rectForSegment sizes the segment by its content.
void SegmentedControl::setWidth(double width, long segment) {
    change(segment, &Segment::width, width);
}

bool SegmentedControl::isSelectedForSegment(long segment) const {
    return valid(segment) && m_segments[static_cast<std::size_t>(segment)].selected;
}

void SegmentedControl::setSelected(bool selected, long segment) {
    if (!valid(segment)) return;
    // Select-one allows one selected segment at most, so the others are cleared before this one is
    // set. Deselecting touches the given segment alone, and can leave none selected.
    if (selected && m_tracking == SegmentSwitchTracking::selectOne) {
        for (auto& s : m_segments)
            s.selected = false;
    }
    m_segments[static_cast<std::size_t>(segment)].selected = selected;
    setNeedsDisplay();
}

// Several segments can be selected under select-any; the lowest index is the answer, so with 1 and
// 3 selected it is 1.
long SegmentedControl::selectedSegment() const {
    for (long i = 0; i < segmentCount(); ++i) {
        if (m_segments[static_cast<std::size_t>(i)].selected) return i;
    }
    return -1;
}

void SegmentedControl::setSelectedSegment(long segment) {
    // An index such as -1 is the way to clear the whole selection, in every tracking mode. A valid
    // one goes through setSelected, so the others are cleared under select-one only.
    if (!valid(segment)) {
        for (auto& s : m_segments)
            s.selected = false;
        setNeedsDisplay();
        return;
    }
    setSelected(true, segment);
}

long SegmentedControl::selectedTag() const {
    auto segment = selectedSegment();
    return segment < 0 ? -1 : tagForSegment(segment);
}

// The first segment with the tag is selected, and no action is sent. Segments start with tag 0, so
// looking for 0 can find one that was never given a tag. Without a match the selection stays as it
// was.
bool SegmentedControl::selectSegmentWithTag(long tag) {
    for (long i = 0; i < segmentCount(); ++i) {
        if (tagForSegment(i) == tag) {
            setSelectedSegment(i);
            return true;
        }
    }
    return false;
}

bool SegmentedControl::clickSegment(long segment) {
    // isEnabledForSegment is also false for an index out of range, so the code below can index
    // m_segments with it.
    if (!isEnabled() || !isEnabledForSegment(segment)) return false;
    switch (m_tracking) {
    case SegmentSwitchTracking::selectOne:
        setSelectedSegment(segment);
        break;
    case SegmentSwitchTracking::selectAny:
        setSelected(!isSelectedForSegment(segment), segment);
        break;
    case SegmentSwitchTracking::momentary:
    case SegmentSwitchTracking::momentaryAccelerator:
        // The segment is selected while the action is sent, then released.
        setSelectedSegment(segment);
        break;
    }
    // The selection changes before the action is sent, so a target that asks the control sees the
    // state after the click.
    sendActionForClick();
    if (m_tracking == SegmentSwitchTracking::momentary ||
        m_tracking == SegmentSwitchTracking::momentaryAccelerator)
        m_segments[static_cast<std::size_t>(segment)].selected = false;
    return true;
}

void SegmentedControl::setObjectValue(std::any value) {
    Control::setObjectValue(value);
    // The base class turns the value into a number, and the cast cuts off its fraction: 2.7
    // selects segment 2. A number that fits no segment clears the selection.
    setSelectedSegment(static_cast<long>(Control::doubleValue()));
}

namespace {

// Room on each side of a segment's label or image, as the label is drawn inset by four points.
constexpr double segmentMargin = 6;

} // namespace

double SegmentedControl::contentWidth(const Segment& segment) const {
    // An image takes the place of the label, here as in draw, so the label is not measured. An
    // image 16 points wide needs 16 + 2 * 6 = 28.
    if (segment.image) return segment.image->size().width + 2 * segmentMargin;
    graphics::TextAttributes attributes;
    attributes.font = font();
    return graphics::AttributedString(segment.label, attributes).size().width + 2 * segmentMargin;
}

graphics::Rect SegmentedControl::rectForSegment(long segment) const {
    auto b = bounds().insetBy(1, 2);
    if (!valid(segment)) return {};
    double fixed = 0;
    double wanted = 0;
    long flexible = 0;
    std::vector<double> content(m_segments.size(), 0);
    // The first pass adds up the fixed widths and what the other segments would like to have; the
    // positions can only be worked out once both sums are known.
    for (std::size_t index = 0; index < m_segments.size(); ++index) {
        const auto& each = m_segments[index];
        if (each.width > 0) {
            fixed += each.width;
            continue;
        }
        content[index] = contentWidth(each);
        wanted += content[index];
        ++flexible;
    }
    const double room = std::max(0.0, b.width() - fixed);
    // At most one of spare and scale has an effect. Take 200 points, one segment fixed at 40 and
    // two that want 30 and 50: room is 160, wanted 80 and spare 40, so they get 70 and 90. With
    // 100 points in all, room is 60 and scale 0.75, so they get 22.5 and 37.5.
    const double spare = flexible && room > wanted ? (room - wanted) / static_cast<double>(flexible) : 0;
    const double scale = wanted > room && wanted > 0 ? room / wanted : 1;
    double x = b.x();
    // The loop needs no end condition, because the index was checked above and is reached before
    // the vector ends.
    for (long index = 0;; ++index) {
        const auto& each = m_segments[static_cast<std::size_t>(index)];
        const double width =
            each.width > 0 ? each.width : content[static_cast<std::size_t>(index)] * scale + spare;
        if (index == segment) return {x, b.y(), width, b.height()};
        x += width;
    }
}

long SegmentedControl::segmentAt(graphics::Point point) const {
    if (!bounds().contains(point)) return -1;
    for (long index = 0; index < segmentCount(); ++index) {
        const auto rect = rectForSegment(index);
        // The right edge belongs to the next segment, so a point on a shared edge matches one
        // segment only. Only x is compared; a point in the thin strip above or below the cells
        // still counts, as it lies within the bounds.
        if (point.x >= rect.minX() && point.x < rect.maxX()) return index;
    }
    return -1;
}

void SegmentedControl::mouseDown(const Event& event) {
    // The event carries window coordinates, while segmentAt expects the control's own. The segment
    // reacts to the press itself, not to the release.
    const long segment = segmentAt(convertPointFrom(event.locationInWindow, nullptr));
    if (segment >= 0) clickSegment(segment);
}

void SegmentedControl::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds().insetBy(1, 2);
    const long count = segmentCount();
    if (count <= 0) return;
    StylePainter::paintSegmentedBezel(context, b);
    for (long index = 0; index < count; ++index) {
        const auto& segment = m_segments[static_cast<std::size_t>(index)];
        const graphics::Rect cell = rectForSegment(index);
        // Disabling the control makes all segments look disabled while their own flags stay as
        // they are, ready for when it is enabled again.
        const bool enabled = isEnabled() && segment.enabled;
        StylePainter::paintSegment(context, cell, segment.selected, index > 0, enabled);
        // The image is centred in its cell at its own size, at half strength when disabled; a
        // selected segment passes white as its colour, matching the white label text below.
        if (segment.image)
            context.drawImage(*segment.image, graphics::Rect::atOrigin(segment.image->size()).centered(cell),
                              enabled ? 1 : 0.5,
                              segment.selected ? std::optional<graphics::Color>(graphics::Color::whiteColor())
                                               : std::nullopt);
        else
            StylePainter::paintCentredLine(context, segment.label, cell.insetBy(4, 0), font(),
                                           segment.selected ? graphics::Color::whiteColor()
                                                            : StylePainter::textColor(enabled),
                                           graphics::TextAlignment::center);
    }
}

} // namespace appkit
