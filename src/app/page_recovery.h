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

// When the delay after an edit has run out, a page's text (the lines with their section markers) is copied
// on the main thread a slice of lines at a time between events, so that a key waits for one slice at most
// even at a million lines; an edit in between starts the copy again after the next delay. The finished
// copy goes to the store, whose thread encodes and writes it: nothing on this thread waits for the disk.
// A page whose text is as its file has it keeps no recovery file.
class PageRecovery final : public QObject {
    Q_OBJECT

public:
    // Writes at most this often, and this long after the first edit that is not yet written.
    static constexpr int kDefaultDelayMs = 2000;
    // Lines copied between two looks at the event queue: well under a millisecond of work.
    static constexpr int kLinesPerSlice = 20000;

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

    // Takes every modified page that changed since it was last written, whole and now rather than after
    // the delay: before a build, which may hang or take the machine down with it.
    void writeNow();
    // What the delay does when it runs out: starts copying the pages changed since their last record, a
    // slice at a time between events.
    void recordChangedPages();
    // A page's text is being copied, a slice at a time.
    bool copying() const { return m_copy.has_value(); }
    // One slice of the copy under way, then the next page's copy begins when one is due: what the slice
    // timer runs between events (public so that a benchmark can time a slice).
    void copySlice();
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
        // The file as the page last loaded or saved it.
        std::optional<DiskStamp> disk;
    };

    // The record of a page being taken: everything but the text, which grows a slice at a time.
    struct Copy {
        const view::EditorView* editor = nullptr;
        RecoveryRecord record;
        std::map<int, std::string> markers;
        int nextLine = 0;
    };

    // Starts the copy of the first page changed since its last record; false when there is none.
    bool beginCopy();
    // Copies up to count more lines; a finished copy goes to the store.
    void copyLines(int count);
    // The page changed under its copy: it is taken again after the delay.
    void abortCopy();
    // The page keeps no file any more.
    void drop(const view::EditorView* editor, Page& page);
    RecoveryRecord recordOf(const view::EditorView* editor, const Page& page) const;
    void reportError();

    RecoveryStore m_store;
    std::map<const view::EditorView*, Page> m_pages;
    std::optional<Copy> m_copy;
    QTimer m_timer;
    QTimer m_sliceTimer;
    bool m_enabled = true;
    std::string m_reportedError;
};

} // namespace kavro::app
