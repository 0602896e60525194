// Copy, cut and paste with the private text that carries section markers, and the section commands
// at the caret.
#include <algorithm>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/model/text_lines.h"

namespace {

const char* const kOpenExpanded = "{<+}";
const char* const kOpenCollapsed = "{<-}";
const char* const kClose = "{>>}";

} // namespace

std::string TLXSynMemoRange::GetSelTextWithMarkers() const
{
    const TLXSynMemoStrings* lines = FOwner->Lines();
    TLXSynMemoSections* sections = FOwner->Sections();
    const TPoint s = SelStart;
    const TPoint e = SelEnd;
    if (!lines->IsValidLine(s.Y) || !lines->IsValidLine(e.Y))
        return {};
    const int a = s.X > 0 ? s.Y + 1 : s.Y;
    const int b = e.X < static_cast<int>(lines->Get(e.Y).size()) ? e.Y - 1 : e.Y;
    std::string text;
    if (s.X > 0) {
        const std::string& first = lines->Get(s.Y);
        if (static_cast<std::size_t>(s.X) < first.size())
            text.append(first, static_cast<std::size_t>(s.X), std::string::npos);
        text += "\r\n";
    }
    // Only sections that lie wholly inside the whole lines a..b get markers.
    for (int i = a; i <= b; ++i) {
        const TLXSynMemoSection* section = sections->SectionOfLine(i);
        if (section->Level > 0 && i == section->FirstLine && section->LastLine <= b)
            text += section->Collapsed ? kOpenCollapsed : kOpenExpanded;
        else if (section->Level > 0 && i == section->LastLine && section->FirstLine >= a)
            text += kClose;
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
    if (SelectionIsEmpty() || FOwner->Clipboard == nullptr)
        return;
    const std::string plain = GetSelText();
    if (!FOwner->HasOption(smoSkipSectionsOnCopy) && SelStart.Y != SelEnd.Y) {
        const std::string marked = GetSelTextWithMarkers();
        FOwner->Clipboard->SetContent(plain, &marked);
    } else {
        FOwner->Clipboard->SetContent(plain, nullptr);
    }
}

void TLXSynMemoRange::CutToClipboard()
{
    if (SelectionIsEmpty() || FOwner->HasOption(smoReadOnly))
        return;
    CopyToClipboard();
    ReplaceSelection("");
}

void TLXSynMemoRange::PasteFromClipboard()
{
    TLXClipboard* clipboard = FOwner->Clipboard;
    if (FOwner->HasOption(smoReadOnly) || clipboard == nullptr)
        return;
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXUpdateBracket bracket(lines);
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
    const int y = SelStart.Y;
    // Pasted into the middle of a line, the first line is no whole line and cannot open a section.
    if (SelStart.X > 0 && TLXSynMemoSections::MarkerKind(text) != 0)
        text.erase(0, 4);
    std::vector<std::pair<int, int>> pairs;
    ExtractMarkers(text, pairs);
    ReplaceSelection(text);
    FOwner->Sections()->UpdateLayout();
    for (const auto& [first, last] : pairs)
        FOwner->Sections()->AddSection(std::abs(first) - 1 + y, last + y, first < 0);
    bracket.Close();
}

void TLXSynMemoRange::ExtractMarkers(std::string& text, std::vector<std::pair<int, int>>& pairs)
{
    std::vector<std::string> split = SplitLines(text);

    std::vector<int> open;
    for (std::size_t i = 0; i < split.size(); ++i) {
        const int kind = TLXSynMemoSections::MarkerKind(split[i]);
        const int index = static_cast<int>(i);
        if (kind == 1)
            open.push_back(index + 1);
        else if (kind == 2)
            open.push_back(-(index + 1));
        else if (kind == 3 && !open.empty()) {
            pairs.emplace_back(open.back(), index);
            open.pop_back();
        }
        if (kind != 0)
            split[i].erase(0, 4);
    }
    text.clear();
    for (const std::string& line : split) {
        text += line;
        text += "\r\n";
    }
}

// ---- Section commands ---------------------------------------------------------------------------

void TLXSynMemoRange::CollapseSectionAtCaret(bool nested)
{
    TLXSynMemoSections* sections = FOwner->Sections();
    const int role = sections->LineRole(CaretPos.Y);
    if (role == 0 || role == 3) {
        const TLXSynMemoSection* section = sections->SectionOfLine(CaretPos.Y);
        SetCaretPos(TPoint{0, section->Level == 0 ? 0 : section->FirstLine});
    }
    sections->Collapse(CaretPos.Y, nested, nested);
}

void TLXSynMemoRange::ExpandSectionAtCaret(bool nested) { FOwner->Sections()->Expand(CaretPos.Y, nested, false); }

void TLXSynMemoRange::RemoveSectionAtCaret(bool nested)
{
    ResetSelection();
    PushUndo("");
    FOwner->Sections()->RemoveSection(CaretPos.Y, nested);
}

void TLXSynMemoRange::CreateSectionFromSelection()
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXSynMemoSections* sections = FOwner->Sections();
    TLXUpdateBracket bracket(lines);
    if (SelStart.Y != SelEnd.Y) {
        if (sections->LineRole(SelStart.Y) == 0 && sections->LineRole(SelEnd.Y) == 0) {
            TLXSynMemoUndoItem* item = PushUndo("");
            item->SelStart = item->SelEnd = CaretPos;
            item->Sealing = true;
            sections->AddSection(SelStart.Y, SelEnd.Y, false);
            ResetSelection();
        }
    } else if (lines->IsValidLine(CaretPos.Y) && sections->LineRole(CaretPos.Y) == 0) {
        const int y = CaretPos.Y;
        ResetSelection();
        TLXSynMemoUndoItem* item = PushUndo("");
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
    SetCaretPos(TPoint{0, SelStart.Y});
    bracket.Close();
}

void TLXSynMemoRange::JumpToSection(bool forward)
{
    TLXSynMemoSections* sections = FOwner->Sections();
    TLXSynMemoSection* section = sections->SectionOfLine(CaretPos.Y);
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
