#pragma once

#include <appkit/Responder.h>

#include <graphics/Geometry.h>

#include <string>
#include <vector>

namespace appkit {

enum class PopoverBehavior : int { applicationDefined = 0, transient = 1, semitransient = 2 };
enum class RectEdge : int { minX = 0, minY = 1, maxX = 2, maxY = 3 };

// What a popover tells its delegate (any object that also derives from this).
class PopoverDelegate {
public:
    virtual ~PopoverDelegate() = default;
    virtual bool popoverShouldClose(Popover&) { return true; }
    virtual void popoverWillShow(Popover&) {}
    virtual void popoverDidShow(Popover&) {}
    virtual void popoverWillClose(Popover&) {}
    virtual void popoverDidClose(Popover&) {}
};

// A popover as stored state: its content controller, where it points, whether it shows. Shown
// popovers are listed for tests (shownPopovers); a transient one closes when the user acts elsewhere
// (closeTransientPopovers, which the driver calls on each click).
class Popover : public Responder {
    VL_OBJECT(Popover, Responder)
public:
    static inline const std::string willShowNotification{"NSPopoverWillShowNotification"};
    static inline const std::string didShowNotification{"NSPopoverDidShowNotification"};
    static inline const std::string willCloseNotification{"NSPopoverWillCloseNotification"};
    static inline const std::string didCloseNotification{"NSPopoverDidCloseNotification"};

    static std::vector<Ref<Popover>> shownPopovers();
    static void closeTransientPopovers();

    Ref<ViewController> contentViewController() const { return m_contentViewController; }
    void setContentViewController(const Ref<ViewController>& controller) {
        m_contentViewController = controller;
    }
    graphics::Size contentSize() const;
    void setContentSize(graphics::Size size) { m_contentSize = size; }
    PopoverBehavior behavior() const { return m_behavior; }
    void setBehavior(PopoverBehavior behavior) { m_behavior = behavior; }
    bool animates() const { return m_animates; }
    void setAnimates(bool flag) { m_animates = flag; }
    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate) { m_delegate = delegate; }

    // Shows the content controller's view pointing at the rectangle of the view (a view in no window
    // shows nothing).
    void show(const graphics::Rect& positioningRect, const Ref<View>& positioningView,
              RectEdge preferredEdge);
    void performClose(const Ref<foundation::Object>& sender = nullptr);
    void close();
    bool isShown() const { return m_shown; }
    // The borderless window that holds the content view while it shows, so that the content takes
    // clicks and keys on a screen; none before the first show.
    Ref<Window> window() const { return m_window; }
    Ref<View> positioningView() const { return m_positioningView.lock(); }
    graphics::Rect positioningRect() const { return m_positioningRect; }
    RectEdge preferredEdge() const { return m_preferredEdge; }

protected:
    static void registerActions(foundation::ActionTable& table);
    Popover() = default;

private:
    PopoverDelegate* popoverDelegate() const;

    Ref<ViewController> m_contentViewController;
    graphics::Size m_contentSize;
    PopoverBehavior m_behavior{PopoverBehavior::applicationDefined};
    bool m_animates{true};
    Weak<foundation::Object> m_delegate;
    bool m_shown{false};
    Weak<View> m_positioningView;
    graphics::Rect m_positioningRect;
    RectEdge m_preferredEdge{RectEdge::maxY};
    Ref<Window> m_window;
};

} // namespace appkit
