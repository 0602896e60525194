// The page control with wrapping tabs.
#include "app/page_tabs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace kavro::app {

namespace {

// Pixels between a tab's caption and its close button, and between the button and the tab's right edge.
constexpr int kCloseButtonGap = 4;

} // namespace

WrappingTabBar::WrappingTabBar(QWidget* parent) : QWidget(parent)
{
    // Fixed vertical policy: relayout and resizeEvent set the bar's height from heightForWidth.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With NoFocus, clicking a tab does not give the bar keyboard focus.
    setFocusPolicy(Qt::NoFocus);
}

QSize WrappingTabBar::tabSize(int index) const
{
    // As a standard tab bar measures its tabs: the caption plus the style's spacing and frame.
    const QFontMetrics metrics(font());
    QStyleOptionTab option;
    option.initFrom(this);
    // index must lie in 0..count()-1; nothing here checks it.
    option.text = m_texts[static_cast<std::size_t>(index)];
    option.shape = QTabBar::RoundedNorth;
    // Room for the close button beside the caption.
    const QSize contents(metrics.horizontalAdvance(option.text) +
                             style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this) +
                             closeButtonSize().width() + kCloseButtonGap,
                         metrics.height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this));
    // The content width already holds the caption, the style's tab spacing, the close button and
    // one gap. sizeFromContents adds the frame, and expandedTo keeps the result at least as large
    // as the contents.
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this).expandedTo(contents);
}

std::vector<QRect> WrappingTabBar::layout(int width) const
{
    // Tabs fill rows in order; a row is as high as its highest tab.
    std::vector<QRect> rects;
    std::vector<std::size_t> rowOf;
    std::vector<int> rowHeights;
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        const QSize size = tabSize(i);
        // A row opens for the first tab, or when the tab would cross width. The x > 0 test puts a
        // tab wider than width alone on a row, with no empty row before it. Example: with width
        // 300 and tabs 120 wide, the third tab starts at 240, and 360 > 300 opens row 1.
        if (rowHeights.empty() || (x > 0 && x + size.width() > width)) {
            x = 0;
            rowHeights.push_back(0);
        }
        // Tops stay 0 until every row's height is known.
        rects.emplace_back(QPoint(x, 0), size);
        rowOf.push_back(rowHeights.size() - 1);
        rowHeights.back() = std::max(rowHeights.back(), size.height());
        x += size.width();
    }
    if (rects.empty())
        return rects;
    // The selected tab's row lies against the page, so that the tab joins its page; the rows after it
    // move round to the top in their order, as on multi-row tab controls.
    const std::size_t rowCount = rowHeights.size();
    const std::size_t selectedRow =
        m_current >= 0 && m_current < count() ? rowOf[static_cast<std::size_t>(m_current)] : rowCount - 1;
    std::vector<int> rowTops(rowCount);
    int top = 0;
    // Example: with rows 0, 1 and 2 and the selection in row 1, k = 1..3 stacks rows 2, 0, 1 from
    // the top, so row 1 lies against the page.
    for (std::size_t k = 1; k <= rowCount; ++k) {
        const std::size_t row = (selectedRow + k) % rowCount;
        rowTops[row] = top;
        top += rowHeights[row];
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
        rects[i].moveTop(rowTops[rowOf[i]] + rowHeights[rowOf[i]] - rects[i].height());
    return rects;
}

// layout reads m_current, so the rectangles change when the selection moves as well as on resize.
std::vector<QRect> WrappingTabBar::tabRects() const { return layout(width()); }

int WrappingTabBar::rowCount() const
{
    int rows = 0;
    int lastTop = -1;
    // Counts each change of top from one tab to the next, in tab order; an empty bar gives 0.
    for (const QRect& r : tabRects())
        if (r.top() != lastTop) {
            ++rows;
            lastTop = r.top();
        }
    return rows;
}

int WrappingTabBar::heightForWidth(int width) const
{
    const std::vector<QRect> rects = layout(width);
    if (rects.empty())
        return QFontMetrics(font()).height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, nullptr, this);
    int bottom = 0;
    for (const QRect& r : rects)
        bottom = std::max(bottom, r.bottom() + 1);
    return bottom;
}

