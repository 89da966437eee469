#pragma once

#include <appkit/Panel.h>

#include <foundation/URL.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace appkit {

// A save panel as a model: its settings, and the answer the user gives, which the driver (or the
// installed answerer) supplies with answer(). Shown as a sheet, application-modally (runModal) or on
// its own (begin).
class SavePanel : public Panel {
    VL_OBJECT(SavePanel, Panel)
public:
    using Completion = std::function<void(ModalResponse)>;

    static Ref<SavePanel> savePanel();

    const std::string& message() const { return m_message; }
    void setMessage(std::string message) { m_message = std::move(message); }
    const std::string& prompt() const { return m_prompt; }
    void setPrompt(std::string prompt) { m_prompt = std::move(prompt); }
    const std::string& nameFieldLabel() const { return m_nameFieldLabel; }
    void setNameFieldLabel(std::string label) { m_nameFieldLabel = std::move(label); }
    const std::string& nameFieldStringValue() const { return m_nameField; }
    void setNameFieldStringValue(std::string name) { m_nameField = std::move(name); }
    const std::optional<foundation::URL>& directoryURL() const { return m_directory; }
    void setDirectoryURL(std::optional<foundation::URL> url) { m_directory = std::move(url); }
    // Extensions without the dot; empty allows any.
    const std::vector<std::string>& allowedFileTypes() const { return m_allowedTypes; }
    void setAllowedFileTypes(std::vector<std::string> types) { m_allowedTypes = std::move(types); }
    bool allowsOtherFileTypes() const { return m_allowsOtherTypes; }
    void setAllowsOtherFileTypes(bool flag) { m_allowsOtherTypes = flag; }
    bool canCreateDirectories() const { return m_canCreateDirectories; }
    void setCanCreateDirectories(bool flag) { m_canCreateDirectories = flag; }
    bool showsHiddenFiles() const { return m_showsHidden; }
    void setShowsHiddenFiles(bool flag) { m_showsHidden = flag; }
    bool isExtensionHidden() const { return m_extensionHidden; }
    void setExtensionHidden(bool flag) { m_extensionHidden = flag; }
    Ref<View> accessoryView() const { return m_accessoryView; }
    void setAccessoryView(const Ref<View>& view) { m_accessoryView = view; }

    // The chosen file: the directory with the name, given the first allowed extension when it has none
    // of the allowed ones.
    virtual std::optional<foundation::URL> url() const;

    void beginSheetModal(const Ref<Window>& window, Completion completion);
    void begin(Completion completion);
    ModalResponse runModal();
    bool isRunning() const { return m_running; }

    // The user's answer. For a save panel the URL's folder and name become the panel's; false when the
    // answer is not one the panel allows (a type it does not accept), which leaves the panel open.
    virtual bool answer(ModalResponse response, const std::vector<foundation::URL>& urls = {});
    bool cancel() { return answer(modalResponseCancel); }

    bool isAllowedFileName(const std::string& name) const;

protected:
    SavePanel();
    void finish(ModalResponse response);

private:
    enum class Mode { none, sheet, modal, standalone };

    std::string m_message;
    std::string m_prompt{"Save"};
    std::string m_nameFieldLabel;
    std::string m_nameField;
    std::optional<foundation::URL> m_directory;
    std::vector<std::string> m_allowedTypes;
    bool m_allowsOtherTypes{false};
    bool m_canCreateDirectories{true};
    bool m_showsHidden{false};
    bool m_extensionHidden{true};
    Ref<View> m_accessoryView;
    bool m_running{false};
    Mode m_mode{Mode::none};
    Completion m_completion;
};

// An open panel: files and/or folders, one or several.
class OpenPanel : public SavePanel {
    VL_OBJECT(OpenPanel, SavePanel)
public:
    static Ref<OpenPanel> openPanel();

    bool canChooseFiles() const { return m_canChooseFiles; }
    void setCanChooseFiles(bool flag) { m_canChooseFiles = flag; }
    bool canChooseDirectories() const { return m_canChooseDirectories; }
    void setCanChooseDirectories(bool flag) { m_canChooseDirectories = flag; }
    bool allowsMultipleSelection() const { return m_allowsMultiple; }
    void setAllowsMultipleSelection(bool flag) { m_allowsMultiple = flag; }
    bool resolvesAliases() const { return m_resolvesAliases; }
    void setResolvesAliases(bool flag) { m_resolvesAliases = flag; }

    const std::vector<foundation::URL>& urls() const { return m_urls; }
    std::optional<foundation::URL> url() const override;

    // Refuses folders when only files may be chosen (and the reverse), several when one is allowed,
    // and files of a type not allowed.
    bool answer(ModalResponse response, const std::vector<foundation::URL>& urls = {}) override;

protected:
    OpenPanel();

private:
    bool m_canChooseFiles{true};
    bool m_canChooseDirectories{false};
    bool m_allowsMultiple{false};
    bool m_resolvesAliases{true};
    std::vector<foundation::URL> m_urls;
};

} // namespace appkit
