// The document of one editor view: ownership, the transaction and its settling, options, row mapping.
#include "document/document.h"

#include <algorithm>

#include "document/line_store.h"
#include "document/sections/section_markers.h"
#include "document/sections/section_tree.h"
#include "document/syntax/syntax_profile.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"

namespace kavro::document {

Document::Document()
{
    m_syntaxProfile = std::make_unique<SyntaxProfile>(this);
    m_lines = std::make_unique<LineStore>(*this, m_syntaxProfile.get());
    m_sections = std::make_unique<SectionTree>(*m_lines, *this);
    m_undoStack = std::make_unique<UndoStack>(*m_lines, *m_sections, *this);
    const CursorHost& host = *this;
    m_cursor = std::make_unique<TextCursor>(*m_lines, *m_sections, *m_undoStack, *this, host);
    m_undoStack->setCursor(m_cursor.get());
    // The sections move with the lines before the document hears of a reset.
    m_lines->addListener(m_sections.get());
    m_lines->addListener(this);
    m_lines->setMarkerSource(this);
}

Document::~Document()
{
    m_observer = nullptr;
    onChanged = nullptr;
    // Undo steps hold section trees; free them before the sections, then the rest in reverse order.
    m_cursor.reset();
    m_undoStack.reset();
    m_sections.reset();
    m_lines.reset();
    m_syntaxProfile.reset();
}

// ---- The transaction ----------------------------------------------------------------------------

void Document::beginTransaction()
{
    // A transaction opened while the outermost one settles (the modified flag set on the way) adds to
    // its record and settles with it.
    if (m_depth++ == 0 && !m_settling) {
        m_record = ChangeRecord();
        m_undoStack->updateBoundary();
    }
}

void Document::endTransaction()
{
    if (m_depth <= 0)
        return;
    if (--m_depth == 0 && !m_settling)
        finish();
}

void Document::finish()
{
    m_settling = true;
    try {
        // The pending work is read once: what settling notes on the way (the layout, a repaint) it does
        // itself.
        const PendingWork work = m_pending;
        if (work.testAnyFlag(Pending::TextChanged | Pending::SectionsChanged))
            m_lines->setModified(true);
        if (work.testFlag(Pending::LayoutDirty))
            m_sections->updateLayout();
        m_lines->settle(work);
        m_pending &=
            ~(Pending::TextChanged | Pending::SectionsChanged | Pending::RetokenizeAll | Pending::RetokenizeChanged);
    } catch (...) {
        // The observer still gets what changed, so that the view keeps working after the error.
        m_settling = false;
        m_pending = {};
        const ChangeRecord record = std::move(m_record);
        m_record = ChangeRecord();
        try {
            if (m_observer != nullptr)
                m_observer->documentChanged(record);
        } catch (...) {
        }
        throw;
    }
    m_settling = false;
    m_undoStack->updateBoundary();
    // The record is taken first: the observer or a change handler may open a transaction of its own,
    // which delivers its own record.
    const ChangeRecord record = std::move(m_record);
    m_record = ChangeRecord();
    if (m_observer != nullptr)
        m_observer->documentChanged(record);
    if (record.changes && onChanged)
        onChanged(this, record.changes);
}

// ---- Options and reports ------------------------------------------------------------------------

void Document::setOptions(EditorOptions value)
{
    if (value == m_options)
        return;
    Transaction bracket(this);
    const EditorOptions changed = value ^ m_options;
    m_options = value;
    const EditorOptions captionBits = EditorOption::FileNameInTab | EditorOption::FileNameInWindowTitle;
    if (changed & value & captionBits)
        fileNameChanged(m_lines->fileName());
    if (changed.testAnyFlag(EditorOption::AutoGutterWidth | EditorOption::SectionsBesideText))
        m_record.addAll();
    m_record.changes |= Change::Options;
    bracket.close();
}

void Document::reportChanges(Changes items)
{
    Transaction bracket(inTransaction() ? nullptr : this);
    m_record.changes |= items;
    bracket.close();
}

void Document::fileNameChanged(const std::string& fileName)
{
    Transaction bracket(inTransaction() ? nullptr : this);
    if (hasOption(EditorOption::FileNameInTab))
        m_record.tabCaption = fileName;
    if (hasOption(EditorOption::FileNameInWindowTitle))
        m_record.windowCaption = fileName;
    bracket.close();
}

void Document::addMarkers(std::vector<std::string>& lines) const { writeMarkers(*m_sections->root(), lines); }

std::map<int, std::string> Document::markerPrefixes() const
{
    return document::markerPrefixes(*m_sections->root(), m_lines->lineCount());
}

void Document::appendWithMarkers(std::string& text, const std::map<int, std::string>& prefixes, int first,
                                 int last) const
{
    auto next = prefixes.lower_bound(first);
    for (int i = first; i < last; ++i) {
        if (next != prefixes.end() && next->first == i) {
            text += next->second;
            ++next;
        }
        text += m_lines->line(i);
        text += "\r\n";
    }
}

std::string Document::textWithMarkers() const
{
    const int count = m_lines->lineCount();
    const std::map<int, std::string> prefixes = markerPrefixes();
    // textBytesHeld counts dead texts too, so this is room enough.
    std::size_t size = m_lines->textBytesHeld() + 2 * static_cast<std::size_t>(count);
    for (const auto& [line, prefix] : prefixes)
        size += prefix.size();
    std::string text;
    text.reserve(size);
    appendWithMarkers(text, prefixes, 0, count);
    return text;
}

void Document::resetView()
{
    Transaction bracket(inTransaction() ? nullptr : this);
    m_options &= ~(EditorOption::ReadOnly | EditorOption::Overwrite);
    m_record.reset = true;
    m_cursor->reset();
    m_undoStack->clear();
    m_undoStack->updateBoundary();
    bracket.close();
}

// ---- Repaints -----------------------------------------------------------------------------------

void Document::markLinesChanged(int first, int last)
{
    // Inside a transaction (or while one settles) the record is delivered at its end; outside, a
    // transaction of its own delivers it.
    Transaction bracket(inTransaction() ? nullptr : this);
    m_record.addLines(first, last);
    bracket.close();
}

void Document::markLinesShifted(int line)
{
    Transaction bracket(inTransaction() ? nullptr : this);
    m_record.addShift(line);
    bracket.close();
}

void Document::markAllChanged()
{
    Transaction bracket(inTransaction() ? nullptr : this);
    m_record.addAll();
    bracket.close();
}

// ---- Rows ---------------------------------------------------------------------------------------

int Document::mapLine(int value, MapDirection direction) const
{
    return direction == MapDirection::LineToRow ? m_sections->lineRow(value) : m_sections->rowLine(value);
}

int Document::lineAtRowOffset(int line, int delta, bool clamp) const
{
    int v = mapLine(line, MapDirection::LineToRow) + delta;
    if (clamp)
        v = std::clamp(v, 0, std::max(m_sections->rowCount() - 1, 0));
    return mapLine(v, MapDirection::RowToLine);
}

} // namespace kavro::document
