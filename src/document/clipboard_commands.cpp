// Copy, cut and paste with the private text that carries section markers, and the section commands
// at the caret.
#include <algorithm>

#include "document/clipboard_port.h"
#include "document/line_store.h"
#include "document/sections/section_markers.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "document/text_lines.h"
#include "document/undo_stack.h"

namespace kavro::document {

std::string TextCursor::selectedTextWithMarkers() const
{
    const LineStore* lines = &m_lines;
    SectionTree* sections = &m_sections;
    const TextPos s = m_selectionStart;
    const TextPos e = m_selectionEnd;
    if (!lines->hasLine(s.y) || !lines->hasLine(e.y))
        return {};
    const int a = s.x > 0 ? s.y + 1 : s.y;
    const int b = e.x < static_cast<int>(lines->line(e.y).size()) ? e.y - 1 : e.y;
    std::string text;
    if (s.x > 0) {
        const std::string_view first = lines->line(s.y);
        if (static_cast<std::size_t>(s.x) < first.size())
            text.append(first, static_cast<std::size_t>(s.x), std::string::npos);
        text += "\r\n";
    }
    // Only sections that lie wholly inside the whole lines a..b get markers.
    for (int i = a; i <= b; ++i) {
        const Section* section = sections->sectionOfLine(i);
        if (section->level > 0 && i == m_sections.firstLineOf(section) && m_sections.lastLineOf(section) <= b)
            text += section->collapsed ? kMarkerCollapsed : kMarkerExpanded;
        else if (section->level > 0 && i == m_sections.lastLineOf(section) && m_sections.firstLineOf(section) >= a)
            text += kMarkerEnd;
        text += lines->line(i);
        text += "\r\n";
    }
    // A partly selected last line contributes its first e.x characters after the last CR LF. When
    // the last line was taken whole, the CR LF added after it is dropped instead, so the text ends
    // where the selection does.
    if (b < e.y)
        text.append(lines->line(e.y), 0, static_cast<std::size_t>(e.x));
    else if (text.size() >= 2)
        text.resize(text.size() - 2);
    return text;
}

void TextCursor::copyToClipboard()
{
    if (selectionIsEmpty() || m_host.clipboard() == nullptr)
        return;
    const std::string plain = selectedText();
    // The private text ends at its first NUL on the clipboard; a text holding one travels as plain text
    // only, whole, rather than cut short with its sections closed on the wrong lines.
    if (!m_host.options().testAnyFlag(EditorOption::SkipSectionsOnCopy) && m_selectionStart.y != m_selectionEnd.y &&
        plain.find('\0') == std::string::npos) {
        const std::string marked = selectedTextWithMarkers();
        m_host.clipboard()->setContent(plain, &marked);
    } else {
        m_host.clipboard()->setContent(plain, nullptr);
    }
}

void TextCursor::cutToClipboard()
{
    if (selectionIsEmpty() || m_host.options().testAnyFlag(EditorOption::ReadOnly))
        return;
    // Copying only needs a non-empty selection, so the read-only check above is what keeps a
    // read-only view from losing its text here.
    copyToClipboard();
    replaceSelection("");
}

void TextCursor::pasteFromClipboard()
{
    ClipboardPort* clipboard = m_host.clipboard();
    if (m_host.options().testAnyFlag(EditorOption::ReadOnly) || clipboard == nullptr)
        return;
    // Both paste routes run in one transaction, so the observer hears of the paste once.
    Transaction bracket(m_session);
    // The private text is preferred when present, so sections travel with the lines unless the
    // option turns this off.
    if (!m_host.options().testAnyFlag(EditorOption::SkipSectionsOnPaste) && clipboard->hasSections())
        pasteWithSections(clipboard->getSections());
    else if (clipboard->hasText())
        replaceSelection(clipboard->getText());
    bracket.close();
}

void TextCursor::pasteWithSections(std::string text)
{
    Transaction bracket(m_session);
    const int y = m_selectionStart.y;
    // Pasted into the middle of a line, the first line is no whole line and cannot open a section.
    if (m_selectionStart.x > 0 && markerKind(text) != SectionMarker::None)
        text.erase(0, kMarkerLength);
    // The markers are stripped before the text goes in. The spans they yield count lines from the
    // first pasted line, so they are shifted by y below.
    const std::vector<SectionSpan> spans = extractMarkers(text);
    replaceSelection(text);
    // The layout is brought up to date after the insert, before sections are added over the new
    // lines.
    m_sections.updateLayout();
    for (const SectionSpan& span : spans)
        m_sections.addSection(span.firstLine + y, span.lastLine + y, span.collapsed);
    bracket.close();
}

std::vector<SectionSpan> TextCursor::extractMarkers(std::string& text)
{
    std::vector<std::string> split = splitLines(text);

    // Sections are listed as they close, inner ones first; an unclosed opener makes none.
    std::vector<SectionSpan> spans;
    // This is a stack of openers waiting for their closer. An end marker with nothing open makes
    // no span, but its marker is still stripped.
    std::vector<SectionSpan> open;
    for (std::size_t i = 0; i < split.size(); ++i) {
        const SectionMarker kind = markerKind(split[i]);
        const int index = static_cast<int>(i);
        if (kind == SectionMarker::Expanded || kind == SectionMarker::Collapsed) {
            // For lines marked open, open, end, end, the spans come out as {1,2}, then {0,3}.
            open.push_back(SectionSpan{index, -1, kind == SectionMarker::Collapsed});
        } else if (kind == SectionMarker::End && !open.empty()) {
            open.back().lastLine = index;
            spans.push_back(open.back());
            open.pop_back();
        }
        if (kind != SectionMarker::None)
            split[i].erase(0, kMarkerLength);
    }
    // The lines are joined again with CR LF after every one of them, the last included.
    text.clear();
    for (const std::string& line : split) {
        text += line;
        text += "\r\n";
    }
    return spans;
}

// ---- Section commands ---------------------------------------------------------------------------

void TextCursor::collapseSectionAtCaret(bool nested)
{
    SectionTree* sections = &m_sections;
    const LineRole role = sections->lineRole(m_caret.y);
    if (role == LineRole::Inner || role == LineRole::Closer) {
        const Section* section = sections->sectionOfLine(m_caret.y);
        setCaretPos(TextPos{0, section->level == 0 ? 0 : m_sections.firstLineOf(section)});
    }
    sections->collapse(m_caret.y, nested, nested);
}

void TextCursor::expandSectionAtCaret(bool nested) { m_sections.expand(m_caret.y, nested, false); }

void TextCursor::removeSectionAtCaret(bool nested)
{
    const TextPos selStart = m_selectionStart;
    const TextPos selEnd = m_selectionEnd;
    const bool sealing = m_collapsesOnMove;
    resetSelection();
    // The step records no text. It exists so that undo can restore the selection, and whether it
    // was sealed, as they were before the command.
    UndoStep* item = m_undo.record("");
    // Undo selects again what was selected before the command.
    item->selectedStart = selStart;
    item->selectedEnd = selEnd;
    item->selectionSealed = sealing;
    m_sections.removeSection(m_caret.y, nested);
}

void TextCursor::createSectionFromSelection()
{
    SectionTree* sections = &m_sections;
    Transaction bracket(m_session);
    if (m_selectionStart.y != m_selectionEnd.y) {
        // A section is made over several lines only when both ends are inner lines, not lines that
        // already open or close a section.
        if (sections->lineRole(m_selectionStart.y) == LineRole::Inner &&
            sections->lineRole(m_selectionEnd.y) == LineRole::Inner) {
            UndoStep* item = m_undo.record("");
            // This step is an empty span at the caret, since only sections change.
            item->spanStart = item->spanEnd = m_caret;
            item->collapsesOnMove = true;
            sections->addSection(m_selectionStart.y, m_selectionEnd.y, false);
            resetSelection();
        }
    } else if (m_lines.hasLine(m_caret.y) && sections->lineRole(m_caret.y) == LineRole::Inner) {
        const int y = m_caret.y;
        const TextPos selStart = m_selectionStart;
        const TextPos selEnd = m_selectionEnd;
        const bool sealing = m_collapsesOnMove;
        resetSelection();
        UndoStep* item = m_undo.record("");
        item->selectedStart = selStart;
        item->selectedEnd = selEnd;
        item->selectionSealed = sealing;
        // On one line, an empty line is inserted after it and the two become a section. The undo
        // span covers that inserted line, from (0,y+1) to (0,y+2).
        if (y + 1 < m_lines.lineCount()) {
            item->spanStart = TextPos{0, y + 1};
            item->spanEnd = TextPos{0, y + 2};
        } else {
            // On the last line there is no line after the inserted one: undo joins it back instead.
            item->spanStart = TextPos{static_cast<int>(m_lines.line(y).size()), y};
            item->spanEnd = TextPos{0, y + 1};
        }
        item->collapsesOnMove = false;
        m_lines.insertLine(y + 1, "");
        sections->addSection(y, y + 1, false);
    }
    setCaretPos(TextPos{0, m_selectionStart.y});
    bracket.close();
}

void TextCursor::jumpToSection(bool forward)
{
    SectionTree* sections = &m_sections;
    Section* section = sections->sectionOfLine(m_caret.y);
    for (;;) {
        section = forward ? sections->nextSection(section) : sections->prevSection(section);
        // Running out of sections leaves the caret where it was.
        if (section == nullptr)
            return;
        // Sections hidden inside a collapsed one are passed over, so the caret lands only on a
        // line that is shown.
        if (sections->isSectionVisible(section)) {
            setCaretPos(TextPos{0, m_sections.firstLineOf(section)});
            return;
        }
    }
}

} // namespace kavro::document
