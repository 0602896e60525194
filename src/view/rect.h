// A rectangle with exclusive right and bottom edges, the form in which the control's geometry is given.
#pragma once

#include <QRect>

namespace kavro::view {

// Left and Top are the first pixel inside, Right and Bottom the first pixel outside, so that widths
// and adjacent areas add up without the off-by-one that QRect's inclusive right() invites.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    Rect translated(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    QRect toQRect() const { return QRect(left, top, width(), height()); }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace kavro::view
