// PageRecovery: the recovery files of the window's modified pages.
#include "app/page_recovery.h"

#include <climits>
#include <ctime>

#include "document/document.h"
#include "document/line_store.h"
#include "view/editor_view.h"

namespace kavro::app {

namespace {

// A page has a file of its own once it was loaded or saved; before that its name is the untitled one.
bool hasFile(const document::LineStore& lines)
{
    // A new page counts as having no file. Otherwise a name containing a slash is taken as a path,
    // and a bare name as the untitled one.
    return !lines.isNew() && lines.fileName().find('/') != std::string::npos;
}

// ---- Line ends ----------------------------------------------------------------------------------
// The record keeps the line ends of the document, which a recovered page takes back.

LineEnd lineEndFor(document::LineBreak lineBreak)
{
    // Lf and any value not listed fall through to Lf below.
    switch (lineBreak) {
    case document::LineBreak::CrLf: return LineEnd::CrLf;
    case document::LineBreak::Cr: return LineEnd::Cr;
    case document::LineBreak::Lf: break;
    }
    return LineEnd::Lf;
}

document::LineBreak lineBreakOf(LineEnd lineEnd)
{
    switch (lineEnd) {
    case LineEnd::CrLf: return document::LineBreak::CrLf;
    case LineEnd::Cr: return document::LineBreak::Cr;
    case LineEnd::Lf: break;
    }
    return document::LineBreak::Lf;
}

} // namespace

PageRecovery::PageRecovery(std::string folder, RecoveryStore::Writer writer, int delayMs)
    : m_store(std::move(folder), std::move(writer))
{
    // Single-shot: pageChanged starts it only when it is idle, so the delay runs from the first
    // edit not yet written, and later edits do not push it back.
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &PageRecovery::recordChangedPages);
    // Each slice runs when the event queue is empty again.
    m_sliceTimer.setInterval(0);
    // The slice timer repeats until copySlice finds no page left to copy.
    connect(&m_sliceTimer, &QTimer::timeout, this, &PageRecovery::copySlice);
}

PageRecovery::~PageRecovery() = default;

void PageRecovery::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    // Switching off removes every page's file. Switching on marks each modified page dirty, so the
    // next timeout writes them all.
    for (auto& [editor, page] : m_pages) {
        if (!on)
            drop(editor, page);
        else if (editor->lines()->modified())
            page.dirty = true;
    }
    if (!on)
        m_timer.stop();
    else
        m_timer.start();
}

// try_emplace leaves an existing entry as it is.
void PageRecovery::pageAdded(view::EditorView* editor) { m_pages.try_emplace(editor); }

void PageRecovery::pageLoaded(view::EditorView* editor, const std::string& fileName)
{
    // operator[] creates the entry if pageAdded was not called first.
    Page& page = m_pages[editor];
    page.disk = stampOf(fileName);
}

void PageRecovery::pageChanged(view::EditorView* editor, document::Changes changes)
{
    const auto it = m_pages.find(editor);
    if (it == m_pages.end())
        return;
    Page& page = it->second;
    const document::LineStore& lines = *editor->lines();
    if (!lines.modified()) {
        // Saved, or loaded anew: the file is what there is to lose now.
        if (changes & document::Change::FileState && hasFile(lines))
            page.disk = stampOf(lines.fileName());
        drop(editor, page);
        return;
    }
    // A move of the caret alone changes nothing worth writing; text, folds and the name do.
    if (!(changes & (document::Change::FileState | document::Change::UndoStack | document::Change::Sections)))
        return;
    // The lines copied so far no longer match the text; abortCopy marks the page dirty and starts
    // the delay again.
    if (m_copy && m_copy->editor == editor)
        abortCopy();
    page.dirty = true;
    // Only an idle timer is started, so a stream of edits cannot postpone the write forever.
    if (m_enabled && !m_timer.isActive())
        m_timer.start();
}

void PageRecovery::pageClosed(view::EditorView* editor)
{
    const auto it = m_pages.find(editor);
    if (it == m_pages.end())
        return;
    drop(editor, it->second);
    m_pages.erase(it);
}

void PageRecovery::writeNow()
{
    // A copy in progress is dropped here and its page is taken again whole by the loop below.
    abortCopy();
    m_timer.stop();
    if (!m_enabled)
        return;
    // Each beginCopy picks the next dirty page. copyLines(INT_MAX) finishes that page at once and
    // clears m_copy, so the loop ends when no dirty modified page is left.
    while (beginCopy())
        copyLines(INT_MAX);
}

void PageRecovery::recordChangedPages()
{
    // Errors raised by the store's thread come out on each timeout, before anything else happens.
    reportError();
    // A copy under way takes the pages changed meanwhile when it is done.
    if (!m_enabled || m_copy)
        return;
    if (beginCopy())
        m_sliceTimer.start();
}

