// The snapshot of an emulator launch: its name, its folder, and its move beside the document.
#include <gtest/gtest.h>

#include "toolchain/core/build_fixture.h"
#include "toolchain/core/emulator_launch.h"

namespace kavro::toolchain {

namespace fs = std::filesystem;

namespace {

using Move = EmulatorLaunch::MoveResult;

// The snapshot replaces the document's last extension with the one given; an empty one leaves only
// the stem. It stays in the document's folder, and a relative document uses the current folder
// "/cwd/". stray() is the same name directly under the program folder, from which moveSnapshot
// moves it.
TEST(EmulatorLaunch, SnapshotNameAndFolder)
{
    const struct {
        const char* document;
        const char* extension;
        const char* snapshot;
        const char* snapName;
        const char* folder;
    } cases[] = {
        {"/home/u/game.asm", ".sna", "/home/u/game.sna", "game.sna", "/home/u/"},
        {"/home/u/game.asm", "", "/home/u/game", "game", "/home/u/"},
        {"/home/u/a.b.asm", ".z80", "/home/u/a.b.z80", "a.b.z80", "/home/u/"},
        {"/home/u.v/noext", ".sna", "/home/u.v/noext.sna", "noext.sna", "/home/u.v/"},
        // An untitled document lies in the editor's current folder.
        {"new1.asm", ".sna", "/cwd/new1.sna", "new1.sna", "/cwd/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const EmulatorLaunch launch(c.document, c.extension, "/opt/kavro/", "/cwd/");
        EXPECT_EQ(launch.snapshot(), c.snapshot);
        EXPECT_EQ(launch.snapName(), c.snapName);
        EXPECT_EQ(launch.folder(), c.folder);
        EXPECT_EQ(launch.stray(), std::string("/opt/kavro/") + c.snapName);
    }
}

// Each test gets a fresh temporary root holding a program folder and a documents folder, created
// before the test runs.
class SnapshotMove : public testing::Test {
protected:
    TempFolder m_root;
    fs::path m_program = m_root.path() / "program";
    fs::path m_documents = m_root.path() / "documents";
    void SetUp() override
    {
        fs::create_directories(m_program);
        fs::create_directories(m_documents);
    }
    EmulatorLaunch launch(const fs::path& folder) const
    {
        // stray() joins the program folder and the snapshot name directly, so the trailing slash
        // is needed. The current folder "/" is never used, because the document path is absolute.
        return EmulatorLaunch(folder.string() + "/game.asm", ".sna", m_program.string() + "/", "/");
    }
};

TEST_F(SnapshotMove, StraySnapshotMovesBesideTheDocumentOverAnOlderOne)
{
    writeFile(m_program / "game.sna", "new snapshot");
    writeFile(m_documents / "game.sna", "old snapshot, longer than the new one");
    // The move overwrites a longer older snapshot completely and removes the stray from the
    // program folder.
    EXPECT_EQ(launch(m_documents).moveSnapshot(), Move::Moved);
    EXPECT_EQ(readFile(m_documents / "game.sna"), "new snapshot");
    EXPECT_FALSE(fs::exists(m_program / "game.sna"));
}

TEST_F(SnapshotMove, DocumentInTheProgramFolderLeavesItAlone)
{
    writeFile(m_program / "game.sna", "snapshot");
    EXPECT_EQ(launch(m_program).moveSnapshot(), Move::InPlace);
    EXPECT_EQ(readFile(m_program / "game.sna"), "snapshot");

    // Also when the folder is named through a link: the snapshot is never copied onto itself and lost.
    fs::create_directory_symlink(m_program, m_root.path() / "link");
    EXPECT_EQ(launch(m_root.path() / "link").moveSnapshot(), Move::InPlace);
    EXPECT_EQ(readFile(m_program / "game.sna"), "snapshot");
}

TEST_F(SnapshotMove, NothingToMoveOrACopyThatFailsLosesNothing)
{
    writeFile(m_documents / "game.sna", "built beside the document");
    // With no stray in the program folder the result is NoStray, and the snapshot already beside
    // the document is left untouched.
    EXPECT_EQ(launch(m_documents).moveSnapshot(), Move::NoStray);
    EXPECT_EQ(readFile(m_documents / "game.sna"), "built beside the document");

    writeFile(m_program / "game.sna", "stray");
    // Moving into a folder that does not exist fails, and the stray keeps both its place and its
    // contents.
    EXPECT_EQ(launch(m_root.path() / "missing").moveSnapshot(), Move::Failed);
    EXPECT_EQ(readFile(m_program / "game.sna"), "stray");
}

} // namespace

} // namespace kavro::toolchain
