#pragma once

#include <appkit/View.h>

namespace appkit {

// The scroll view's viewport: a flipped view whose bounds origin is the scroll position in the
// document view's coordinates.
class ClipView : public View {
    VL_OBJECT(ClipView, View)
public:
    static inline const std::string boundsDidChangeNotification{"NSViewBoundsDidChangeNotification"};

    bool isFlipped() const override { return true; }
    Ref<View> documentView() const { return m_documentView; }
    void setDocumentView(const Ref<View>& view);
    graphics::Rect documentRect() const;
    graphics::Rect documentVisibleRect() const;
    // Moves the scroll position, kept within the document (content insets allowed).
    void scrollToPoint(graphics::Point point);
    graphics::Point constrainBoundsOrigin(graphics::Point proposed) const;
    bool automaticallyAdjustsContentInsets() const { return m_autoInsets; }
    void setAutomaticallyAdjustsContentInsets(bool flag) { m_autoInsets = flag; }
    graphics::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(graphics::EdgeInsets insets) { m_contentInsets = insets; }
    bool postsBoundsChangedNotifications() const { return m_postsBoundsChanged; }
    void setPostsBoundsChangedNotifications(bool flag) { m_postsBoundsChanged = flag; }
    void setBounds(const graphics::Rect& bounds) override;

protected:
    ClipView() = default;
    void frameDidChange(graphics::Size oldSize) override;
    // The document grew or shrank: the position stays within it, and the scrollers show its new size.
    void subviewDidResize(View& subview) override;

private:
    Ref<View> m_documentView;
    graphics::EdgeInsets m_contentInsets;
    bool m_autoInsets{true};
    bool m_postsBoundsChanged{true};
};

} // namespace appkit
