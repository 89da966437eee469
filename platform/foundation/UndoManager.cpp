/*
 * Keeps undo and redo as two stacks of steps, each a list of actions with a name. undo() and
 * redo() take a step off one stack and run it inside a group; the actions register their inverses
 * in that group, which then lands on the other stack. The m_undoing and m_redoing flags steer that
 * routing, so they must stay set until the group has closed.
 */
#include <foundation/UndoManager.h>

namespace foundation {

std::vector<UndoManager::Step>& UndoManager::registrationStack() {
    return m_undoing ? m_redoStack : m_undoStack;
}

void UndoManager::registerUndo(const Ref<Object>& target, Action action) {
    if (m_disabled > 0 || !target || !action) return;
    if (m_groupingLevel > 0) {
        m_openGroup.actions.emplace_back(target, std::move(action));
        return;
    }
    // A new user action makes the redo steps meaningless.
    if (!m_undoing && !m_redoing) m_redoStack.clear();
    auto& stack = registrationStack();
    Step step;
    step.actions.emplace_back(target, std::move(action));
    stack.push_back(std::move(step));
    // The oldest step is dropped once the limit is passed; a limit of 0 means none.
    if (m_levels > 0 && stack.size() > m_levels) stack.erase(stack.begin());
}

void UndoManager::setActionName(std::string name) {
    if (m_groupingLevel > 0) {
        m_openGroup.name = std::move(name);
        return;
    }
    auto& stack = registrationStack();
    if (!stack.empty()) stack.back().name = std::move(name);
}

void UndoManager::beginUndoGrouping() {
    // Only the outermost call starts a group; inner ones join it, so nested groups become a single
    // step.
    if (m_groupingLevel++ == 0) m_openGroup = Step{};
}

void UndoManager::endUndoGrouping() {
    if (m_groupingLevel == 0) return;
    // A group without actions leaves no step and does not touch the redo stack.
    if (--m_groupingLevel > 0 || m_openGroup.actions.empty()) return;
    if (!m_undoing && !m_redoing) m_redoStack.clear();
    registrationStack().push_back(std::move(m_openGroup));
    m_openGroup = Step{};
}

// Runs a step inside a group so that all inverses form one step. If setting 1 to 2 registered "set
// 1", undoing it registers "set 2" for redo.
void UndoManager::run(Step step) {
    // Actions of a step undo in the reverse of their registration order.
    beginUndoGrouping();
    for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it) {
        if (auto target = it->first.lock()) it->second(*target);
    }
    // The inverse step inherits the name unless an action set its own.
    if (m_openGroup.name.empty()) m_openGroup.name = step.name;
    endUndoGrouping();
}

void UndoManager::undo() {
    if (m_undoStack.empty() || m_undoing || m_redoing) return;
    // The step leaves its stack before it runs, since its actions may change the stacks.
    Step step = std::move(m_undoStack.back());
    m_undoStack.pop_back();
    m_undoing = true;
    run(std::move(step));
    m_undoing = false;
}

void UndoManager::redo() {
    if (m_redoStack.empty() || m_undoing || m_redoing) return;
    Step step = std::move(m_redoStack.back());
    m_redoStack.pop_back();
    m_redoing = true;
    run(std::move(step));
    m_redoing = false;
}

const std::string& UndoManager::undoActionName() const {
    static const std::string none;
    return m_undoStack.empty() ? none : m_undoStack.back().name;
}

const std::string& UndoManager::redoActionName() const {
    static const std::string none;
    return m_redoStack.empty() ? none : m_redoStack.back().name;
}

void UndoManager::removeAllActions() {
    m_undoStack.clear();
    m_redoStack.clear();
    m_openGroup = Step{};
}

void UndoManager::removeAllActions(const Ref<Object>& target) {
    auto prune = [&](std::vector<Step>& stack) {
        for (auto& step : stack)
            std::erase_if(step.actions, [&](auto& entry) {
                // Entries whose target is already gone are pruned too.
                auto held = entry.first.lock();
                return !held || held == target;
            });
        // Emptied steps go, or canUndo() would report a step that does nothing.
        std::erase_if(stack, [](const Step& step) { return step.actions.empty(); });
    };
    prune(m_undoStack);
    prune(m_redoStack);
}

} // namespace foundation
