// A shown editor control on the offscreen platform, with helpers to load text and read painted pixels.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "editor/view/didari_revo.h"
#include "platform/colors.h"

inline void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "{" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << "}";
}

inline void PrintTo(const TLXTokenHit& hit, std::ostream* os)
{
    static const char* const places[] = {"inside", "before", "after"};
    *os << places[static_cast<int>(hit.Place)] << " " << hit.Index;
}

inline void PrintTo(const TLXColumnHit& hit, std::ostream* os)
{
    *os << "column " << hit.Column << ", ";
    PrintTo(hit.Token, os);
}

inline void PrintTo(const TLXLineRow& row, std::ostream* os)
{
    static const char* const places[] = {"on screen", "above", "hidden", "below"};
    *os << places[static_cast<int>(row.Place)] << " " << row.Row;
}

class TMemoFixture : public testing::Test {
protected:
    TMemoFixture();
    ~TMemoFixture() override;

    // Sizes the control (its whole widget, scroll bars included).
    void Resize(int width, int height);
    // Loads lines separated by '\n' as a file is loaded; markers open and close sections.
    void Load(const std::string& text);
    // "line 0" ... "line count-1".
    static std::string Numbered(int count);

    // A colour of the back image as a TColor; system colours resolved as the painter resolves them.
    TColor Pixel(int x, int y) const;
    static TColor Resolved(TColor color);
    // Rows painted (row, line) since the last ClearPainted.
    void ClearPainted() { Painted.clear(); }
    int PaintedCount() const { return static_cast<int>(Painted.size()); }

    int VertWidth() const;
    int HorzHeight() const;

    QWidget Form;
    TRIDidariRevo* Memo;
    std::vector<std::pair<int, int>> Painted;
};
