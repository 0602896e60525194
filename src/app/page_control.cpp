// The page control with wrapping tabs.
#include "app/page_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>

TWrappingTabBar::TWrappingTabBar(QWidget* parent) : QWidget(parent)
{
    // Fixed vertical policy: the bar sets its own height from heightForWidth in Relayout and
    // resizeEvent, so the layout never stretches it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With NoFocus, clicking a tab does not give the bar keyboard focus.
    setFocusPolicy(Qt::NoFocus);
}

QSize TWrappingTabBar::TabSize(int index) const
{
    // As a standard tab bar measures its tabs: the caption plus the style's spacing and frame.
    const QFontMetrics metrics(font());
    QStyleOptionTab option;
    option.initFrom(this);
    // index must lie in 0..Count()-1; nothing here checks it.
    option.text = FTexts[static_cast<std::size_t>(index)];
    option.shape = QTabBar::RoundedNorth;
    // The content width is the caption's advance plus the style's horizontal tab spacing.
    // sizeFromContents adds the frame, and expandedTo keeps the result at least as large as the
    // contents when a style returns less.
    const QSize contents(metrics.horizontalAdvance(option.text) +
                             style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this),
                         metrics.height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this));
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this).expandedTo(contents);
}

std::vector<QRect> TWrappingTabBar::Layout(int width) const
{
    // Tabs fill rows in order; a row is as high as its highest tab.
    std::vector<QRect> rects;
    std::vector<std::size_t> rowOf;
    std::vector<int> rowHeights;
    int x = 0;
    for (int i = 0; i < Count(); ++i) {
        const QSize size = TabSize(i);
        // A row opens for the first tab, and whenever a tab would cross width. The x > 0 test
        // keeps a tab wider than width alone on its own row instead of opening an empty row before
        // it. Example: with width 300 and tabs 120 wide, the third tab starts at x 240; 240 + 120
        // = 360 > 300, so it opens row 1.
        if (rowHeights.empty() || (x > 0 && x + size.width() > width)) {
            x = 0;
            rowHeights.push_back(0);
        }
        // Every top is 0 for now; rows get their places only after all tabs are measured.
        rects.emplace_back(QPoint(x, 0), size);
        // rowOf maps each tab to its row, numbered in the order the rows were opened.
        rowOf.push_back(rowHeights.size() - 1);
        rowHeights.back() = std::max(rowHeights.back(), size.height());
        x += size.width();
    }
    if (rects.empty())
        return rects;
    // The selected tab's row lies against the page, so that the tab joins its page; the rows after it
    // move round to the top in their order, as on multi-row tab controls.
    const std::size_t rowCount = rowHeights.size();
    // With no current tab, the last row counts as selected, so the rows keep their natural order
    // from top to bottom.
    const std::size_t selectedRow =
        FCurrent >= 0 && FCurrent < Count() ? rowOf[static_cast<std::size_t>(FCurrent)] : rowCount - 1;
    std::vector<int> rowTops(rowCount);
    int top = 0;
    // Rows are stacked starting with the one after the selected row. Example: with rows 0, 1 and 2
    // and the selection in row 0, k = 1..3 gives rows 1, 2, 0, so row 0 comes last, next to the
    // page.
    for (std::size_t k = 1; k <= rowCount; ++k) {
        const std::size_t row = (selectedRow + k) % rowCount;
        rowTops[row] = top;
        top += rowHeights[row];
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
        rects[i].moveTop(rowTops[rowOf[i]] + rowHeights[rowOf[i]] - rects[i].height());
    return rects;
}

// Layout reads FCurrent, so the rectangles change when the selection moves as well as on resize.
std::vector<QRect> TWrappingTabBar::TabRects() const { return Layout(width()); }

int TWrappingTabBar::RowCount() const
{
    int rows = 0;
    int lastTop = -1;
    // Walks the tabs in order and counts each change of top from the previous tab; an empty bar
    // gives 0.
    for (const QRect& r : TabRects())
        if (r.top() != lastTop) {
            ++rows;
            lastTop = r.top();
        }
    return rows;
}

int TWrappingTabBar::heightForWidth(int width) const
{
    const std::vector<QRect> rects = Layout(width);
    // With no tabs the bar keeps the height of one text line plus the style's vertical tab
    // spacing, instead of collapsing to nothing.
    if (rects.empty())
        return QFontMetrics(font()).height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, nullptr, this);
    int bottom = 0;
    for (const QRect& r : rects)
        bottom = std::max(bottom, r.bottom() + 1);
    return bottom;
}

// Before the widget has a width, 200 pixels stands in for it when estimating the height.
QSize TWrappingTabBar::sizeHint() const { return {200, heightForWidth(width() > 0 ? width() : 200)}; }

QSize TWrappingTabBar::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : 200)}; }

void TWrappingTabBar::Relayout()
{
    // A new caption or tab count can change the number of rows, so the height is fixed anew before
    // the repaint.
    setFixedHeight(heightForWidth(width()));
    update();
}

void TWrappingTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width may wrap the tabs differently, so the fixed height follows it.
    setFixedHeight(heightForWidth(width()));
}

