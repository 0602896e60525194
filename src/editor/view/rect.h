// A rectangle with exclusive right and bottom edges, the form in which the control's geometry is given.
#pragma once

#include <QRect>

// Left and Top are the first pixel inside, Right and Bottom the first pixel outside, so that widths
// and adjacent areas add up without the off-by-one that QRect's inclusive right() invites.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    TRect Translated(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }

    friend bool operator==(const TRect&, const TRect&) = default;
};
