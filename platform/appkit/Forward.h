/*
 * Names the toolkit's types without defining them, so that headers can mention them through
 * pointers and references without including each other. It also brings the foundation's Ref and
 * Weak into this namespace and fixes the numbers with which modal sessions and alerts answer.
 */
#pragma once

#include <foundation/Forward.h>

namespace appkit {

using foundation::Ref;
using foundation::Weak;

class Alert;
class Application;
class Box;
class Button;
class ClipView;
class CollectionView;
class CollectionViewItem;
class Control;
class DatePicker;
class DraggingInfo;
class DraggingSession;
class ImageView;
struct IndexPath;
struct InterfaceContents;
class InterfaceContext;
class Layer;
class LayoutAnchor;
class LayoutConstraint;
class Menu;
class MenuItem;
class NibObject;
class OpenPanel;
class OutletTable;
class OutlineView;
class Panel;
class Pasteboard;
class Popover;
class PopUpButton;
class ProgressIndicator;
class PropertyTable;
class Prototype;
class Responder;
class SavePanel;
class Screen;
class ScrollView;
class SearchField;
class SegmentedControl;
class Slider;
class SplitView;
class StackView;
class Stepper;
class TableCellView;
class TableColumn;
class TableHeaderView;
class TableRowView;
class TableView;
class TextField;
class TextView;
class TitlebarView;
class TokenField;
class Toolbar;
class ToolbarItem;
class TouchBar;
class TouchBarItem;
class UserInterfaceItem;
class View;
class ViewController;
class VisualEffectView;
class Window;
class WindowController;
// Declared with struct because its definition uses struct; some compilers warn when the two
// keywords differ.
struct Event;
struct ModalRequest;

// Modal responses, as the platform numbers them.
using ModalResponse = long;
inline constexpr ModalResponse modalResponseOK = 1;
inline constexpr ModalResponse modalResponseCancel = 0;
// The negative answers share one type with OK, Cancel and the alert buttons, so a new value must
// differ from them all.
inline constexpr ModalResponse modalResponseStop = -1000;
inline constexpr ModalResponse modalResponseAbort = -1001;
inline constexpr ModalResponse modalResponseContinue = -1002;
// Alert buttons count up from here: the third is 1000 + 2 = 1002.
inline constexpr ModalResponse alertFirstButtonReturn = 1000;
inline constexpr ModalResponse alertSecondButtonReturn = 1001;
inline constexpr ModalResponse alertThirdButtonReturn = 1002;

} // namespace appkit
