// The snapshot of an emulator launch: its name, its folder, and its move beside the document.
#include <gtest/gtest.h>

#include "app/build/build_fixture.h"
#include "app/build/emulator_launch.h"

namespace fs = std::filesystem;

namespace {

using TMove = TEmulatorLaunch::TMoveResult;

// The snapshot is the document's path with only its last extension replaced, or removed when the
// extension is empty. "a.b.asm" becomes "a.b.z80", and the dot in "u.v" is left alone because it
// belongs to a folder. A relative name is resolved against the current folder argument.
TEST(EmulatorLaunch, SnapshotNameAndFolder)
{
    const struct {
        const char* Document;
        const char* Extension;
        const char* Snapshot;
        const char* SnapName;
        const char* Folder;
    } cases[] = {
        {"/home/u/game.asm", ".sna", "/home/u/game.sna", "game.sna", "/home/u/"},
        {"/home/u/game.asm", "", "/home/u/game", "game", "/home/u/"},
        {"/home/u/a.b.asm", ".z80", "/home/u/a.b.z80", "a.b.z80", "/home/u/"},
        {"/home/u.v/noext", ".sna", "/home/u.v/noext.sna", "noext.sna", "/home/u.v/"},
        // An untitled document lies in the editor's current folder.
        {"new1.asm", ".sna", "/cwd/new1.sna", "new1.sna", "/cwd/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Document);
        // The arguments are the document, the snapshot extension, the program folder and the
        // current folder, both folders with a trailing slash. The stray is the snapshot's name
        // inside the program folder.
        const TEmulatorLaunch launch(c.Document, c.Extension, "/opt/kavro/", "/cwd/");
        EXPECT_EQ(launch.Snapshot(), c.Snapshot);
        EXPECT_EQ(launch.SnapName(), c.SnapName);
        EXPECT_EQ(launch.Folder(), c.Folder);
        EXPECT_EQ(launch.Stray(), std::string("/opt/kavro/") + c.SnapName);
    }
}

class SnapshotMove : public testing::Test {
protected:
    TTempFolder Root;
    fs::path Program = Root.Path() / "program";
    fs::path Documents = Root.Path() / "documents";
    void SetUp() override
    {
        fs::create_directories(Program);
        fs::create_directories(Documents);
    }
    TEmulatorLaunch Launch(const fs::path& folder) const
    {
        // The document path is always absolute here, so the "/" passed as the current folder never
        // takes part.
        return TEmulatorLaunch(folder.string() + "/game.asm", ".sna", Program.string() + "/", "/");
    }
};

TEST_F(SnapshotMove, StraySnapshotMovesBesideTheDocumentOverAnOlderOne)
{
    WriteFile(Program / "game.sna", "new snapshot");
    WriteFile(Documents / "game.sna", "old snapshot, longer than the new one");
    // The older file is longer than the new snapshot. Reading back exactly "new snapshot" shows it
    // was replaced whole, with no old tail left.
    EXPECT_EQ(Launch(Documents).MoveSnapshot(), TMove::Moved);
    EXPECT_EQ(ReadFile(Documents / "game.sna"), "new snapshot");
    EXPECT_FALSE(fs::exists(Program / "game.sna"));
}

TEST_F(SnapshotMove, DocumentInTheProgramFolderLeavesItAlone)
{
    WriteFile(Program / "game.sna", "snapshot");
    EXPECT_EQ(Launch(Program).MoveSnapshot(), TMove::InPlace);
    EXPECT_EQ(ReadFile(Program / "game.sna"), "snapshot");

    // Also when the folder is named through a link: the snapshot is never copied onto itself and lost.
    fs::create_directory_symlink(Program, Root.Path() / "link");
    // Through the link the document's folder and the program folder are one folder under two
    // names.
    EXPECT_EQ(Launch(Root.Path() / "link").MoveSnapshot(), TMove::InPlace);
    EXPECT_EQ(ReadFile(Program / "game.sna"), "snapshot");
}

TEST_F(SnapshotMove, NothingToMoveOrACopyThatFailsLosesNothing)
{
    WriteFile(Documents / "game.sna", "built beside the document");
    // Moving needs a stray in the program folder. Without one the snapshot already beside the
    // document is left untouched.
    EXPECT_EQ(Launch(Documents).MoveSnapshot(), TMove::NoStray);
    EXPECT_EQ(ReadFile(Documents / "game.sna"), "built beside the document");

    WriteFile(Program / "game.sna", "stray");
    // The target folder does not exist, so the move fails, and the stray must still be in the
    // program folder with its content.
    EXPECT_EQ(Launch(Root.Path() / "missing").MoveSnapshot(), TMove::Failed);
    EXPECT_EQ(ReadFile(Program / "game.sna"), "stray");
}

} // namespace
