#pragma once

#include <photos/AdjustmentData.h>
#include <photos/Forward.h>

#include <foundation/Object.h>
#include <foundation/URL.h>

#include <optional>

namespace photos {

// What an editor hands back when it finishes an edit: its adjustment data and the rendered file, written
// at renderedContentURL(), a fresh path of the input's kind in the temporary folder.
class ContentEditingOutput : public foundation::Object {
    VL_OBJECT(ContentEditingOutput, foundation::Object)
public:
    Ref<ContentEditingInput> input() const { return m_input; }
    const foundation::URL& renderedContentURL() const { return m_renderedContentURL; }
    const std::optional<AdjustmentData>& adjustmentData() const { return m_adjustmentData; }
    void setAdjustmentData(std::optional<AdjustmentData> data) { m_adjustmentData = std::move(data); }

protected:
    explicit ContentEditingOutput(const Ref<ContentEditingInput>& input);

private:
    Ref<ContentEditingInput> m_input;
    foundation::URL m_renderedContentURL;
    std::optional<AdjustmentData> m_adjustmentData;
};

} // namespace photos
