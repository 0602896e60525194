// The undo stack of a document: steps that record what an edit replaced and the section tree before it,
// and the steps undo took back, which redo brings back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/edit_session.h"
#include "document/text_types.h"

namespace kavro::document {

class LineStore;
class SectionRoot;
class SectionTree;
class TextCursor;

// Blanks cut off the end of a line when the caret left it; kept so that undo can put them back.
struct TrimmedBlanks {
    int line = 0;
    std::string blanks;
};

// One undo step: what the edit replaced and the section tree as it was before it.
class UndoStep {
public:
    UndoStep() = default;
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    TextPos caret;
    // The span that undo replaces by Text: the text the step put in.
    TextPos spanStart;
    TextPos spanEnd;
    bool collapsesOnMove = true;
    std::string replacedText;
    // The selection before the step, which undo selects again.
    TextPos selectedStart;
    TextPos selectedEnd;
    bool selectionSealed = true;
    // One counted reference to a section tree root, released with the item.
    SectionRoot* sections = nullptr;
    // The document had no lines before the step: undo takes away the line the step gave it.
    bool noLines = false;
    // Trailing blanks trimmed after the step's edit, in the order they were cut; undo restores them
    // first, so that the edit is taken back on the text exactly as it left it.
    std::vector<TrimmedBlanks> trims;
    // Blanks trimmed before the edit by the same command (Backspace steps the caret up a line before it
    // joins); undo restores them after the edit is taken back.
    std::vector<TrimmedBlanks> trimsBefore;
};

// One redo step: a step that undo took back, and the lines it changed as they stood before the undo, so
// that redo puts them back exactly and the step becomes undoable again.
class RedoStep {
public:
    RedoStep() = default;
    ~RedoStep();
    RedoStep(const RedoStep&) = delete;
    RedoStep& operator=(const RedoStep&) = delete;

    std::unique_ptr<UndoStep> step;
    int firstLine = 0;
    std::vector<std::string> lines;
    // The document's line count before the undo.
    int lineCount = 0;
    TextPos caret;
    TextPos selectionStart;
    TextPos selectionEnd;
    bool collapsesOnMove = true;
    // One counted reference to the section tree before the undo.
    SectionRoot* sections = nullptr;
    // Blanks trimmed while this was the newest redo step, in the order they were cut; redo puts them
    // back first, so that it starts from the text exactly as the undo left it.
    std::vector<TrimmedBlanks> trims;
    // How many trims the newest undo step held when this step was undone. The newest undo step also
    // records the trims made meanwhile; redo takes them off it again, since the text they were cut
    // from is gone once the step is redone.
    std::size_t undoTrimsBefore = 0;
};

class UndoStack {
public:
    UndoStack(LineStore& lines, SectionTree& sections, EditSession& session);
    ~UndoStack();
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    // The caret whose edits the stack records and replays.
    void setCursor(TextCursor* cursor) { m_cursor = cursor; }

    // A new step for an edit about to be made at the caret, with the text it will replace: what was
    // undone can no longer be redone.
    UndoStep* record(std::string_view oldText);
    // Blanks cut off a line the caret left: not an edit of its own, remembered so that undo and redo
    // put the text back exactly.
    void noteTrim(int line, std::string blanks);
    // An outermost transaction begins or ends: a step recorded during one owns the trims made in it
    // before the step.
    void updateBoundary();

    void undo();
    bool canUndo() const { return !m_undoSteps.empty(); }
    // Redo takes back the last undo: text, caret, selection and section tree as they were before it. Any
    // new step empties the redo list; the undo limit counts both lists together.
    void redo();
    bool canRedo() const { return !m_redoSteps.empty(); }
    void clear();
    // Oldest first.
    const std::vector<std::unique_ptr<UndoStep>>& undoSteps() const { return m_undoSteps; }
    // Newest last.
    const std::vector<std::unique_ptr<RedoStep>>& redoSteps() const { return m_redoSteps; }
    int undoLimit() const { return m_undoLimit; }

private:
    // What redo needs to take back the undo of the step.
    std::unique_ptr<RedoStep> captureForRedo(const UndoStep& item) const;
    // Puts trimmed blanks back, latest first.
    void putBack(const std::vector<TrimmedBlanks>& trims);

    LineStore& m_lines;
    SectionTree& m_sections;
    EditSession& m_session;
    TextCursor* m_cursor = nullptr;
    int m_undoLimit = 100;
    std::vector<std::unique_ptr<UndoStep>> m_undoSteps;
    // Newest last.
    std::vector<std::unique_ptr<RedoStep>> m_redoSteps;
    // Trims made in the current outermost transaction that no step of it has taken yet, and how many
    // of them stand, meanwhile, at the end of the newest step's list.
    std::vector<TrimmedBlanks> m_updateTrims;
    std::size_t m_updateTrimsOnNewest = 0;
};

} // namespace kavro::document
