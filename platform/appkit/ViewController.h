#pragma once

#include <appkit/Outlet.h>
#include <appkit/Responder.h>

#include <graphics/Geometry.h>

#include <string>
#include <vector>

namespace appkit {

// Owns a view, made by loadView() on first use: by default from the interface file nibName() of the
// main bundle, whose owner the controller is and which connects the `view` outlet. The controller sits
// in the responder chain right after its view.
class ViewController : public Responder {
    VL_OBJECT(ViewController, Responder)
public:
    static void registerOutlets(OutletTable& table);
    static void registerProperties(PropertyTable& table);

    // Loads the view first when it is not loaded yet.
    Ref<View> view();
    void setView(const Ref<View>& view);
    bool isViewLoaded() const { return m_view != nullptr; }
    virtual std::string nibName() const { return m_nibName; }
    const std::vector<Ref<foundation::Object>>& topLevelObjects() const { return m_topLevelObjects; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    Ref<foundation::Object> representedObject() const { return m_representedObject; }
    // Subclasses that show the object reload here, after calling this.
    virtual void setRepresentedObject(const Ref<foundation::Object>& object) { m_representedObject = object; }
    graphics::Size preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(graphics::Size size) { m_preferredContentSize = size; }

    // The view that takes the keys when the window first shows this controller's view, unless the
    // window names one of its own; an interface file connects it.
    Ref<Responder> initialFirstResponder() const { return m_initialFirstResponder.lock(); }
    void setInitialFirstResponder(const Ref<Responder>& responder) { m_initialFirstResponder = responder; }

    // Children
    const std::vector<Ref<ViewController>>& children() const { return m_children; }
    void addChild(const Ref<ViewController>& child);
    void removeFromParent();
    Ref<ViewController> parent() const { return m_parent.lock(); }

    // Appearance, called by the window or container that shows the view.
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}
    virtual void viewWillLayout() {}
    virtual void viewDidLayout() {}
    // Runs the layout of the view with the will/did hooks around it.
    void layoutView();
    bool isAppeared() const { return m_appeared; }
    void noteAppear();
    void noteDisappear();

    Ref<Responder> nextResponder() const override;

protected:
    ViewController() = default;
    explicit ViewController(std::string nibName) : m_nibName(std::move(nibName)) {}
    void deinit() override;

    // Loads the interface file; a controller without one stops the program unless it overrides this
    // and sets its view.
    virtual void loadView();
    virtual void viewDidLoad() {}

private:
    std::string m_nibName;
    Ref<View> m_view;
    Outlet<View> m_viewOutlet;
    bool m_loading{false};
    bool m_appeared{false};
    std::vector<Ref<foundation::Object>> m_topLevelObjects;
    std::string m_title;
    Ref<foundation::Object> m_representedObject;
    graphics::Size m_preferredContentSize;
    std::vector<Ref<ViewController>> m_children;
    Weak<ViewController> m_parent;
    Weak<Responder> m_initialFirstResponder;
};

} // namespace appkit
