// The ten bookmarks of the editor control: toggling with its invariants, what it repaints, and lines.
#include <array>
#include <string>
#include <vector>

#include "document/line_store.h"
#include "view/bookmarks.h"
#include "view/view_fixture.h"

namespace kavro::view {

namespace {

// Fixture whose every test starts from forty numbered lines, so bookmark lines up to 39 lie inside
// the document.
class Bookmarks : public MemoFixture {
protected:
    Bookmarks() { load(numbered(40)); }

    // "n:line" for every set bookmark.
    std::string set() const
    {
        // Collects "n:line" pairs in ascending bookmark order, for example "4:3 9:1"; with no
        // bookmark set the result is the empty string.
        std::string out;
        for (int n = 0; n < 10; ++n) {
            // Only indexes 0 to 9 are asked for, and a line of -1 marks an unset bookmark.
            const int line = m_memo->bookmarks()->getBookmarkLine(n);
            if (line >= 0)
                out += (out.empty() ? "" : " ") + std::to_string(n) + ":" + std::to_string(line);
        }
        return out;
    }
};

TEST_F(Bookmarks, ToggleKeepsOneBookmarkPerLineAndOneLinePerBookmark)
{
    struct Toggle {
        int n, line;
    };
    struct Case {
        const char* name;
        std::vector<Toggle> toggles;
        const char* expected;
    };
    const Case cases[] = {
        {"set", {{3, 10}}, "3:10"},
        {"moved to another line", {{3, 10}, {3, 20}}, "3:20"},
        {"takes the line from another bookmark", {{5, 7}, {3, 7}}, "3:7"},
        {"removed on its own line", {{3, 7}, {3, 7}}, ""},
        {"no such bookmark", {{10, 1}, {-1, 2}}, ""},
        {"several", {{0, 1}, {9, 2}, {4, 3}, {9, 1}}, "4:3 9:1"},
    };
    for (const Case& c : cases) {
        // Each case starts from no bookmarks, so toggles from the previous case cannot leak into
        // the next expectation.
        m_memo->bookmarks()->clearBookmarks();
        for (const Toggle& t : c.toggles)
            m_memo->bookmarks()->toggleBookmark(t.n, t.line);
        EXPECT_EQ(set(), c.expected) << c.name;
    }
    int n = -1;
    EXPECT_TRUE(m_memo->bookmarks()->findBookmark(3, n));
    EXPECT_EQ(n, 4);
    EXPECT_FALSE(m_memo->bookmarks()->findBookmark(5, n));
    EXPECT_EQ(m_memo->bookmarks()->getBookmarkLine(10), -1);
}

TEST_F(Bookmarks, ToggleRepaintsTheRowsWhoseGlyphChangesOnce)
{
    m_memo->bookmarks()->toggleBookmark(3, 2);
    // The first toggle's repaints are dropped so that only the move from row 2 to row 6 is
    // recorded.
    clearPainted();
    m_memo->bookmarks()->toggleBookmark(3, 6);
    // Each changed row appears exactly once as a one-row range, and no other row is repainted.
    EXPECT_EQ(m_painted, (std::vector<std::pair<int, int>>{{2, 2}, {6, 6}}));
    // The old line no longer shows the glyph.
    EXPECT_EQ(pixel(5, 2 * 16 + 5), resolved(platform::colors::kBtnFace));
    EXPECT_NE(pixel(5, 6 * 16 + 5), resolved(platform::colors::kBtnFace));
}

TEST_F(Bookmarks, PlainLineIndexesThatEditsDoNotMove)
{
    m_memo->bookmarks()->toggleBookmark(1, 30);
    m_memo->lines()->removeLine(0);
    m_memo->lines()->removeLine(0);
    EXPECT_EQ(m_memo->bookmarks()->getBookmarkLine(1), 30);
    EXPECT_EQ(m_memo->lines()->line(30), "line 32");

    // Past the end of the document a bookmark shows no glyph.
    load(numbered(5));
    m_memo->bookmarks()->toggleBookmark(2, 4);
    m_memo->lines()->removeLine(4);
    EXPECT_EQ(m_memo->bookmarks()->getBookmarkLine(2), 4);
    EXPECT_EQ(pixel(5, 4 * 16 + 5), resolved(platform::colors::kBtnFace));

    // Loading a document clears them all.
    load(numbered(5));
    EXPECT_EQ(set(), "");
}

} // namespace

} // namespace kavro::view
