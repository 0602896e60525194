// A scroll bar that repaints only when it would look different.
#pragma once

#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <optional>

// Every line added or removed changes the range of the vertical bar, but in a long document the
// handle stays on the same pixels. Repainting the bar (gradients, arrows) then costs as much as the
// rows the edit changed, for nothing on screen; this bar skips a repaint when everything it draws
// from is what it last painted.
class TLXSteadyScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    // Range and value changes whose repaint was skipped, for tests.
    int SkippedRepaints() const { return FSkipped; }

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the style draws the bar from, besides its size and palette.
    struct TLook {
        QRect Slider;
        QStyle::State State;
        QStyle::SubControls Active;
        bool Empty;
        bool ValueAtMinimum;
        bool ValueAtMaximum;
        bool PositionAtMinimum;
        bool PositionAtMaximum;
        bool operator==(const TLook&) const = default;
    };
    TLook Look() const;

    std::optional<TLook> FPainted;
    QSize FPaintedSize;
    int FSkipped = 0;
};
