// The in-memory check: the pages' texts before the disk, every file it reads, nothing written.
#include <gtest/gtest.h>

#include <set>

#include "toolchain/core/build_fixture.h"
#include "toolchain/core/source_check.h"

namespace kavro::toolchain {

namespace fs = std::filesystem;

namespace {

// Each entry under the folder is recorded as its path and size, with 0 for anything that is not a
// regular file, so two listings differ when a file appears, disappears or changes size.
std::set<std::string> listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().string() + ":" + std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
    return names;
}

// From disk, main.asm includes sub/inc.asm, which defines value, so " jp missing" is main.asm's
// only unresolved name.
TEST(SourceCheck, AnUnsavedIncludeCountsAndEveryDiagnosticNamesItsFile)
{
    TempFolder root;
    const std::string main = root.folder() + "main.asm";
    const std::string inc = root.folder() + "sub/inc.asm";
    writeFile(main, " org 32768\n include \"sub/inc.asm\"\n ld a,value\n jp missing\n");
    writeFile(inc, "value equ 5\n");

    // From the disk: only main.asm's own error.
    CheckResult result = checkSource(main, {});
    EXPECT_FALSE(result.cancelled);
    // The sources come in the order they were read: main.asm first, then the file it includes.
    EXPECT_EQ(result.sources, (std::vector<std::string>{main, inc}));
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].file, main);
    EXPECT_EQ(result.diagnostics[0].line, 4);

    // The include's page, unsaved, lost the label and gained an error of its own.
    result = checkSource(main, {{inc, "other equ 5\n ld b,\n"}});
    std::vector<std::pair<std::string, int>> found;
    for (const Diagnostic& d : result.diagnostics)
        found.emplace_back(d.file, d.line);
    EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{{inc, 2}, {main, 3}, {main, 4}}));
    // The unsaved text must not reach the disk.
    EXPECT_EQ(readFile(inc), "value equ 5\n");
}

// savesna, savebin and savetap each name an output file, and the listing taken before and after
// must match.
TEST(SourceCheck, WritesNoFileWhatEverTheSourceAsksFor)
{
    TempFolder root;
    const std::string main = root.folder() + "main.asm";
    writeFile(main,
              " device zxspectrum48\n org 32768\nstart: ret\n savesna \"out.sna\",start\n"
              " savebin \"out.bin\",32768,1\n savetap \"out.tap\",start\n");
    const std::set<std::string> before = listing(root.path());
    const CheckResult clean = checkSource(main, {});
    // The streamed message is only built when the assertion fails, that is when diagnostics is not
    // empty, so front() is valid there.
    ASSERT_TRUE(clean.diagnostics.empty()) << clean.diagnostics.front().message;
    EXPECT_EQ(listing(root.path()), before);
}

TEST(SourceCheck, ACancelledCheckSaysSoAndEndsSoon)
{
    TempFolder root;
    const std::string main = root.folder() + "main.asm";
    // The nested loops ask for 60000 × 60 = 3,600,000 defl passes. cancel is already true when the
    // check starts, so the check must stop early and report cancelled.
    writeFile(main, "x defl 0\n rept 60000\n rept 60\nx defl x+1\n endr\n endr\n");
    const std::atomic<bool> cancel{true};
    const CheckResult result = checkSource(main, {}, &cancel);
    EXPECT_TRUE(result.cancelled);
}

} // namespace

} // namespace kavro::toolchain
