// Copy, cut and paste with the private text that carries section markers, and the section commands
// at the caret.
#include <algorithm>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/section_markers.h"
#include "editor/model/sections.h"
#include "editor/model/text_lines.h"

std::string TLXSynMemoRange::GetSelTextWithMarkers() const
{
    const TLXSynMemoStrings* lines = FOwner->Lines();
    TLXSynMemoSections* sections = FOwner->Sections();
    const TPoint s = FSelStart;
    const TPoint e = FSelEnd;
    if (!lines->IsValidLine(s.Y) || !lines->IsValidLine(e.Y))
        return {};
    const int a = s.X > 0 ? s.Y + 1 : s.Y;
    // A selection that ends at the end of its last line takes that line whole. The CRLF after it
    // is cut off again at the end, as the selection holds no line break there.
    const int b = e.X < static_cast<int>(lines->Get(e.Y).size()) ? e.Y - 1 : e.Y;
    std::string text;
    if (s.X > 0) {
        const std::string_view first = lines->Get(s.Y);
        if (static_cast<std::size_t>(s.X) < first.size())
            text.append(first, static_cast<std::size_t>(s.X), std::string::npos);
        text += "\r\n";
    }
    // Only sections that lie wholly inside the whole lines a..b get markers.
    for (int i = a; i <= b; ++i) {
        const TLXSynMemoSection* section = sections->SectionOfLine(i);
        // A section gets markers only when both its opener and its closer lie in a..b. Lines whose
        // section has level 0 get no marker.
        if (section->Level > 0 && i == section->FirstLine && section->LastLine <= b)
            text += section->Collapsed ? kMarkerCollapsed : kMarkerExpanded;
        else if (section->Level > 0 && i == section->LastLine && section->FirstLine >= a)
            text += kMarkerEnd;
        text += lines->Get(i);
        text += "\r\n";
    }
    if (b < e.Y)
        text.append(lines->Get(e.Y), 0, static_cast<std::size_t>(e.X));
    else if (text.size() >= 2)
        text.resize(text.size() - 2);
    return text;
}

void TLXSynMemoRange::CopyToClipboard()
{
    if (SelectionIsEmpty() || FOwner->Clipboard() == nullptr)
        return;
    // The plain text always goes to the clipboard. The marked text is added only for a selection
    // over more than one line, and only when the option to skip sections on copy is off.
    const std::string plain = GetSelText();
    // The private text ends at its first NUL on the clipboard; a text holding one travels as plain text
    // only, whole, rather than cut short with its sections closed on the wrong lines.
    if (!FOwner->HasOption(smoSkipSectionsOnCopy) && FSelStart.Y != FSelEnd.Y &&
        plain.find('\0') == std::string::npos) {
        const std::string marked = GetSelTextWithMarkers();
        FOwner->Clipboard()->SetContent(plain, &marked);
    } else {
        FOwner->Clipboard()->SetContent(plain, nullptr);
    }
}

void TLXSynMemoRange::CutToClipboard()
{
    if (SelectionIsEmpty() || FOwner->HasOption(smoReadOnly))
        return;
    // Copying comes first, since ReplaceSelection with an empty text then deletes the selected
    // text. An empty selection or a read-only document cuts nothing.
    CopyToClipboard();
    ReplaceSelection("");
}

void TLXSynMemoRange::PasteFromClipboard()
{
    TLXClipboard* clipboard = FOwner->Clipboard();
    if (FOwner->HasOption(smoReadOnly) || clipboard == nullptr)
        return;
    TLXSynMemoStrings* lines = FOwner->Lines();
    // The bracket makes the whole paste one update. Close settles it here, and the destructor
    // closes it only when an exception leaves first.
    TLXUpdateBracket bracket(lines);
    // Text with sections is taken over plain text whenever the clipboard holds it and the skip
    // option is off.
    if (!FOwner->HasOption(smoSkipSectionsOnPaste) && clipboard->HasSections())
        PasteWithSections(clipboard->GetSections());
    else if (clipboard->HasText())
        ReplaceSelection(clipboard->GetText());
    bracket.Close();
}

void TLXSynMemoRange::PasteWithSections(std::string text)
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXUpdateBracket bracket(lines);
    // y is read before ReplaceSelection changes the selection. Marker line numbers count from the
    // first pasted line, which lands on line y, so a span 1..3 pasted at y = 10 becomes the
    // section 11..13.
    const int y = FSelStart.Y;
    // Pasted into the middle of a line, the first line is no whole line and cannot open a section.
    if (FSelStart.X > 0 && MarkerKind(text) != TLXMarker::None)
        text.erase(0, kMarkerLength);
    // Once the first line's opener is erased, its closer has no match, so ExtractMarkers strips
    // that closer and makes no section of it.
    const std::vector<TLXSectionSpan> spans = ExtractMarkers(text);
    ReplaceSelection(text);
    FOwner->Sections()->UpdateLayout();
    for (const TLXSectionSpan& span : spans)
        FOwner->Sections()->AddSection(span.FirstLine + y, span.LastLine + y, span.Collapsed);
    bracket.Close();
}

