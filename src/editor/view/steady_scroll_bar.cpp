// A scroll bar that repaints only when it would look different.
#include "editor/view/steady_scroll_bar.h"

#include <QPaintEvent>
#include <QStyleOptionSlider>

// Collects what the style draws from: the slider rectangle the style computes, the state, the
// active sub-controls, and whether the value and the position sit at either end of the range.
TLXSteadyScrollBar::TLook TLXSteadyScrollBar::Look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return TLook{style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                 option.state,
                 option.activeSubControls,
                 option.minimum == option.maximum,
                 option.sliderValue == option.minimum,
                 option.sliderValue == option.maximum,
                 option.sliderPosition == option.minimum,
                 option.sliderPosition == option.maximum};
}

void TLXSteadyScrollBar::sliderChange(SliderChange change)
{
    // A change is skipped only after a full paint has recorded a look and both the size and the
    // look are unchanged; after a partial paint FPainted is empty, so every change goes to the
    // base class.
    if (FPainted && FPaintedSize == size() && Look() == *FPainted) {
        ++FSkipped;
        return;
    }
    QScrollBar::sliderChange(change);
}

void TLXSteadyScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    // Only a paint of the whole bar shows one look everywhere.
    if (event->rect().contains(rect())) {
        FPainted = Look();
        FPaintedSize = size();
    } else {
        FPainted.reset();
    }
}
