// The background check: delayed after edits, stopped by a newer edit, reporting only the newest text.
#include <gtest/gtest.h>

#include <QTest>

#include "toolchain/checker.h"
#include "toolchain/core/build_fixture.h"

namespace kavro::toolchain {

namespace {

TEST(Checker, AnEditStopsTheRunningCheckAndOnlyTheNewestTextIsReported)
{
    TempFolder root;
    const std::string main = root.folder() + "main.asm";
    writeFile(main, " nop\n");
    // The first text takes long to assemble and has its error on line 1; the second on line 2.
    std::string text = " ld a,\nx defl 0\n rept 60000\n rept 60\nx defl x+1\n endr\n endr\n";
    std::vector<std::vector<int>> reported;
    Checker checker(
        [&] {
            return std::map<std::string, std::string>{{main, text}};
        },
        [&](const std::string& fileName, const CheckResult& result) {
            EXPECT_EQ(fileName, main);
            std::vector<int> lines;
            for (const Diagnostic& d : result.diagnostics)
                lines.push_back(d.line);
            reported.push_back(lines);
        });
    checker.edited(main);
    EXPECT_TRUE(checker.busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return checker.running(); }, 5000));
    text = " nop\n ld b,\n";
    checker.edited(main);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 20000));
    QTest::qWait(50);
    EXPECT_EQ(reported, (std::vector<std::vector<int>>{{2}}));
}

TEST(Checker, OnlyAssemblySourceWithAFullNameIsChecked)
{
    for (const auto& [name, checked] : std::vector<std::pair<std::string, bool>>{
             {"/p/a.asm", true}, {"/p/A.A80", true}, {"/p/a.txt", false}, {"new1.asm", false}, {"/p/.asm", true}})
        EXPECT_EQ(Checker::isCheckedFile(name), checked) << name;
}

} // namespace

} // namespace kavro::toolchain
