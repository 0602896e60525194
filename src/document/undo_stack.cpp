// The undo stack: items record what an edit replaced and the section tree before it.
#include <algorithm>

#include "document/document.h"
#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"

namespace kavro::document {

UndoStep::~UndoStep() { SectionRoot::release(sections); }

RedoStep::~RedoStep() { SectionRoot::release(sections); }

UndoStep* TextCursor::recordUndoStep(std::string_view oldText)
{
    // A new step: what was undone can no longer be redone.
    m_redoSteps.clear();
    auto item = std::make_unique<UndoStep>();
    item->caret = m_caret;
    item->spanStart = m_selectionStart;
    item->spanEnd = m_selectionEnd;
    item->collapsesOnMove = m_collapsesOnMove;
    // A sealed selection is the caret alone, whatever span a command set up for its edit (Delete marks
    // the character it takes); a user's selection is never sealed.
    item->selectedStart = m_collapsesOnMove ? m_caret : m_selectionStart;
    item->selectedEnd = m_collapsesOnMove ? m_caret : m_selectionEnd;
    item->selectionSealed = m_collapsesOnMove;
    item->replacedText.assign(oldText);
    item->sections = m_owner->sections()->rootForUndo();
    item->sections->addRef();
    // Trims that this command made before its edit move from the previous step to this one.
    if (!m_updateTrims.empty()) {
        if (!m_undoSteps.empty()) {
            std::vector<TrimmedBlanks>& trims = m_undoSteps.back()->trims;
            trims.erase(trims.end() - static_cast<std::ptrdiff_t>(m_updateTrimsOnNewest), trims.end());
        }
        item->trimsBefore = std::move(m_updateTrims);
        m_updateTrims.clear();
        m_updateTrimsOnNewest = 0;
    }
    if (static_cast<int>(m_undoSteps.size()) >= m_undoLimit && !m_undoSteps.empty())
        m_undoSteps.erase(m_undoSteps.begin());
    m_undoSteps.push_back(std::move(item));
    m_owner->reportChanges(Change::UndoStack);
    return m_undoSteps.back().get();
}

void TextCursor::undo()
{
    if (m_undoSteps.empty())
        return;
    LineStore* lines = m_owner->lines();
    UndoStep* item = m_undoSteps.back().get();
    UpdateScope bracket(lines);
    std::unique_ptr<RedoStep> redo = captureForRedo(*item);
    // Trims of this update that the step holds are restored with it.
    updateBoundary();
    lines->setReplaying(true);
    try {
        // Blanks trimmed after the step go back first, latest first, so the step is replayed on the
        // text exactly as it left it.
        for (auto it = item->trims.rbegin(); it != item->trims.rend(); ++it)
            if (lines->hasLine(it->line))
                lines->setLine(it->line, std::string(lines->line(it->line)) + it->blanks);
        m_selectionStart = item->spanStart;
        m_selectionEnd = item->spanEnd;
        m_collapsesOnMove = item->collapsesOnMove;
        replaceSelection(item->replacedText);
        // The step was made on a document without lines: it is left without lines again, and so
        // agrees with the section tree that the step kept.
        if (item->noLines && lines->lineCount() > 0)
            lines->removeLines(0, lines->lineCount());
        for (auto it = item->trimsBefore.rbegin(); it != item->trimsBefore.rend(); ++it)
            if (lines->hasLine(it->line))
                lines->setLine(it->line, std::string(lines->line(it->line)) + it->blanks);
    } catch (...) {
        lines->setReplaying(false);
        throw;
    }
    lines->setReplaying(false);
    m_owner->sections()->setRoot(item->sections);
    // The caret goes back without trimming the line it leaves: the text is to stay as it was. The
    // selection the step replaced is selected again.
    placeCaret(item->caret);
    restoreSelection(item->selectedStart, item->selectedEnd, item->selectionSealed);
    redo->step = std::move(m_undoSteps.back());
    m_undoSteps.pop_back();
    m_redoSteps.push_back(std::move(redo));
    m_owner->reportChanges(Change::UndoStack);
    // Replaces the pending bits, so undo leaves the modified flag as it is. Only the replayed lines
    // and those their comment state reaches are tokenized again: every other line is already current,
    // so the result equals a full pass.
    lines->settleAsUndo();
    m_owner->markAllChanged();
    bracket.close();
}

std::unique_ptr<RedoStep> TextCursor::captureForRedo(const UndoStep& item) const
{
    // The lines the undo will change: those of the step's text, and those its trims touch.
    const LineStore* lines = m_owner->lines();
    int first = std::min(item.spanStart.y, item.spanEnd.y);
    int last = std::max(item.spanStart.y, item.spanEnd.y);
    for (const std::vector<TrimmedBlanks>* trims : {&item.trims, &item.trimsBefore}) {
        for (const TrimmedBlanks& trim : *trims) {
            first = std::min(first, trim.line);
            last = std::max(last, trim.line);
        }
    }
    first = std::max(first, 0);
    last = std::min(last, lines->lineCount() - 1);
    auto redo = std::make_unique<RedoStep>();
    redo->firstLine = first;
    for (int y = first; y <= last; ++y)
        redo->lines.emplace_back(lines->line(y));
    redo->lineCount = lines->lineCount();
    redo->caret = m_caret;
    redo->selectionStart = m_selectionStart;
    redo->selectionEnd = m_selectionEnd;
    redo->collapsesOnMove = m_collapsesOnMove;
    redo->sections = m_owner->sections()->rootForUndo();
    redo->sections->addRef();
    // The step below the undone one becomes the newest; trims made from now on until the redo are added
    // to its list, and the redo takes them off again.
    if (m_undoSteps.size() >= 2)
        redo->undoTrimsBefore = m_undoSteps[m_undoSteps.size() - 2]->trims.size();
    return redo;
}

void TextCursor::redo()
{
    if (m_redoSteps.empty())
        return;
    LineStore* lines = m_owner->lines();
    std::unique_ptr<RedoStep> redo = std::move(m_redoSteps.back());
    m_redoSteps.pop_back();
    UpdateScope bracket(lines);
    updateBoundary();
    // The undo changed the lines from firstLine on and moved the rest by the lines it added or removed;
    // the same span now is replaced by the lines as they were.
    const int first = redo->firstLine;
    const int saved = static_cast<int>(redo->lines.size());
    const int current = saved + lines->lineCount() - redo->lineCount;
    lines->setReplaying(true);
    try {
        // Blanks trimmed since the undo go back first, latest first: the span below is then exactly as
        // the undo left it.
        for (auto it = redo->trims.rbegin(); it != redo->trims.rend(); ++it)
            if (lines->hasLine(it->line))
                lines->setLine(it->line, std::string(lines->line(it->line)) + it->blanks);
        if (current > 0)
            lines->removeLines(first, current);
        if (saved > 0) {
            lines->insertLines(first, saved);
            for (int k = 0; k < saved; ++k)
                lines->setLine(first + k, redo->lines[static_cast<std::size_t>(k)]);
        }
    } catch (...) {
        lines->setReplaying(false);
        throw;
    }
    lines->setReplaying(false);
    m_owner->sections()->setRoot(redo->sections);
    placeCaret(redo->caret);
    restoreSelection(redo->selectionStart, redo->selectionEnd, redo->collapsesOnMove);
    if (!m_undoSteps.empty()) {
        std::vector<TrimmedBlanks>& trims = m_undoSteps.back()->trims;
        if (trims.size() > redo->undoTrimsBefore)
            trims.resize(redo->undoTrimsBefore);
    }
    m_undoSteps.push_back(std::move(redo->step));
    m_owner->reportChanges(Change::UndoStack);
    // As undo: the modified flag stays as it is, and only the changed lines are tokenized again.
    lines->settleAsUndo();
    m_owner->markAllChanged();
    bracket.close();
}

void TextCursor::restoreSelection(TextPos start, TextPos end, bool sealing)
{
    // Only a selection that the caret ends and the document holds comes back; anything else would
    // leave the caret away from both ends.
    const int count = m_owner->lines()->lineCount();
    if (pointBefore(end, start) || (m_caret != start && m_caret != end) || start.y < 0 || end.y >= std::max(count, 1))
        return;
    m_selectionStart = start;
    m_selectionEnd = end;
    m_collapsesOnMove = sealing;
}

void TextCursor::clearUndo()
{
    m_redoSteps.clear();
    m_updateTrimsOnNewest = 0;
    if (m_undoSteps.empty())
        return;
    m_undoSteps.clear();
}

} // namespace kavro::document
