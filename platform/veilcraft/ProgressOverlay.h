#pragma once

#include <appkit/View.h>

#include <string>

namespace veilcraft {

// A veil over a window while work runs: a spinning indicator with a title and a subtitle, centred on a
// panel above the window's content. While it is shown it takes every click on the content and the
// window's keys, so the user cannot change what the work is reading or writing; hiding it gives the
// window back.
//
// Its appearance is set once, before it is shown: the size of the indicator and texts, how many lines
// the title and the subtitle may take, the panel's shadow and corner radius, and whether the content is
// dimmed behind it and by how much.
class ProgressOverlay : public appkit::View {
    VL_OBJECT(ProgressOverlay, appkit::View)
public:
    // Appearance
    // The indicator's and the texts' size against the standard one.
    double scale() const { return m_scale; }
    void setScale(double scale);
    int titleLineLimit() const { return m_titleLines; }
    int subtitleLineLimit() const { return m_subtitleLines; }
    // Lines past a limit are cut, the last one ending in an ellipsis; 0 or less allows one line.
    void setLineLimits(int titleLines, int subtitleLines);
    bool showsShadow() const { return m_showsShadow; }
    void setShowsShadow(bool flag) { m_showsShadow = flag; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double backdropOpacity() const { return m_backdropOpacity; }
    // 0 to 1: how much of the content shows through the veil when it dims the content.
    void setBackdropOpacity(double opacity);
    bool dimsContent() const { return m_dimsContent; }
    void setDimsContent(bool flag) { m_dimsContent = flag; }

    // Texts
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::string& subtitle() const { return m_subtitle; }
    void setSubtitle(std::string subtitle);

    // Over the window's content view, filling it and following its size; showing it over another window
    // moves it there. A window without content shows nothing.
    void show(const foundation::Ref<appkit::Window>& window);
    void hide();
    bool isShown() const { return superview() != nullptr; }
    // The indicator spins while the overlay is shown.
    bool isAnimating() const { return isShown(); }

    // Where the panel with the indicator and the texts sits, in the overlay's bounds.
    graphics::Rect panelRect() const;

    // What reaches the veil stops there.
    void mouseDown(const appkit::Event& event) override;
    void mouseUp(const appkit::Event& event) override;
    void rightMouseDown(const appkit::Event& event) override;
    void scrollWheel(const appkit::Event& event) override;
    void keyDown(const appkit::Event& event) override;
    bool acceptsFirstResponder() const override { return true; }
    bool isFlipped() const override { return true; }
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    ProgressOverlay();

private:
    struct Layout {
        graphics::Rect panel;
        graphics::Rect indicator;
        graphics::Rect title;
        graphics::Rect subtitle;
    };
    Layout layoutFor(const graphics::Rect& bounds) const;

    double m_scale{1};
    int m_titleLines{1};
    int m_subtitleLines{1};
    bool m_showsShadow{true};
    double m_cornerRadius{8};
    double m_backdropOpacity{0.5};
    bool m_dimsContent{true};
    std::string m_title;
    std::string m_subtitle;
    // The window's first responder before the veil took the keys, given back on hide.
    foundation::Weak<appkit::Responder> m_previousFirstResponder;
};

} // namespace veilcraft
