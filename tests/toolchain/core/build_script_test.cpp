// comp.bat's bytes, the command that sources it, and the quoting of paths.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "toolchain/core/build_fixture.h"
#include "toolchain/core/build_script.h"
#include "toolchain/core/shell_quote.h"

namespace kavro::toolchain {

namespace {

// Each case fixes both the script text and the command that sources it, byte for byte. The script
// changes into the document's folder, then runs kavroplus from the program folder's kavro
// subfolder on the bare file name. Every path is wrapped in single quotes, and an embedded quote
// becomes '\'' (close, escaped quote, reopen), so semicolons, $( ) and backticks stay literal
// text.
TEST(CompBat, GoldenBytesForPlainSpacedHostileAndUntitledNames)
{
    const struct {
        const char* document;
        const char* program;
        const char* text;
        const char* command;
    } cases[] = {
        {"/home/u/projects/game.asm", "/opt/kavro/",
         "cd '/home/u/projects/'\n'/opt/kavro/kavro/kavroplus' 'game.asm'\n", ". '/home/u/projects/comp.bat'\n"},
        {"/home/u/my projects/my game.asm", "/opt/kavro editor/",
         "cd '/home/u/my projects/'\n'/opt/kavro editor/kavro/kavroplus' 'my game.asm'\n",
         ". '/home/u/my projects/comp.bat'\n"},
        {"/tmp/it's; $(touch x) `id`/a'b;c.asm", "/opt/k'v/",
         "cd '/tmp/it'\\''s; $(touch x) `id`/'\n'/opt/k'\\''v/kavro/kavroplus' 'a'\\''b;c.asm'\n",
         ". '/tmp/it'\\''s; $(touch x) `id`/comp.bat'\n"},
        // Untitled and relative names lie in the editor's current folder, never in the shell's.
        {"new1.asm", "/opt/kavro/", "cd '/work/here/'\n'/opt/kavro/kavro/kavroplus' 'new1.asm'\n",
         ". '/work/here/comp.bat'\n"},
        {"sub/x.asm", "/opt/kavro/", "cd '/work/here/sub/'\n'/opt/kavro/kavro/kavroplus' 'x.asm'\n",
         ". '/work/here/sub/comp.bat'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        // The third argument is the editor's current folder. It is prefixed only to names that are
        // not absolute, so "sub/x.asm" becomes cd '/work/here/sub/' on the bare name 'x.asm'.
        const BuildScript bat(c.document, c.program, "/work/here/");
        EXPECT_EQ(bat.text(), c.text);
        EXPECT_EQ(bat.command(), c.command);
    }
}

// With the listing on, a --lst= argument comes before the source name. Its name replaces the text
// after the last dot with lst, so "my game.v2.a80" gives "my game.v2.lst", and "noext" simply
// gains .lst. The whole argument is quoted, including any quote in the name.
TEST(CompBat, WriteListingNamesTheListingBesideTheSource)
{
    const struct {
        const char* document;
        const char* text;
    } cases[] = {
        {"/p/game.asm", "cd '/p/'\n'/opt/kavro/kavro/kavroplus' '--lst=game.lst' 'game.asm'\n"},
        {"/p/my game.v2.a80", "cd '/p/'\n'/opt/kavro/kavro/kavroplus' '--lst=my game.v2.lst' 'my game.v2.a80'\n"},
        {"/p/noext", "cd '/p/'\n'/opt/kavro/kavro/kavroplus' '--lst=noext.lst' 'noext'\n"},
        {"/p/it's.asm", "cd '/p/'\n'/opt/kavro/kavro/kavroplus' '--lst=it'\\''s.lst' 'it'\\''s.asm'\n"},
    };
    for (const auto& c : cases) {
        BuildScript bat(c.document, "/opt/kavro/", "/work/here/");
        bat.setListing(true);
        EXPECT_EQ(bat.text(), c.text) << c.document;
    }
}

TEST(CompBat, QuotingSurvivesTheShell)
{
    // What sh makes of the quoted word is the original text, whatever it holds.
    for (const char* text : {"", "plain", "two words", "it's", "''", "$(id) `id` ; & | > < \\ \" *", "line\nbreak"}) {
        SCOPED_TRACE(text);
        TempFolder folder;
        // printf %s writes its argument with no added newline, so the file holds exactly the text
        // and the empty string gives an empty file.
        const std::string script = "printf %s " + shellQuote(text) + " > '" + folder.folder() + "out'";
        // The script is quoted once more for sh -c, so each text passes through two levels of
        // quoting. A nonzero exit stops this case before the file is compared.
        ASSERT_EQ(std::system(("/bin/sh -c " + shellQuote(script)).c_str()), 0);
        EXPECT_EQ(readFile(folder.path() / "out"), text);
    }
}

TEST(CompBat, WriteOverwritesTheFileBesideTheDocument)
{
    TempFolder folder;
    // The older file is longer and ends in CRLF, so a write that did not truncate would leave its
    // tail behind and the comparison would fail.
    writeFile(folder.path() / "comp.bat", "an older and much longer comp.bat of some earlier build\r\n");
    const BuildScript bat(folder.folder() + "game.asm", "/opt/kavro/", "/");
    bat.write();
    EXPECT_EQ(readFile(folder.path() / "comp.bat"), bat.text());

    // The folder does not exist, so comp.bat cannot be created there and write must throw
    // FileError.
    const BuildScript missing("/nonexistent/folder/game.asm", "/opt/kavro/", "/");
    EXPECT_THROW(missing.write(), platform::FileError);
}

} // namespace

} // namespace kavro::toolchain