void TWrappingTabBar::InsertTab(int index, const QString& text)
{
    // An index out of range is clamped: a negative index inserts first, and one past Count
    // appends.
    index = std::clamp(index, 0, Count());
    FTexts.insert(FTexts.begin() + index, text);
    // The current tab keeps its selection when a tab is inserted at or before it; its index shifts
    // without emitting CurrentChanged.
    if (FCurrent >= index)
        ++FCurrent;
    Relayout();
}

void TWrappingTabBar::RemoveTab(int index)
{
    if (index < 0 || index >= Count())
        return;
    FTexts.erase(FTexts.begin() + index);
    // Removing the current tab leaves no selection (-1) and emits nothing; TPageControl::removeTab
    // chooses the next current page.
    if (FCurrent > index)
        --FCurrent;
    else if (FCurrent == index)
        FCurrent = -1;
    Relayout();
}

void TWrappingTabBar::SetTabText(int index, const QString& text)
{
    if (index < 0 || index >= Count() || FTexts[static_cast<std::size_t>(index)] == text)
        return;
    FTexts[static_cast<std::size_t>(index)] = text;
    Relayout();
}

QString TWrappingTabBar::TabText(int index) const
{
    return index >= 0 && index < Count() ? FTexts[static_cast<std::size_t>(index)] : QString();
}

void TWrappingTabBar::SetCurrentIndex(int index)
{
    // -1 is accepted and clears the selection; the index already current emits nothing.
    if (index < -1 || index >= Count() || index == FCurrent)
        return;
    FCurrent = index;
    update();
    emit CurrentChanged(index);
}

int TWrappingTabBar::TabAt(const QPoint& point) const
{
    const std::vector<QRect> rects = TabRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point))
            return static_cast<int>(i);
    return -1;
}

void TWrappingTabBar::mousePressEvent(QMouseEvent* event)
{
    // Both left and right buttons select the tab under the pointer; a press outside every tab
    // changes nothing.
    const int index = TabAt(event->position().toPoint());
    if (index >= 0 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        SetCurrentIndex(index);
    QWidget::mousePressEvent(event);
}

void TWrappingTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const std::vector<QRect> rects = TabRects();
    for (int i = 0; i < Count(); ++i) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.rect = rects[static_cast<std::size_t>(i)];
        option.text = FTexts[static_cast<std::size_t>(i)];
        option.shape = QTabBar::RoundedNorth;
        // Every tab is drawn as Middle, so styles give the first and last tabs no special ends.
        option.position = QStyleOptionTab::Middle;
        if (i == FCurrent)
            option.state |= QStyle::State_Selected;
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

TPageControl::TPageControl(QWidget* parent) : QWidget(parent)
{
    FTabBar = new TWrappingTabBar(this);
    FStack = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FTabBar);
    layout->addWidget(FStack, 1);
    // The stack follows the bar. An index of -1 leaves the stack on its page but is still
    // forwarded.
    connect(FTabBar, &TWrappingTabBar::CurrentChanged, this, [this](int index) {
        if (index >= 0)
            FStack->setCurrentIndex(index);
        emit currentChanged(index);
    });
}

// The count comes from the stack; addTab and removeTab keep the stack and the bar at equal counts.
int TPageControl::count() const { return FStack->count(); }

int TPageControl::addTab(QWidget* page, const QString& text)
{
    // addWidget appends to the stack, so the tab goes to the same index in the bar.
    const int index = FStack->addWidget(page);
    FTabBar->InsertTab(index, text);
    return index;
}

void TPageControl::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    // Read before removal, because the bar resets its current index to -1 when the current tab
    // goes.
    const bool wasCurrent = index == currentIndex();
    // removeWidget takes the page out of the stack without deleting it.
    FStack->removeWidget(FStack->widget(index));
    FTabBar->RemoveTab(index);
    // Example: removing current tab 2 of 3 leaves two tabs, and min(2, 1) selects 1. Removing
    // current tab 0 of 3 selects 0, the former tab 1.
    if (wasCurrent && count() > 0)
        setCurrentIndex(std::min(index, count() - 1));
    else if (count() == 0)
        emit currentChanged(-1);
}

QWidget* TPageControl::widget(int index) const { return FStack->widget(index); }

int TPageControl::indexOf(const QWidget* page) const { return FStack->indexOf(page); }

int TPageControl::currentIndex() const { return FTabBar->CurrentIndex(); }

QWidget* TPageControl::currentWidget() const
{
    const int index = currentIndex();
    return index >= 0 ? FStack->widget(index) : nullptr;
}

void TPageControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    // The stack is set directly as well, since the bar emits nothing when the index is already
    // current.
    FStack->setCurrentIndex(index);
    FTabBar->SetCurrentIndex(index);
}

// indexOf gives -1 for an unknown page, which setCurrentIndex ignores.
void TPageControl::setCurrentWidget(QWidget* page) { setCurrentIndex(indexOf(page)); }

QString TPageControl::tabText(int index) const { return FTabBar->TabText(index); }

void TPageControl::setTabText(int index, const QString& text) { FTabBar->SetTabText(index, text); }
