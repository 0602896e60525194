// PageRecovery: keeps a recovery file for every modified page of the window, written a moment after the
// edits and removed when the page is saved or closed.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/recovery_store.h"
#include "document/text_types.h"

namespace kavro::view {
class EditorView;
}

namespace kavro::app {

// A page's text is taken on the main thread as one string (the lines with their section markers) when
// the delay after an edit has run out, and handed to the store, whose thread encodes and writes it: no
// key waits for the disk, and a burst of typing costs one copy of the text every delay at most. A page
// whose text is as its file has it keeps no recovery file.
class PageRecovery final : public QObject {
    Q_OBJECT

public:
    // Writes at most this often, and this long after the first edit that is not yet written.
    static constexpr int kDefaultDelayMs = 2000;

    // folder: where the files go (see RecoveryStore::defaultFolder); writer: replaces the safe file
    // writer, for tests.
    explicit PageRecovery(std::string folder, RecoveryStore::Writer writer = {}, int delayMs = kDefaultDelayMs);
    ~PageRecovery() override;

    // Off: the files of this copy's pages are removed and none are written until it is switched on again,
    // when every modified page is written after the delay.
    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }

    // What the pages tell it: a page was made, a file was loaded into it, it changed (every change of
    // its document), it was closed (after the user was asked, or when the window goes).
    void pageAdded(view::EditorView* editor);
    void pageLoaded(view::EditorView* editor, const std::string& fileName);
    void pageChanged(view::EditorView* editor, document::Changes changes);
    void pageClosed(view::EditorView* editor);

    // Takes every modified page that changed since it was last written, now rather than after the delay:
    // before a build, which may hang or take the machine down with it.
    void writeNow();
    // Waits until what was handed to the store is on disk.
    void flush() { m_store.flush(); }

    // The files left by copies of the editor that are gone (see RecoveryStore::scan).
    std::vector<RecoveryStore::Found> scan() { return m_store.scan(); }
    // The page now holds the recovered text of found: its file becomes the page's.
    void adopt(view::EditorView* editor, const RecoveryStore::Found& found);
    void discard(const RecoveryStore::Found& found) { m_store.discard(found); }

    // The page's recovery file, "" when it has none.
    std::string fileOf(const view::EditorView* editor) const;
    // How the page's file ends its lines, as it is recorded.
    LineEnd lineEndOf(const view::EditorView* editor) const;
    const std::string& folder() const { return m_store.folder(); }

    // A write that failed, once for each new reason.
    std::function<void(const std::string& message)> onLog;

private:
    struct Page {
        RecoveryStore::SlotId slot = -1;
        // Changed since the last record was handed to the store.
        bool dirty = false;
        LineEnd lineEnd = LineEnd::Lf;
        // The file as the page last loaded or saved it.
        std::optional<DiskStamp> disk;
    };

    void writeDirty();
    void write(const view::EditorView* editor, Page& page);
    // The page keeps no file any more.
    void drop(Page& page);
    RecoveryRecord recordOf(const view::EditorView* editor, const Page& page) const;
    void reportError();

    RecoveryStore m_store;
    std::map<const view::EditorView*, Page> m_pages;
    QTimer m_timer;
    bool m_enabled = true;
    std::string m_reportedError;
};

} // namespace kavro::app