// Takes the markers out of text and returns the sections they formed, numbered from the text's
// first line. The text is rebuilt with CRLF after every line, the last one included.
std::vector<TLXSectionSpan> TLXSynMemoRange::ExtractMarkers(std::string& text)
{
    std::vector<std::string> split = SplitLines(text);

    // Sections are listed as they close, inner ones first; an unclosed opener makes none.
    std::vector<TLXSectionSpan> spans;
    std::vector<TLXSectionSpan> open;
    for (std::size_t i = 0; i < split.size(); ++i) {
        const TLXMarker kind = MarkerKind(split[i]);
        const int index = static_cast<int>(i);
        if (kind == TLXMarker::Expanded || kind == TLXMarker::Collapsed) {
            open.push_back(TLXSectionSpan{index, -1, kind == TLXMarker::Collapsed});
        } else if (kind == TLXMarker::End && !open.empty()) {
            open.back().LastLine = index;
            spans.push_back(open.back());
            open.pop_back();
        }
        // Every marker is stripped, whether it was matched or not.
        if (kind != TLXMarker::None)
            split[i].erase(0, kMarkerLength);
    }
    text.clear();
    for (const std::string& line : split) {
        text += line;
        text += "\r\n";
    }
    return spans;
}

// ---- Section commands ---------------------------------------------------------------------------

void TLXSynMemoRange::CollapseSectionAtCaret(bool nested)
{
    TLXSynMemoSections* sections = FOwner->Sections();
    const TLXLineRole role = sections->LineRole(FCaretPos.Y);
    if (role == TLXLineRole::Inner || role == TLXLineRole::Closer) {
        const TLXSynMemoSection* section = sections->SectionOfLine(FCaretPos.Y);
        SetCaretPos(TPoint{0, section->Level == 0 ? 0 : section->FirstLine});
    }
    sections->Collapse(FCaretPos.Y, nested, nested);
}

void TLXSynMemoRange::ExpandSectionAtCaret(bool nested) { FOwner->Sections()->Expand(FCaretPos.Y, nested, false); }

void TLXSynMemoRange::RemoveSectionAtCaret(bool nested)
{
    // The selection is read before ResetSelection so that the undo step can keep it. PushUndo gets
    // an empty text and runs before RemoveSection, since the command replaces no text.
    const TPoint selStart = FSelStart;
    const TPoint selEnd = FSelEnd;
    const bool sealing = FSealing;
    ResetSelection();
    TLXSynMemoUndoItem* item = PushUndo("");
    // Undo selects again what was selected before the command.
    item->SelectedStart = selStart;
    item->SelectedEnd = selEnd;
    item->SelectionSealed = sealing;
    FOwner->Sections()->RemoveSection(FCaretPos.Y, nested);
}

void TLXSynMemoRange::CreateSectionFromSelection()
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXSynMemoSections* sections = FOwner->Sections();
    TLXUpdateBracket bracket(lines);
    // For a selection over several lines, both end lines must have the Inner role; otherwise
    // nothing changes but the final caret move.
    if (FSelStart.Y != FSelEnd.Y) {
        if (sections->LineRole(FSelStart.Y) == TLXLineRole::Inner &&
            sections->LineRole(FSelEnd.Y) == TLXLineRole::Inner) {
            TLXSynMemoUndoItem* item = PushUndo("");
            item->SelStart = item->SelEnd = FCaretPos;
            item->Sealing = true;
            sections->AddSection(FSelStart.Y, FSelEnd.Y, false);
            ResetSelection();
        }
    } else if (lines->IsValidLine(FCaretPos.Y) && sections->LineRole(FCaretPos.Y) == TLXLineRole::Inner) {
        const int y = FCaretPos.Y;
        const TPoint selStart = FSelStart;
        const TPoint selEnd = FSelEnd;
        const bool sealing = FSealing;
        ResetSelection();
        TLXSynMemoUndoItem* item = PushUndo("");
        item->SelectedStart = selStart;
        item->SelectedEnd = selEnd;
        item->SelectionSealed = sealing;
        if (y + 1 < lines->Count()) {
            item->SelStart = TPoint{0, y + 1};
            item->SelEnd = TPoint{0, y + 2};
        } else {
            // On the last line there is no line after the inserted one: undo joins it back instead.
            item->SelStart = TPoint{static_cast<int>(lines->Get(y).size()), y};
            item->SelEnd = TPoint{0, y + 1};
        }
        item->Sealing = false;
        lines->Insert(y + 1, "");
        sections->AddSection(y, y + 1, false);
    }
    // In every branch, including when no section was made, the caret ends at column 0 of
    // FSelStart.Y as it stands now.
    SetCaretPos(TPoint{0, FSelStart.Y});
    bracket.Close();
}

void TLXSynMemoRange::JumpToSection(bool forward)
{
    TLXSynMemoSections* sections = FOwner->Sections();
    // Sections that are not visible are skipped. When the walk runs out of sections, the caret
    // stays where it was.
    TLXSynMemoSection* section = sections->SectionOfLine(FCaretPos.Y);
    for (;;) {
        section = forward ? sections->NextSection(section) : sections->PrevSection(section);
        if (section == nullptr)
            return;
        if (sections->IsSectionVisible(section)) {
            SetCaretPos(TPoint{0, section->FirstLine});
            return;
        }
    }
}
