// Marks on document lines that move with their lines: the errors and warnings of a build or a check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/line_store.h"

namespace kavro::document {

enum class MarkKind : std::uint8_t {
    BuildError,
    BuildWarning,
    CheckError, // found by checking as the user types, until the next build
    CheckWarning,
};

struct LineMark {
    int line = 0; // the document line, from 0
    MarkKind kind = MarkKind::BuildError;
    std::string message;

    friend bool operator==(const LineMark&, const LineMark&) = default;
};

// Each mark stays on its line while lines are inserted or removed above it, and goes with its line when
// that line is removed. Loading the document anew drops them: they belong to the text they were made for.
class LineMarks final : public LineListener {
public:
    // Replaces every mark; the order of marks on one line is kept.
    void set(std::vector<LineMark> marks);
    void clear() { m_marks.clear(); }
    // Sorted by line.
    const std::vector<LineMark>& marks() const { return m_marks; }
    bool empty() const { return m_marks.empty(); }

    // The mark that the gutter shows for the line (an error before a warning, a build's before a check's),
    // or null.
    const LineMark* markOn(int line) const;
    // The messages of the line's marks, one a line.
    std::string messagesOn(int line) const;

    // LineListener
    void linesInserted(int index, int count) override;
    void linesRemoved(int index, int count) override;
    void linesReset(const std::vector<SectionSpan>& sections) override;

private:
    std::vector<LineMark>::const_iterator firstOn(int line) const;

    std::vector<LineMark> m_marks;
};

} // namespace kavro::document
