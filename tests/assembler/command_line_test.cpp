// The kavroplus program itself: its command line, output lines, exit status and what it leaves on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include "kavro_version.h"
#include "temp_folder.h"

namespace kavro::assembler::test {
namespace {

// Path of the built kavroplus program, fixed at build time.
const std::string kProgram = KAVROPLUS_PATH;

TEST(CommandLine, HelpAndVersion)
{
    TempFolder folder;
    const CommandResult version = runIn(folder.path(), "'" + kProgram + "' --version");
    EXPECT_EQ(version.output, "kavroplus " KAVRO_VERSION_TEXT "\n");
    EXPECT_EQ(version.status, 0);
    const CommandResult help = runIn(folder.path(), "'" + kProgram + "' --help");
    // rfind at position 0 checks only that the help text begins with the usage line.
    EXPECT_EQ(help.output.rfind("Usage: kavroplus [options] FILE\n", 0), 0u);
    EXPECT_EQ(help.status, 0);
    const CommandResult none = runIn(folder.path(), "'" + kProgram + "'");
    EXPECT_EQ(none.output, "kavroplus: error: no source file given (see --help)\n");
    // A missing source file is a usage error with status 2, unlike the status 1 of a build with
    // errors.
    EXPECT_EQ(none.status, 2);
}

TEST(CommandLine, UnreadableFileExitsWithTwo)
{
    TempFolder folder;
    const CommandResult result = runIn(folder.path(), "'" + kProgram + "' missing.asm");
    EXPECT_EQ(result.output,
              "kavroplus: error: cannot read 'missing.asm'\n"
              "kavroplus: 1 error, 0 warnings; nothing written\n");
    // An unreadable source also exits with 2 and still prints the summary line.
    EXPECT_EQ(result.status, 2);
}

TEST(CommandLine, FailedBuildReportsEveryErrorAndLeavesTheOldSnapshot)
{
    TempFolder folder;
    folder.write("prog.asm", "  org #8000\r\n  ld a,300\r\n  nop\r\n  jp nowhere\r\n");
    folder.write("prog.sna", "previous build");
    const CommandResult result = runIn(folder.path(), "'" + kProgram + "' prog.asm");
    EXPECT_EQ(result.output,
              "prog.asm(2): error: value 300 does not fit in a byte\n"
              "prog.asm(4): error: undefined symbol 'nowhere'\n"
              "kavroplus: 2 errors, 0 warnings; nothing written\n");
    EXPECT_EQ(result.status, 1);
    // A failed build leaves the previous snapshot untouched.
    EXPECT_EQ(folder.read("prog.sna"), "previous build");
}

TEST(CommandLine, PlainProgramGetsASnapshotNamedLikeIt)
{
    TempFolder folder;
    folder.write("prog.asm", "  org #8000\n  display \"start \",/d,$\nstart jr start\n");
    folder.write("prog.sna", "previous build");
    const CommandResult result = runIn(folder.path(), "'" + kProgram + "' prog.asm");
    // /d prints $ in decimal: #8000 is 32768.
    EXPECT_EQ(result.output, "> start 32768\nkavroplus: 0 errors, 0 warnings; wrote prog.sna\n");
    EXPECT_EQ(result.status, 0);
    const std::string snapshot = folder.read("prog.sna");
    // A 27-byte header followed by the 48K of RAM from #4000 to #FFFF.
    ASSERT_EQ(snapshot.size(), 27u + 49152u);
    // #8000 lies #4000 bytes into RAM, after the header; 18 is the jr opcode.
    EXPECT_EQ(static_cast<unsigned char>(snapshot[27 + 0x4000]), 0x18); // jr at #8000
    // No temporary .kavro-tmp file may remain beside the snapshot.
    EXPECT_FALSE(folder.exists("prog.sna.kavro-tmp"));
}

TEST(CommandLine, AnOutputThatCannotBeWrittenLeavesEveryFileAsItWas)
{
    TempFolder folder;
    folder.write("prog.asm",
                 "  device zxspectrum48\n  org #8000\n  nop\n  savebin \"ok.bin\",#8000,1\n"
                 "  savebin \"missing/x.bin\",#8000,1\n");
    folder.write("ok.bin", "old");
    const CommandResult result = runIn(folder.path(), "'" + kProgram + "' prog.asm");
    // The savebin on the fifth line fails, and the earlier ok.bin is not written either: every
    // output is written, or none is.
    EXPECT_EQ(result.output,
              "prog.asm(5): error: cannot write 'missing/x.bin'; no file was written\n"
              "kavroplus: 1 error, 0 warnings; nothing written\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(folder.read("ok.bin"), "old");
    EXPECT_FALSE(folder.exists("ok.bin.kavro-tmp"));
}

TEST(CommandLine, TapeOrDiskInAFolderThatCannotBeWrittenIsAnErrorOfItsLine)
{
    // A folder that does not exist, a "folder" that is a file, and (for users that permissions bind) a folder
    // without write permission.
    const struct {
        const char* save;
        const char* message;
    } cases[] = {
        {"  savetap \"missing/x.tap\",start\n",
         "prog.asm(5): error: cannot write 'missing/x.tap'; no file was written\n"},
        {"  savetrd \"plain/x.trd\",\"x.C\",start,2\n",
         "prog.asm(5): error: cannot write 'plain/x.trd'; no file was written\n"},
        {"  emptytap \"locked/x.tap\"\n", "prog.asm(5): error: cannot write 'locked/x.tap'; no file was written\n"},
    };
    // Root ignores permission bits, so the locked case is skipped when running with effective user
    // id 0.
    const bool permissionsBind = ::geteuid() != 0;
    for (const auto& c : cases) {
        if (std::string(c.save).find("locked") != std::string::npos && !permissionsBind)
            continue;
        TempFolder folder;
        folder.write("prog.asm",
                     std::string("  org #8000\nstart jr start\n  savebin \"ok.bin\",#8000,2\n"
                                 "  savesna \"ok.sna\",start\n") +
                         c.save);
        folder.write("ok.bin", "old");
        // "plain" is a file, so plain/x.trd cannot be created inside it.
        folder.write("plain", "a file");
        std::filesystem::create_directory(folder.file("locked"));
        // Read and execute only: the folder can be listed, but nothing can be created in it.
        std::filesystem::permissions(folder.file("locked"),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const CommandResult result = runIn(folder.path(), "'" + kProgram + "' prog.asm");
        // Each failing save is the fifth source line, and it also stops ok.bin and ok.sna from
        // being written.
        EXPECT_EQ(result.output, std::string(c.message) + "kavroplus: 1 error, 0 warnings; nothing written\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(folder.read("ok.bin"), "old");
        EXPECT_FALSE(folder.exists("ok.sna"));
        EXPECT_FALSE(folder.exists("ok.bin.kavro-tmp"));
        EXPECT_FALSE(folder.exists("ok.sna.kavro-tmp"));
        // Restores write permission so that the folder and its contents can be removed afterwards.
        std::filesystem::permissions(folder.file("locked"), std::filesystem::perms::owner_all);
    }
}

} // namespace
} // namespace kavro::assembler::test