bool PageRecovery::beginCopy()
{
    for (auto& [editor, page] : m_pages) {
        // A page whose text is back to unmodified is skipped.
        if (!page.dirty || !editor->lines()->modified())
            continue;
        // Cleared before copying, so an edit made during the copy sets it again.
        page.dirty = false;
        if (page.slot < 0)
            page.slot = m_store.openSlot();
        // When no slot opens, the page is passed over with dirty now false; it is tried again only
        // after another edit. The folder error is logged only while no error has been reported
        // yet.
        if (page.slot < 0) {
            if (onLog && m_reportedError.empty()) {
                m_reportedError = "Cannot keep recovery files in " + m_store.folder();
                onLog(m_reportedError);
            }
            continue;
        }
        const document::Document& document = *editor->document();
        m_copy = Copy{editor, recordOf(editor, page), document.markerPrefixes(), 0};
        // Reserves the bytes the store holds plus two per line, so the text grows without
        // reallocation in most cases.
        m_copy->record.text.reserve(editor->lines()->textBytesHeld() +
                                    2 * static_cast<std::size_t>(editor->lines()->lineCount()));
        return true;
    }
    return false;
}

void PageRecovery::copyLines(int count)
{
    if (!m_copy)
        return;
    const view::EditorView* editor = m_copy->editor;
    const int lineCount = editor->lines()->lineCount();
    // Comparing count with the lines remaining, rather than adding count to nextLine, keeps
    // INT_MAX from overflowing. Example: with 50000 lines, nextLine 40000 and count 20000, 20000
    // >= 10000 gives last = 50000.
    const int last = count >= lineCount - m_copy->nextLine ? lineCount : m_copy->nextLine + count;
    editor->document()->appendWithMarkers(m_copy->record.text, m_copy->markers, m_copy->nextLine, last);
    m_copy->nextLine = last;
    if (last < lineCount)
        return;
    // The page must still be in m_pages; pageClosed drops its copy before erasing it. The record
    // is moved into the store.
    m_store.write(m_pages.at(editor).slot, std::move(m_copy->record));
    m_copy.reset();
}

void PageRecovery::copySlice()
{
    copyLines(kLinesPerSlice);
    // After a finished copy, the next dirty page starts in the same slice; the timer stops only
    // when no page is due.
    if (!m_copy && !beginCopy())
        m_sliceTimer.stop();
}

void PageRecovery::abortCopy()
{
    if (!m_copy)
        return;
    m_pages.at(m_copy->editor).dirty = true;
    m_copy.reset();
    m_sliceTimer.stop();
    if (m_enabled && !m_timer.isActive())
        m_timer.start();
}

void PageRecovery::drop(const view::EditorView* editor, Page& page)
{
    // Unlike abortCopy, the page is not marked dirty: it is to keep no file at all.
    if (m_copy && m_copy->editor == editor) {
        m_copy.reset();
        m_sliceTimer.stop();
    }
    page.dirty = false;
    if (page.slot >= 0)
        m_store.remove(page.slot);
    page.slot = -1;
}

RecoveryRecord PageRecovery::recordOf(const view::EditorView* editor, const Page& page) const
{
    const document::LineStore& lines = *editor->lines();
    RecoveryRecord record;
    if (hasFile(lines))
        record.documentPath = lines.fileName();
    else
        record.untitledName = lines.fileName();
    record.lineEnd = lineEndFor(lines.lineBreak());
    // Seconds since the epoch, as std::time returns them.
    record.writtenAt = static_cast<std::int64_t>(std::time(nullptr));
    record.disk = page.disk;
    record.fileKeepsMarkers = editor->hasOption(document::EditorOption::WriteMarkersOnSave);
    return record;
}

void PageRecovery::adopt(view::EditorView* editor, const RecoveryStore::Found& found)
{
    Page& page = m_pages[editor];
    // Any file the page already had is removed first, and the found one takes its place.
    drop(editor, page);
    if (found.record) {
        // The page takes back the line ends the record kept.
        editor->lines()->setLineBreak(lineBreakOf(found.record->lineEnd));
        page.disk = found.record->disk;
    }
    if (!m_enabled) {
        // The user keeps no recovery files: the text is in the page now, the file goes.
        m_store.discard(found);
        return;
    }
    // From here the found file is the page's slot, rewritten by its next copy.
    page.slot = m_store.adopt(found);
    // The file holds the page's text already.
    page.dirty = false;
}
std::string PageRecovery::fileOf(const view::EditorView* editor) const
{
    const auto it = m_pages.find(editor);
    return it == m_pages.end() || it->second.slot < 0 ? std::string() : m_store.fileOf(it->second.slot);
}

LineEnd PageRecovery::lineEndOf(const view::EditorView* editor) const
{
    return lineEndFor(editor->lines()->lineBreak());
}

void PageRecovery::reportError()
{
    const std::string error = m_store.lastError();
    // Each distinct error is logged once; the same error coming back again stays silent.
    if (error.empty() || error == m_reportedError)
        return;
    m_reportedError = error;
    if (onLog)
        onLog("Recovery file not written: " + error);
}

} // namespace kavro::app
