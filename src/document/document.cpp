// The document of one editor control: ownership, change batching, repaint records, options, row mapping.
#include "document/document.h"

#include <algorithm>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/syntax/syntax_profile.h"
#include "document/text_cursor.h"

namespace kavro::document {

// ---- Update record ------------------------------------------------------------------------------

void ChangeRecord::addLines(int first, int last)
{
    if (first > last)
        return;
    if (!lines.empty()) {
        LineSpan& back = lines.back();
        // Joins the last range when it touches or overlaps it, the usual case of a walk down the lines.
        if (first <= back.last + 1 && last >= back.first - 1) {
            back.first = std::min(back.first, first);
            back.last = std::max(back.last, last);
            return;
        }
        if (lines.size() >= kMaxRanges) {
            for (const LineSpan& r : lines) {
                first = std::min(first, r.first);
                last = std::max(last, r.last);
            }
            lines.assign(1, LineSpan{first, last});
            return;
        }
    }
    lines.push_back(LineSpan{first, last});
}

bool ChangeRecord::contains(int line) const
{
    for (const LineSpan& r : lines)
        if (line >= r.first && line <= r.last)
            return true;
    return false;
}

// ---- Document -----------------------------------------------------------------------------------

Document::Document()
{
    m_lines = std::make_unique<LineStore>(this);
    m_cursor = std::make_unique<TextCursor>(this);
    m_sections = std::make_unique<SectionTree>(this);
    m_syntaxProfile = std::make_unique<SyntaxProfile>(this);
}

Document::~Document()
{
    m_observer = nullptr;
    // Undo items hold section trees; free them before the sections, then the rest in reverse order.
    m_syntaxProfile.reset();
    m_sections.reset();
    m_cursor.reset();
    m_lines.reset();
}

void Document::setOptions(EditorOptions value)
{
    if (value == m_options)
        return;
    const EditorOptions changed = value ^ m_options;
    m_options = value;
    const EditorOptions captionBits = EditorOption::FileNameInTab | EditorOption::FileNameInWindowTitle;
    if (changed & value & captionBits)
        m_lines->setFileName(m_lines->fileName());
    if (changed.testAnyFlag(EditorOption::AutoGutterWidth | EditorOption::SectionsBesideText))
        markAllChanged();
    reportChanges(Change::Options);
}

void Document::reportChanges(Changes items)
{
    if (!items) {
        m_pendingChanges = {};
        return;
    }
    m_pendingChanges |= items;
    // While the outermost update settles, reports still go straight through (the host sees the modified
    // flag turn on before the layout is done); only an open update holds them back.
    if (m_lines && m_lines->updateCount() > 0)
        return;
    const Changes delivered = m_pendingChanges;
    m_pendingChanges = {};
    if (onChanged)
        onChanged(this, delivered);
}

void Document::updateStarted()
{
    if (m_cursor != nullptr)
        m_cursor->updateBoundary();
    if (m_observer != nullptr)
        m_observer->hideTextCaret();
}

void Document::updateFinished()
{
    // The record is taken first: a screen or change handler may open an update of its own.
    const ChangeRecord record = std::move(m_record);
    m_record = ChangeRecord();
    if (m_cursor != nullptr)
        m_cursor->updateBoundary();
    if (m_observer != nullptr)
        m_observer->updateFinished(record);
    if (m_pendingChanges && m_lines->updateCount() == 0) {
        const Changes delivered = m_pendingChanges;
        m_pendingChanges = {};
        if (onChanged)
            onChanged(this, delivered);
    }
}

void Document::markLinesChanged(int first, int last)
{
    // Inside an update (or while one settles) the record is delivered at its end; outside, an update of
    // its own delivers it. Opening one while an update settles would drop the changes it has pending.
    const UpdateScope bracket(m_lines->updating() ? nullptr : m_lines.get());
    m_record.addLines(first, last);
}

void Document::markLinesShifted(int line)
{
    const UpdateScope bracket(m_lines->updating() ? nullptr : m_lines.get());
    m_record.addShift(line);
}

void Document::markAllChanged()
{
    const UpdateScope bracket(m_lines->updating() ? nullptr : m_lines.get());
    m_record.addAll();
}

void Document::scrollIntoView(int col, int line, int marginChars)
{
    if (m_observer != nullptr)
        m_observer->scrollIntoView(col, line, marginChars);
}

void Document::showFileName(const std::string& fileName)
{
    if (m_observer == nullptr)
        return;
    if (hasOption(EditorOption::FileNameInTab))
        m_observer->showFileName(CaptionPlace::TabSheet, fileName);
    if (hasOption(EditorOption::FileNameInWindowTitle))
        m_observer->showFileName(CaptionPlace::FormCaption, fileName);
}

void Document::resetView()
{
    m_options &= static_cast<EditorOptions>(~(EditorOption::ReadOnly | EditorOption::Overwrite));
    if (m_observer != nullptr)
        m_observer->resetView();
    if (m_cursor != nullptr)
        m_cursor->reset();
}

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
