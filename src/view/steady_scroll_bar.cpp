// A scroll bar that repaints only when it would look different.
#include "view/steady_scroll_bar.h"

#include <QPaintEvent>
#include <QStyleOptionSlider>

namespace kavro::view {

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return Look{style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                option.state,
                option.activeSubControls,
                option.minimum == option.maximum,
                option.sliderValue == option.minimum,
                option.sliderValue == option.maximum,
                option.sliderPosition == option.minimum,
                option.sliderPosition == option.maximum};
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    if (m_painted && m_paintedSize == size() && look() == *m_painted) {
        ++m_skipped;
        return;
    }
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    // Only a paint of the whole bar shows one look everywhere.
    if (event->rect().contains(rect())) {
        m_painted = look();
        m_paintedSize = size();
    } else {
        m_painted.reset();
    }
}

} // namespace kavro::view
