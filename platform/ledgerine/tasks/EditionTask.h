#pragma once

#include <ledgerine/tasks/AbstractTask.h>

#include <functional>
#include <optional>
#include <string>

namespace ledgerine {

// Runs an edit (a closure holding its own copies of what it needs), then has the edition manager write
// what changed to the files.
class EditionTask : public AbstractTask {
    VL_OBJECT(EditionTask, AbstractTask)
public:
    using Edition = std::function<void()>;

    std::string description() const override;

protected:
    EditionTask(std::optional<std::string> label, Edition edition)
        : m_label(std::move(label)), m_edition(std::move(edition)) {}

    void run() override;

private:
    friend struct foundation::Access;

    std::optional<std::string> m_label;
    Edition m_edition;
};

} // namespace ledgerine
