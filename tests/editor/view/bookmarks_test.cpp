// The ten bookmarks of the editor control: toggling with its invariants, what it repaints, and lines.
#include <array>
#include <string>
#include <vector>

#include "editor/model/line_store.h"
#include "editor/view/bookmarks.h"
#include "view_fixture.h"

namespace {

class Bookmarks : public TMemoFixture {
protected:
    Bookmarks() { Load(Numbered(40)); }

    // "n:line" for every set bookmark.
    std::string Set() const
    {
        std::string out;
        for (int n = 0; n < 10; ++n) {
            const int line = Memo->Bookmarks()->GetBookmarkLine(n);
            if (line >= 0)
                out += (out.empty() ? "" : " ") + std::to_string(n) + ":" + std::to_string(line);
        }
        return out;
    }
};

TEST_F(Bookmarks, ToggleKeepsOneBookmarkPerLineAndOneLinePerBookmark)
{
    struct TToggle {
        int N, Line;
    };
    struct TCase {
        const char* Name;
        std::vector<TToggle> Toggles;
        const char* Expected;
    };
    const TCase cases[] = {
        {"set", {{3, 10}}, "3:10"},
        {"moved to another line", {{3, 10}, {3, 20}}, "3:20"},
        {"takes the line from another bookmark", {{5, 7}, {3, 7}}, "3:7"},
        {"removed on its own line", {{3, 7}, {3, 7}}, ""},
        {"no such bookmark", {{10, 1}, {-1, 2}}, ""},
        {"several", {{0, 1}, {9, 2}, {4, 3}, {9, 1}}, "4:3 9:1"},
    };
    for (const TCase& c : cases) {
        Memo->Bookmarks()->ClearBookmarks();
        for (const TToggle& t : c.Toggles)
            Memo->Bookmarks()->ToggleBookmark(t.N, t.Line);
        EXPECT_EQ(Set(), c.Expected) << c.Name;
    }
    int n = -1;
    EXPECT_TRUE(Memo->Bookmarks()->FindBookmark(3, n));
    EXPECT_EQ(n, 4);
    EXPECT_FALSE(Memo->Bookmarks()->FindBookmark(5, n));
    EXPECT_EQ(Memo->Bookmarks()->GetBookmarkLine(10), -1);
}

TEST_F(Bookmarks, ToggleRepaintsTheRowsWhoseGlyphChangesOnce)
{
    Memo->Bookmarks()->ToggleBookmark(3, 2);
    ClearPainted();
    Memo->Bookmarks()->ToggleBookmark(3, 6);
    EXPECT_EQ(Painted, (std::vector<std::pair<int, int>>{{2, 2}, {6, 6}}));
    // The old line no longer shows the glyph.
    EXPECT_EQ(Pixel(5, 2 * 16 + 5), Resolved(clBtnFace));
    EXPECT_NE(Pixel(5, 6 * 16 + 5), Resolved(clBtnFace));
}

TEST_F(Bookmarks, PlainLineIndexesThatEditsDoNotMove)
{
    Memo->Bookmarks()->ToggleBookmark(1, 30);
    Memo->Lines()->Delete(0);
    Memo->Lines()->Delete(0);
    EXPECT_EQ(Memo->Bookmarks()->GetBookmarkLine(1), 30);
    EXPECT_EQ(Memo->Lines()->Get(30), "line 32");

    // Past the end of the document a bookmark shows no glyph.
    Load(Numbered(5));
    Memo->Bookmarks()->ToggleBookmark(2, 4);
    Memo->Lines()->Delete(4);
    EXPECT_EQ(Memo->Bookmarks()->GetBookmarkLine(2), 4);
    EXPECT_EQ(Pixel(5, 4 * 16 + 5), Resolved(clBtnFace));

    // Loading a document clears them all.
    Load(Numbered(5));
    EXPECT_EQ(Set(), "");
}

} // namespace
