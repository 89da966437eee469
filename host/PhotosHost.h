#pragma once

#include <ledgerine/Forward.h>

#include <photos/Forward.h>

#include <appkit/Forward.h>

#include <foundation/Forward.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velloran {
class PhotoEditingViewController;
}

namespace host {

class EditingFrame;

// Plays the part of the photo library for the extension: it makes the principal class named by the
// extension's info, shows its view in the editing frame (Cancel and Done around it) in a window, starts
// content editing with a real file and a placeholder picture decoded from it, and answers the panels and
// alerts the extension opens, or on a screen leaves them to the person.
class PhotosHost {
public:
    // What the extension showed in alerts, in order: message, informative text, listed strings.
    struct AlertRecord {
        std::string messageText;
        std::string informativeText;
        std::vector<std::string> strings;
    };

    // Who answers the extension's alerts and panels: the host itself (it records the alerts and takes the
    // answer that lets the run go on), or, on a screen, the person (or a test acting as one, whose
    // answerer the host then keeps).
    enum class Answers { byHost, byPerson };
    // What the run shows: the editing frame in a window (on a screen, in a picture, or for a panel's
    // sheet), or only the table as text, for which the frame is in no window, so that no row is laid out
    // and no text measured, and no placeholder picture is decoded, as nothing would show it.
    enum class Output { window, text };

    explicit PhotosHost(Answers answers = Answers::byHost, Output output = Output::window);
    // Makes what the extension's first frame looks up and measures first, the tag catalogue and the
    // table's faces, on the calling thread: a thread of its own can make them while the main one starts
    // the screen.
    static void warmUp();
    ~PhotosHost();
    PhotosHost(const PhotosHost&) = delete;
    PhotosHost& operator=(const PhotosHost&) = delete;

    // What start() waits for: the whole program to settle (a run of its own), or only the file's own
    // import (a window opened beside others, whose work goes on meanwhile).
    enum class Wait { untilSettled, forOwnImport };
    // Shows the window, starts editing the file and runs the loop until the table has loaded (bounded).
    // False when the extension could not read it; the alerts say why.
    bool start(const std::string& path, Wait wait = Wait::untilSettled);

    // The table as text: section headers, then one line a row with its marks; what the photo gave is
    // escaped, so that each row stays one line.
    std::string tableText() const;
    // Renders the extension's window, its frame included (Output::window); throws on failure to write.
    void snapshot(const std::string& pngPath) const;
    // The folder the next open panel answers with (none: panels are cancelled).
    void setPanelFolder(std::optional<std::string> folder) { m_panelFolder = std::move(folder); }
    // Sends an action to the extension as its menu would, then lets queued tasks finish (bounded).
    bool perform(const std::string& selector);
    // Selects the value rows whose tag name contains the text (every value row when empty), at most `limit`.
    void selectRows(const std::string& text, std::size_t limit = SIZE_MAX);
    // Lets queued tasks run, then finishes editing as the library does.
    void finish();
    // On a screen: runs the main loop until the person has ended the editing with Done or Cancel (or by
    // closing the window) and every task the extension queued has run, the task monitor showing them
    // meanwhile.
    void runLive();
    // Why the file, or part of it, could not be read: the import's errors, each with its cause.
    std::vector<std::string> importErrors() const;
    // Errors of the finished export tasks, and the files they wrote.
    std::vector<std::string> exportErrors() const;
    std::vector<std::string> exportedFiles() const;

    const std::vector<AlertRecord>& alerts() const { return m_alerts; }
    const foundation::Ref<velloran::PhotoEditingViewController>& controller() const { return m_controller; }
    // None for Output::text.
    const foundation::Ref<appkit::Window>& window() const { return m_window; }
    const foundation::Ref<EditingFrame>& frame() const { return m_frame; }

private:
    void answer(const appkit::ModalRequest& request);
    void settle() const;
    void prepareTable() const;
    // Decodes the placeholder on a thread of the pool and shows it in the preview once decoded, unless
    // the extension is gone by then.
    void showWhenDecoded(const std::string& path, int pixels) const;
    // The preview's larger side in pixels.
    int previewPixels() const;

    foundation::Ref<velloran::PhotoEditingViewController> m_controller;
    foundation::Ref<EditingFrame> m_frame;
    foundation::Ref<appkit::Window> m_window;
    Answers m_answers{Answers::byHost};
    bool m_installedAnswerer{false};
    std::optional<std::string> m_panelFolder;
    std::vector<AlertRecord> m_alerts;
    std::vector<foundation::Ref<ledgerine::ExportTagValuesTask>> m_exportTasks;
    std::vector<foundation::Ref<ledgerine::ImportTagEditorsTask>> m_importTasks;
    foundation::Ref<foundation::ObserverToken> m_taskObserver;
};

} // namespace host
