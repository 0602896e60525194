// A scroll bar that repaints only when it would look different.
#pragma once

#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <optional>

namespace kavro::view {

// Every line added or removed changes the range of the vertical bar, but in a long document the
// handle stays on the same pixels. Repainting the bar (gradients, arrows) then costs as much as the
// rows the edit changed, for nothing on screen; this bar skips a repaint when everything it draws
// from is what it last painted.
class SteadyScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    // Range and value changes whose repaint was skipped, for tests.
    int skippedRepaints() const { return m_skipped; }

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the style draws the bar from, besides its size and palette.
    struct Look {
        QRect slider;
        QStyle::State state;
        QStyle::SubControls active;
        bool empty;
        bool valueAtMinimum;
        bool valueAtMaximum;
        bool positionAtMinimum;
        bool positionAtMaximum;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    std::optional<Look> m_painted;
    QSize m_paintedSize;
    int m_skipped = 0;
};

} // namespace kavro::view
