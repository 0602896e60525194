// Marks on document lines that move with their lines: the errors and warnings of a build or a check.
#include "document/line_marks.h"

#include <algorithm>

namespace kavro::document {

namespace {

// Lower is shown first: errors before warnings, a build's before a check's.
int rank(MarkKind kind)
{
    switch (kind) {
    case MarkKind::BuildError: return 0;
    case MarkKind::CheckError: return 1;
    case MarkKind::BuildWarning: return 2;
    case MarkKind::CheckWarning: return 3;
    }
    return 4;
}

} // namespace

void LineMarks::set(std::vector<LineMark> marks)
{
    m_marks = std::move(marks);
    // Sorting by line lets firstOn use a binary search. The stable sort keeps marks on one line in
    // the order they were given, which is the order messagesOn lists them in.
    std::stable_sort(m_marks.begin(), m_marks.end(),
                     [](const LineMark& a, const LineMark& b) { return a.line < b.line; });
}

std::vector<LineMark>::const_iterator LineMarks::firstOn(int line) const
{
    return std::lower_bound(m_marks.begin(), m_marks.end(), line,
                            [](const LineMark& mark, int value) { return mark.line < value; });
}

const LineMark* LineMarks::markOn(int line) const
{
    const LineMark* shown = nullptr;
    for (auto it = firstOn(line); it != m_marks.end() && it->line == line; ++it)
        if (shown == nullptr || rank(it->kind) < rank(shown->kind))
            shown = &*it;
    return shown;
}

std::string LineMarks::messagesOn(int line) const
{
    std::string text;
    for (auto it = firstOn(line); it != m_marks.end() && it->line == line; ++it) {
        // A newline goes only between messages; a line without marks gives an empty string.
        if (!text.empty())
            text += '\n';
        text += it->message;
    }
    return text;
}

void LineMarks::linesInserted(int index, int count)
{
    for (LineMark& mark : m_marks)
        if (mark.line >= index)
            mark.line += count;
}

void LineMarks::linesRemoved(int index, int count)
{
    std::erase_if(m_marks, [&](const LineMark& mark) { return mark.line >= index && mark.line < index + count; });
    for (LineMark& mark : m_marks)
        if (mark.line >= index + count)
            mark.line -= count;
}

void LineMarks::linesReset(const std::vector<SectionSpan>&) { m_marks.clear(); }

} // namespace kavro::document