// Until the widget has a width, 200 pixels stands in for it.
QSize WrappingTabBar::sizeHint() const { return {200, heightForWidth(width() > 0 ? width() : 200)}; }

QSize WrappingTabBar::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : 200)}; }

void WrappingTabBar::relayout()
{
    // A new caption or tab count can change the number of rows, so the height is fixed anew.
    setFixedHeight(heightForWidth(width()));
    update();
}

void WrappingTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width may wrap the tabs into a different number of rows.
    setFixedHeight(heightForWidth(width()));
}

void WrappingTabBar::insertTab(int index, const QString& text)
{
    // An index out of range is clamped: negative inserts first, and past the end appends.
    index = std::clamp(index, 0, count());
    m_texts.insert(m_texts.begin() + index, text);
    // The current tab keeps its selection as its index shifts; no currentChanged is emitted.
    if (m_current >= index)
        ++m_current;
    relayout();
}

void WrappingTabBar::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    m_texts.erase(m_texts.begin() + index);
    // Removing the current tab leaves -1 and emits nothing; PageTabs::removeTab picks the next
    // page.
    if (m_current > index)
        --m_current;
    else if (m_current == index)
        m_current = -1;
    relayout();
}

void WrappingTabBar::setTabText(int index, const QString& text)
{
    // Unchanged text skips the relayout.
    if (index < 0 || index >= count() || m_texts[static_cast<std::size_t>(index)] == text)
        return;
    m_texts[static_cast<std::size_t>(index)] = text;
    relayout();
}

QString WrappingTabBar::tabText(int index) const
{
    return index >= 0 && index < count() ? m_texts[static_cast<std::size_t>(index)] : QString();
}

void WrappingTabBar::setCurrentIndex(int index)
{
    // -1 clears the selection; the index already current emits nothing.
    if (index < -1 || index >= count() || index == m_current)
        return;
    m_current = index;
    update();
    emit currentChanged(index);
}

int WrappingTabBar::tabAt(const QPoint& point) const
{
    const std::vector<QRect> rects = tabRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point))
            return static_cast<int>(i);
    return -1;
}

QSize WrappingTabBar::closeButtonSize() const
{
    const int width = style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this);
    const int height = style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this);
    // A style that reports no size for the close indicator gets 16 by 16.
    return {width > 0 ? width : 16, height > 0 ? height : 16};
}

QRect WrappingTabBar::closeButtonRect(int index) const
{
    const std::vector<QRect> rects = tabRects();
    // The rectangles are computed anew, so the button follows the current wrapping; an index out
    // of range gives an empty rect.
    if (index < 0 || index >= static_cast<int>(rects.size()))
        return {};
    const QRect tab = rects[static_cast<std::size_t>(index)];
    const QSize size = closeButtonSize();
    // The button's right edge sits kCloseButtonGap pixels inside the tab's right edge, and the
    // button is centred vertically. Example: for a tab spanning x 0..99 and a 16-pixel button,
    // left = 99 - 4 - 16 + 1 = 80, so the button spans 80..95 and pixels 96..99 are left free.
    return {QPoint(tab.right() - kCloseButtonGap - size.width() + 1, tab.center().y() - size.height() / 2), size};
}

void WrappingTabBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int index = tabAt(at);
    // Every press forgets any press before it.
    m_pressedClose = -1;
    m_pressedMiddle = -1;
    // A left press on the close button arms a close and does not select the tab.
    if (index >= 0 && event->button() == Qt::LeftButton && closeButtonRect(index).contains(at))
        m_pressedClose = index;
    else if (index >= 0 && event->button() == Qt::MiddleButton)
        m_pressedMiddle = index;
    else if (index >= 0 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        setCurrentIndex(index);
    QWidget::mousePressEvent(event);
}

void WrappingTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // exchange reads and clears both presses, so a release with no matching press emits nothing.
    const int pressedClose = std::exchange(m_pressedClose, -1);
    const int pressedMiddle = std::exchange(m_pressedMiddle, -1);
    QWidget::mouseReleaseEvent(event);
    // A close needs the left press and its release both on the same tab's button; releasing
    // elsewhere cancels it. A middle click needs both on the same tab.
    if (event->button() == Qt::LeftButton && pressedClose >= 0 && closeButtonRect(pressedClose).contains(at))
        emit closeRequested(pressedClose);
    else if (event->button() == Qt::MiddleButton && pressedMiddle >= 0 && tabAt(at) == pressedMiddle)
        emit closeRequested(pressedMiddle);
}

void WrappingTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const std::vector<QRect> rects = tabRects();
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.rect = rects[static_cast<std::size_t>(i)];
        option.text = m_texts[static_cast<std::size_t>(i)];
        option.shape = QTabBar::RoundedNorth;
        // Every tab is drawn as Middle, so styles give the first and last tabs no special ends.
        option.position = QStyleOptionTab::Middle;
        if (i == m_current)
            option.state |= QStyle::State_Selected;
        // The caption stays left of the close button.
        option.rightButtonSize = closeButtonSize();
        painter.drawControl(QStyle::CE_TabBarTab, option);
        // The close indicator is drawn over each tab, always in the enabled state.
        QStyleOption button;
        button.initFrom(this);
        button.rect = closeButtonRect(i);
        button.state |= QStyle::State_Enabled;
        painter.drawPrimitive(QStyle::PE_IndicatorTabClose, button);
    }
}

PageTabs::PageTabs(QWidget* parent) : QWidget(parent)
{
    m_tabBar = new WrappingTabBar(this);
    m_stack = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_stack, 1);
    // The stack follows the bar; -1 leaves the stack's page in place but is still forwarded.
    connect(m_tabBar, &WrappingTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            m_stack->setCurrentIndex(index);
        emit currentChanged(index);
    });
    // Close requests are only passed on; removing the page is left to whoever handles
    // tabCloseRequested.
    connect(m_tabBar, &WrappingTabBar::closeRequested, this, &PageTabs::tabCloseRequested);
}

int PageTabs::count() const { return m_stack->count(); }

int PageTabs::addTab(QWidget* page, const QString& text)
{
    // addWidget appends to the stack, so the tab goes to the same index in the bar.
    const int index = m_stack->addWidget(page);
    m_tabBar->insertTab(index, text);
    return index;
}

void PageTabs::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    // Read first, because the bar resets its current index to -1 when the current tab goes.
    const bool wasCurrent = index == currentIndex();
    // The page leaves the stack without being deleted.
    m_stack->removeWidget(m_stack->widget(index));
    m_tabBar->removeTab(index);
    // Example: removing current tab 2 of 3 selects min(2, 1) = 1. Removing current tab 0 of 3
    // selects the former tab 1, now at index 0.
    if (wasCurrent && count() > 0)
        setCurrentIndex(std::min(index, count() - 1));
    else if (count() == 0)
        emit currentChanged(-1);
}

QWidget* PageTabs::widget(int index) const { return m_stack->widget(index); }

int PageTabs::indexOf(const QWidget* page) const { return m_stack->indexOf(page); }

int PageTabs::currentIndex() const { return m_tabBar->currentIndex(); }

QWidget* PageTabs::currentWidget() const
{
    const int index = currentIndex();
    return index >= 0 ? m_stack->widget(index) : nullptr;
}

void PageTabs::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    // The stack is set directly too, since the bar emits nothing for the index already current.
    m_stack->setCurrentIndex(index);
    m_tabBar->setCurrentIndex(index);
}

// An unknown page gives -1, which setCurrentIndex ignores.
void PageTabs::setCurrentWidget(QWidget* page) { setCurrentIndex(indexOf(page)); }

QString PageTabs::tabText(int index) const { return m_tabBar->tabText(index); }

void PageTabs::setTabText(int index, const QString& text) { m_tabBar->setTabText(index, text); }

} // namespace kavro::app
