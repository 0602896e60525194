// Tests of reading diagnostics out of the build's output.
#include <gtest/gtest.h>

#include "toolchain/core/diagnostics.h"

namespace kavro::toolchain {

// A diagnostic is a name, a line number in parentheses, then error or warning and the message. The
// name ends at the first "(number): severity:" part, so "(1)." inside a name and a look-alike
// inside the message are left alone. An empty name, a non-digit or zero line, an overflowing
// number and an unknown severity such as note are all rejected. A trailing \r is dropped, and an
// empty message is kept.
TEST(Diagnostics, LinesOfTheAssemblerAreRead)
{
    const struct {
        const char* line;
        bool found;
        const char* file;
        int number;
        Severity severity;
        const char* message;
    } cases[] = {
        {"main.asm(3): error: undefined symbol 'x'", true, "main.asm", 3, Severity::Error, "undefined symbol 'x'"},
        {"lib/inc.asm(120): warning: value truncated\r", true, "lib/inc.asm", 120, Severity::Warning,
         "value truncated"},
        // Names with parentheses and blanks, and messages that look like diagnostics themselves.
        {"my (1).asm(7): error: bad (3): error: x", true, "my (1).asm", 7, Severity::Error, "bad (3): error: x"},
        {"/abs/a.a80(1): error:", true, "/abs/a.a80", 1, Severity::Error, ""},
        {"kavroplus: 1 errors, 0 warnings", false, "", 0, Severity::Error, ""},
        {"main.asm(x): error: y", false, "", 0, Severity::Error, ""},
        {"(3): error: no name", false, "", 0, Severity::Error, ""},
        {"main.asm(0): error: no line 0", false, "", 0, Severity::Error, ""},
        {"main.asm(99999999999): error: too big", false, "", 0, Severity::Error, ""},
        {"main.asm(3): note: other kind", false, "", 0, Severity::Error, ""},
    };
    for (const auto& c : cases) {
        const std::optional<Diagnostic> d = parseDiagnostic(c.line);
        ASSERT_EQ(d.has_value(), c.found) << c.line;
        if (!d)
            continue;
        EXPECT_EQ(d->file, c.file) << c.line;
        EXPECT_EQ(d->line, c.number) << c.line;
        EXPECT_EQ(d->severity, c.severity) << c.line;
        EXPECT_EQ(d->message, c.message) << c.line;
    }
}

// textLine counts the pane's lines from 0, so the header's three lines put the first diagnostic at
// 3. The 70,000-character line between diagnostics still advances the count. The last diagnostic
// has a 70,000-character name and message and no final newline, yet it is still read.
TEST(Diagnostics, EveryDiagnosticOfAPaneInOrderAlsoAfterAVeryLongLine)
{
    const std::string longLine(70'000, 'x');
    const std::string pane = "KAVRO Editor\nversion\n----\nmain.asm(3): error: a\n" + longLine +
        "\ninc.asm(9): warning: b\r\nkavroplus: 1 errors, 1 warnings\n" + longLine + "(5): error: " + longLine;
    const std::vector<Diagnostic> found = diagnosticsOf(pane);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].file, "main.asm");
    EXPECT_EQ(found[0].textLine, 3);
    EXPECT_EQ(found[1].file, "inc.asm");
    EXPECT_EQ(found[1].textLine, 5);
    EXPECT_EQ(found[2].file, longLine);
    EXPECT_EQ(found[2].message.size(), longLine.size());
}

// A relative name is joined to the built document's folder and normalised, so ../lib/./x.asm from
// /p/game/ gives /p/lib/x.asm. An absolute name is kept as written.
TEST(Diagnostics, FilesAreFoundFromTheBuiltDocumentsFolder)
{
    EXPECT_EQ(resolveDiagnosticFile("inc.asm", "/p/game/"), "/p/game/inc.asm");
    EXPECT_EQ(resolveDiagnosticFile("../lib/./x.asm", "/p/game/"), "/p/lib/x.asm");
    EXPECT_EQ(resolveDiagnosticFile("/abs/y.asm", "/p/game/"), "/abs/y.asm");
}

} // namespace kavro::toolchain
