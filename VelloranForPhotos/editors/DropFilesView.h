#pragma once

#include <appkit/DraggingInfo.h>
#include <appkit/View.h>

#include <foundation/URL.h>

#include <functional>
#include <vector>

namespace velloran {

// A view that takes files dropped on it and asks its owner, through two callbacks, whether to take a
// drag (canImportHandler) and what the drop does (importHandler, whose answer is the drop's). Both
// refuse until the owner sets them. Only file URLs are accepted.
class DropFilesView : public appkit::View, public appkit::DraggingDestination {
    VL_OBJECT(DropFilesView, appkit::View)
public:
    using Handler = std::function<bool(const std::vector<foundation::URL>& urls)>;

    const Handler& canImportHandler() const { return m_canImportHandler; }
    void setCanImportHandler(Handler handler) { m_canImportHandler = std::move(handler); }
    const Handler& importHandler() const { return m_importHandler; }
    void setImportHandler(Handler handler) { m_importHandler = std::move(handler); }

    appkit::DragOperation draggingEntered(appkit::DraggingInfo& info) override;
    bool performDragOperation(appkit::DraggingInfo& info) override;
    void draggingExited(appkit::DraggingInfo& info) override {}
    void draggingEnded(appkit::DraggingInfo& info) override {}

protected:
    DropFilesView() = default;
    explicit DropFilesView(const graphics::Rect& frame) : appkit::View(frame) {}
    void didInit() override;

private:
    Handler m_canImportHandler{[](const std::vector<foundation::URL>&) { return false; }};
    Handler m_importHandler{[](const std::vector<foundation::URL>&) { return false; }};
};

} // namespace velloran
