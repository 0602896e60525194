// The kavroplus program itself: its command line, output lines, exit status and what it leaves on disk.
#include <gtest/gtest.h>

#include "temp_folder.h"

namespace kavroasm::test {
namespace {

const std::string kProgram = KAVROPLUS_PATH;

TEST(CommandLine, HelpAndVersion)
{
    TTempFolder folder;
    const TCommandResult version = RunIn(folder.Path(), "'" + kProgram + "' --version");
    EXPECT_EQ(version.Output, "kavroplus 1.0\n");
    EXPECT_EQ(version.Status, 0);
    const TCommandResult help = RunIn(folder.Path(), "'" + kProgram + "' --help");
    EXPECT_EQ(help.Output.rfind("Usage: kavroplus [options] FILE\n", 0), 0u);
    EXPECT_EQ(help.Status, 0);
    const TCommandResult none = RunIn(folder.Path(), "'" + kProgram + "'");
    EXPECT_EQ(none.Output, "kavroplus: error: no source file given (see --help)\n");
    EXPECT_EQ(none.Status, 2);
}

TEST(CommandLine, UnreadableFileExitsWithTwo)
{
    TTempFolder folder;
    const TCommandResult result = RunIn(folder.Path(), "'" + kProgram + "' missing.asm");
    EXPECT_EQ(result.Output,
              "kavroplus: error: cannot read 'missing.asm'\n"
              "kavroplus: 1 error, 0 warnings; nothing written\n");
    EXPECT_EQ(result.Status, 2);
}

TEST(CommandLine, FailedBuildReportsEveryErrorAndLeavesTheOldSnapshot)
{
    TTempFolder folder;
    folder.Write("prog.asm", "  org #8000\r\n  ld a,300\r\n  nop\r\n  jp nowhere\r\n");
    folder.Write("prog.sna", "previous build");
    const TCommandResult result = RunIn(folder.Path(), "'" + kProgram + "' prog.asm");
    EXPECT_EQ(result.Output,
              "prog.asm(2): error: value 300 does not fit in a byte\n"
              "prog.asm(4): error: undefined symbol 'nowhere'\n"
              "kavroplus: 2 errors, 0 warnings; nothing written\n");
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(folder.Read("prog.sna"), "previous build");
}

TEST(CommandLine, PlainProgramGetsASnapshotNamedLikeIt)
{
    TTempFolder folder;
    folder.Write("prog.asm", "  org #8000\n  display \"start \",/d,$\nstart jr start\n");
    folder.Write("prog.sna", "previous build");
    const TCommandResult result = RunIn(folder.Path(), "'" + kProgram + "' prog.asm");
    EXPECT_EQ(result.Output, "> start 32768\nkavroplus: 0 errors, 0 warnings; wrote prog.sna\n");
    EXPECT_EQ(result.Status, 0);
    const std::string snapshot = folder.Read("prog.sna");
    ASSERT_EQ(snapshot.size(), 27u + 49152u);
    EXPECT_EQ(static_cast<unsigned char>(snapshot[27 + 0x4000]), 0x18); // jr at #8000
    EXPECT_FALSE(folder.Exists("prog.sna.kavro-tmp"));
}

TEST(CommandLine, AnOutputThatCannotBeWrittenLeavesEveryFileAsItWas)
{
    TTempFolder folder;
    folder.Write("prog.asm",
                 "  device zxspectrum48\n  org #8000\n  nop\n  savebin \"ok.bin\",#8000,1\n"
                 "  savebin \"missing/x.bin\",#8000,1\n");
    folder.Write("ok.bin", "old");
    const TCommandResult result = RunIn(folder.Path(), "'" + kProgram + "' prog.asm");
    EXPECT_EQ(result.Output,
              "prog.asm: error: cannot write 'missing/x.bin'; no file was written\n"
              "kavroplus: 1 error, 0 warnings; nothing written\n");
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(folder.Read("ok.bin"), "old");
    EXPECT_FALSE(folder.Exists("ok.bin.kavro-tmp"));
}

} // namespace
} // namespace kavroasm::test
