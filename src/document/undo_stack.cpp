// The undo stack: steps record what an edit replaced and the section tree before it; undo replays the
// replaced text through the caret's edit primitive, redo puts back the lines the undo changed.
#include "document/undo_stack.h"

#include <algorithm>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"

namespace kavro::document {

UndoStep::~UndoStep() { SectionRoot::release(sections); }

RedoStep::~RedoStep() { SectionRoot::release(sections); }

UndoStack::UndoStack(LineStore& lines, SectionTree& sections, EditSession& session)
    : m_lines(lines), m_sections(sections), m_session(session)
{
    m_undoSteps.reserve(100);
}

UndoStack::~UndoStack() = default;

UndoStep* UndoStack::record(std::string_view oldText)
{
    const TextCursor& cursor = *m_cursor;
    // A new step: what was undone can no longer be redone.
    m_redoSteps.clear();
    auto item = std::make_unique<UndoStep>();
    item->caret = cursor.caret();
    item->spanStart = cursor.selectionStart();
    item->spanEnd = cursor.selectionEnd();
    item->collapsesOnMove = cursor.collapsesOnMove();
    // A sealed selection is the caret alone, whatever span a command set up for its edit (Delete marks
    // the character it takes); a user's selection is never sealed.
    item->selectedStart = cursor.collapsesOnMove() ? cursor.caret() : cursor.selectionStart();
    item->selectedEnd = cursor.collapsesOnMove() ? cursor.caret() : cursor.selectionEnd();
    item->selectionSealed = cursor.collapsesOnMove();
    item->replacedText.assign(oldText);
    item->sections = m_sections.rootForUndo();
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
    Transaction bracket(m_session.inTransaction() ? nullptr : &m_session);
    m_session.record().changes |= Change::UndoStack;
    bracket.close();
    return m_undoSteps.back().get();
}

void UndoStack::noteTrim(int line, std::string blanks)
{
    // The newest step remembers it, so that undoing that step starts from the text it left behind,
    // unless the command that trimmed goes on to record a step, which then owns it. The newest redo step
    // remembers it too, so that redo puts back exactly the text of before its undo. With no step to
    // undo or redo and none to come, no undo can need it.
    TrimmedBlanks trim{line, std::move(blanks)};
    if (!m_undoSteps.empty()) {
        m_undoSteps.back()->trims.push_back(trim);
        ++m_updateTrimsOnNewest;
    }
    if (!m_redoSteps.empty())
        m_redoSteps.back()->trims.push_back(trim);
    m_updateTrims.push_back(std::move(trim));
}

void UndoStack::updateBoundary()
{
    m_updateTrims.clear();
    m_updateTrimsOnNewest = 0;
}

void UndoStack::putBack(const std::vector<TrimmedBlanks>& trims)
{
    for (auto it = trims.rbegin(); it != trims.rend(); ++it)
        if (m_lines.hasLine(it->line))
            m_lines.setLine(it->line, std::string(m_lines.line(it->line)) + it->blanks);
}

void UndoStack::undo()
{
    if (m_undoSteps.empty())
        return;
    TextCursor& cursor = *m_cursor;
    UndoStep* item = m_undoSteps.back().get();
    Transaction bracket(m_session);
    std::unique_ptr<RedoStep> redo = captureForRedo(*item);
    // Trims of this transaction that the step holds are restored with it.
    updateBoundary();
    m_session.setReplaying(true);
    try {
        // Blanks trimmed after the step go back first, latest first, so the step is replayed on the
        // text exactly as it left it.
        putBack(item->trims);
        cursor.replaceSpan(item->spanStart, item->spanEnd, item->collapsesOnMove, item->replacedText);
        // The step was made on a document without lines: it is left without lines again, and so
        // agrees with the section tree that the step kept.
        if (item->noLines && m_lines.lineCount() > 0)
            m_lines.removeLines(0, m_lines.lineCount());
        putBack(item->trimsBefore);
    } catch (...) {
        m_session.setReplaying(false);
        throw;
    }
    m_session.setReplaying(false);
    m_sections.setRoot(item->sections);
    // The caret goes back without trimming the line it leaves: the text is to stay as it was. The
    // selection the step replaced is selected again.
    cursor.placeCaret(item->caret);
    cursor.restoreSelection(item->selectedStart, item->selectedEnd, item->selectionSealed);
    redo->step = std::move(m_undoSteps.back());
    m_undoSteps.pop_back();
    m_redoSteps.push_back(std::move(redo));
    m_session.record().changes |= Change::UndoStack;
    // Replaces the pending work, so undo leaves the modified flag as it is. Only the replayed lines and
    // those their comment state reaches are tokenized again: every other line is already current, so
    // the result equals a full pass.
    m_session.settleAsUndo();
    m_session.record().addAll();
    bracket.close();
}

std::unique_ptr<RedoStep> UndoStack::captureForRedo(const UndoStep& item) const
{
    const TextCursor& cursor = *m_cursor;
    // The lines the undo will change: those of the step's text, and those its trims touch.
    int first = std::min(item.spanStart.y, item.spanEnd.y);
    int last = std::max(item.spanStart.y, item.spanEnd.y);
    for (const std::vector<TrimmedBlanks>* trims : {&item.trims, &item.trimsBefore}) {
        for (const TrimmedBlanks& trim : *trims) {
            first = std::min(first, trim.line);
            last = std::max(last, trim.line);
        }
    }
    first = std::max(first, 0);
    last = std::min(last, m_lines.lineCount() - 1);
    auto redo = std::make_unique<RedoStep>();
    redo->firstLine = first;
    for (int y = first; y <= last; ++y)
        redo->lines.emplace_back(m_lines.line(y));
    redo->lineCount = m_lines.lineCount();
    redo->caret = cursor.caret();
    redo->selectionStart = cursor.selectionStart();
    redo->selectionEnd = cursor.selectionEnd();
    redo->collapsesOnMove = cursor.collapsesOnMove();
    redo->sections = m_sections.rootForUndo();
    redo->sections->addRef();
    // The step below the undone one becomes the newest; trims made from now on until the redo are added
    // to its list, and the redo takes them off again.
    if (m_undoSteps.size() >= 2)
        redo->undoTrimsBefore = m_undoSteps[m_undoSteps.size() - 2]->trims.size();
    return redo;
}

void UndoStack::redo()
{
    if (m_redoSteps.empty())
        return;
    TextCursor& cursor = *m_cursor;
    std::unique_ptr<RedoStep> redo = std::move(m_redoSteps.back());
    m_redoSteps.pop_back();
    Transaction bracket(m_session);
    updateBoundary();
    // The undo changed the lines from FirstLine on and moved the rest by the lines it added or removed;
    // the same span now is replaced by the lines as they were.
    const int first = redo->firstLine;
    const int saved = static_cast<int>(redo->lines.size());
    const int current = saved + m_lines.lineCount() - redo->lineCount;
    m_session.setReplaying(true);
    try {
        // Blanks trimmed since the undo go back first, latest first: the span below is then exactly as
        // the undo left it.
        putBack(redo->trims);
        if (current > 0)
            m_lines.removeLines(first, current);
        if (saved > 0) {
            m_lines.insertLines(first, saved);
            for (int k = 0; k < saved; ++k)
                m_lines.setLine(first + k, redo->lines[static_cast<std::size_t>(k)]);
        }
    } catch (...) {
        m_session.setReplaying(false);
        throw;
    }
    m_session.setReplaying(false);
    m_sections.setRoot(redo->sections);
    cursor.placeCaret(redo->caret);
    cursor.restoreSelection(redo->selectionStart, redo->selectionEnd, redo->collapsesOnMove);
    if (!m_undoSteps.empty()) {
        std::vector<TrimmedBlanks>& trims = m_undoSteps.back()->trims;
        if (trims.size() > redo->undoTrimsBefore)
            trims.resize(redo->undoTrimsBefore);
    }
    m_undoSteps.push_back(std::move(redo->step));
    m_session.record().changes |= Change::UndoStack;
    // As undo: the modified flag stays as it is, and only the changed lines are tokenized again.
    m_session.settleAsUndo();
    m_session.record().addAll();
    bracket.close();
}

void UndoStack::clear()
{
    m_redoSteps.clear();
    m_updateTrimsOnNewest = 0;
    if (m_undoSteps.empty())
        return;
    m_undoSteps.clear();
}

} // namespace kavro::document
