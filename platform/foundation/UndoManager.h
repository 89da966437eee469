#pragma once

#include <foundation/Object.h>

#include <functional>
#include <string>
#include <vector>

namespace foundation {

// Undo and redo stacks of closures. What an undo registers while it runs goes to the redo stack, and
// what a redo registers goes back to the undo stack, so each action registers its own inverse. Each
// registration outside an explicit group is its own step. The target is held weakly: an action whose
// target is gone is skipped.
class UndoManager : public Object {
    VL_OBJECT(UndoManager, Object)
public:
    using Action = std::function<void(Object& target)>;

    void registerUndo(const Ref<Object>& target, Action action);
    void setActionName(std::string name);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_groupingLevel; }

    bool canUndo() const { return !m_undoStack.empty(); }
    bool canRedo() const { return !m_redoStack.empty(); }
    void undo();
    void redo();
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }
    const std::string& undoActionName() const;
    const std::string& redoActionName() const;
    void removeAllActions();
    void removeAllActions(const Ref<Object>& target);
    // 0 keeps every step.
    void setLevelsOfUndo(std::size_t levels) { m_levels = levels; }
    void disableUndoRegistration() { ++m_disabled; }
    void enableUndoRegistration() {
        if (m_disabled > 0) --m_disabled;
    }
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

protected:
    UndoManager() = default;

private:
    struct Step {
        std::vector<std::pair<Weak<Object>, Action>> actions;
        std::string name;
    };
    std::vector<Step>& registrationStack();
    void run(Step step);

    std::vector<Step> m_undoStack;
    std::vector<Step> m_redoStack;
    Step m_openGroup;
    int m_groupingLevel{0};
    bool m_undoing{false};
    bool m_redoing{false};
    int m_disabled{0};
    std::size_t m_levels{0};
};

} // namespace foundation
