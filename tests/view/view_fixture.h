// A shown editor control on the offscreen platform, with helpers to load text and read painted pixels.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "platform/colors.h"
#include "view/editor_view.h"

namespace kavro::view {

inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

inline void PrintTo(const TokenHit& hit, std::ostream* os)
{
    static const char* const kPlaces[] = {"inside", "before", "after"};
    *os << kPlaces[static_cast<int>(hit.place)] << " " << hit.index;
}

inline void PrintTo(const ColumnHit& hit, std::ostream* os)
{
    *os << "column " << hit.column << ", ";
    PrintTo(hit.token, os);
}

inline void PrintTo(const LineRow& row, std::ostream* os)
{
    static const char* const kPlaces[] = {"on screen", "above", "hidden", "below"};
    *os << kPlaces[static_cast<int>(row.place)] << " " << row.row;
}

class MemoFixture : public testing::Test {
protected:
    MemoFixture();
    ~MemoFixture() override;

    // Sizes the control (its whole widget, scroll bars included).
    void resize(int width, int height);
    // Loads lines separated by '\n' as a file is loaded; markers open and close sections.
    void load(const std::string& text);
    // "line 0" ... "line count-1".
    static std::string numbered(int count);

    // A colour of the back image as a Color; system colours resolved as the painter resolves them.
    platform::Color pixel(int x, int y) const;
    static platform::Color resolved(platform::Color color);
    // Rows painted (row, line) since the last clearPainted.
    void clearPainted() { m_painted.clear(); }
    int paintedCount() const { return static_cast<int>(m_painted.size()); }

    int vertWidth() const;
    int horzHeight() const;

    QWidget m_form;
    EditorView* m_memo;
    std::vector<std::pair<int, int>> m_painted;
};

} // namespace kavro::view
