/*
 * Runs a file panel whose result comes in through answer(). The calls beginSheetModal(), begin()
 * and runModal() record the mode and mark the panel as running; answer() then checks the response
 * against the panel's settings, and finish() ends the panel in the way its mode needs. OpenPanel
 * shares the running and the finish, but keeps a list of chosen URLs in place of a folder and a
 * name.
 */
#include <appkit/SavePanel.h>

#include <appkit/Application.h>

#include <algorithm>
#include <cctype>

namespace appkit {

namespace {

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string extensionOf(const std::string& name) {
    // A dot in first place starts a hidden name, not an extension: ".profile" gives an empty
    // string, "a.tar.gz" gives "gz".
    auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

} // namespace

// Save panel

SavePanel::SavePanel()
    : Panel(graphics::Rect(0, 0, 520, 360), windowStyle::titled | windowStyle::resizable) {}

Ref<SavePanel> SavePanel::savePanel() {
    return foundation::make<SavePanel>();
}

bool SavePanel::isAllowedFileName(const std::string& name) const {
    if (m_allowedTypes.empty() || m_allowsOtherTypes) return true;
    auto extension = lowercased(extensionOf(name));
    return std::any_of(m_allowedTypes.begin(), m_allowedTypes.end(),
                       [&](const std::string& type) { return lowercased(type) == extension; });
}

std::optional<foundation::URL> SavePanel::url() const {
    if (!m_directory || m_nameField.empty()) return std::nullopt;
    std::string name = m_nameField;
    // With "pdf" as the sole type and no others allowed, "report.txt" becomes "report.txt.pdf",
    // while "Report.PDF" stays as it is, since case is ignored.
    if (!m_allowedTypes.empty() && !isAllowedFileName(name)) name += "." + m_allowedTypes.front();
    return m_directory->appendingPathComponent(name);
}

void SavePanel::beginSheetModal(const Ref<Window>& window, Completion completion) {
    if (!window || m_running) return;
    m_running = true;
    m_mode = Mode::sheet;
    auto self = selfRef<SavePanel>();
    // The closure holds the panel until the sheet ends, and clears the running state before the
    // completion, which may then show the panel again.
    window->beginSheet(self, [self, completion = std::move(completion)](ModalResponse response) {
        self->m_running = false;
        self->m_mode = Mode::none;
        if (completion) completion(response);
    });
    // Offered last, because answer() refuses a panel that is not yet running.
    Application::shared()->offerToAnswerer({ModalRequest::Kind::sheet, self, self});
}

void SavePanel::begin(Completion completion) {
    if (m_running) return;
    m_running = true;
    m_mode = Mode::standalone;
    m_completion = std::move(completion);
    makeKeyAndOrderFront();
    auto self = selfRef<SavePanel>();
    Application::shared()->offerToAnswerer({ModalRequest::Kind::sheet, self, self});
}

ModalResponse SavePanel::runModal() {
    m_running = true;
    m_mode = Mode::modal;
    auto self = selfRef<SavePanel>();
    auto response = Application::shared()->runModal(self, self);
    m_running = false;
    m_mode = Mode::none;
    return response;
}

bool SavePanel::answer(ModalResponse response, const std::vector<foundation::URL>& urls) {
    if (!m_running) return false;
    if (response == modalResponseOK) {
        if (urls.size() > 1) return false;
        if (!urls.empty()) {
            auto name = urls.front().lastPathComponent();
            // A name without an extension passes, since url() adds the first allowed one.
            if (!isAllowedFileName(name) && !m_allowedTypes.empty() && !extensionOf(name).empty())
                return false;
            m_directory = urls.front().deletingLastPathComponent();
            m_nameField = name;
        }
        // OK without a URL relies on the folder and name already set; lacking either, the panel
        // stays open.
        if (!url()) return false;
    }
    finish(response);
    return true;
}

void SavePanel::finish(ModalResponse response) {
    auto self = selfRef<SavePanel>();
    // The sheet and modal cases leave the running state to be cleared by beginSheetModal()'s
    // closure and by runModal().
    switch (m_mode) {
    case Mode::sheet:
        if (auto parent = sheetParent()) parent->endSheet(self, response);
        break;
    case Mode::modal:
        Application::shared()->stopModal(response);
        break;
    case Mode::standalone: {
        // Taken out and cleared first, so that the completion can call begin() again without its
        // new completion being lost.
        auto completion = std::move(m_completion);
        m_completion = {};
        m_running = false;
        m_mode = Mode::none;
        orderOut();
        if (completion) completion(response);
        break;
    }
    case Mode::none:
        break;
    }
}

// Open panel

OpenPanel::OpenPanel() {
    setPrompt("Open");
}

Ref<OpenPanel> OpenPanel::openPanel() {
    return foundation::make<OpenPanel>();
}

std::optional<foundation::URL> OpenPanel::url() const {
    if (m_urls.empty()) return std::nullopt;
    return m_urls.front();
}

bool OpenPanel::answer(ModalResponse response, const std::vector<foundation::URL>& urls) {
    if (!isRunning()) return false;
    if (response == modalResponseOK) {
        if (urls.empty() || (urls.size() > 1 && !m_allowsMultiple)) return false;
        for (auto& url : urls) {
            bool directory = url.hasDirectoryPath() || url.isDirectory();
            // Folders are tested against one flag and files against the other. One refused entry
            // refuses the whole answer, and m_urls keeps its earlier value.
            if (directory ? !m_canChooseDirectories : !m_canChooseFiles) return false;
            if (!directory && !isAllowedFileName(url.lastPathComponent())) return false;
        }
        m_urls = urls;
    } else {
        // Any response but OK empties the choice, so url() gives nothing after a cancel.
        m_urls.clear();
    }
    finish(response);
    return true;
}

} // namespace appkit
