// The page control of the main window: one page per document, with tabs that wrap into several rows
// when they do not fit on one.
#pragma once

#include <QWidget>
#include <vector>

class QStackedWidget;

namespace kavro::app {

// A tab bar that lays its tabs out left to right and starts a new row when the next tab does not fit.
class WrappingTabBar : public QWidget {
    Q_OBJECT

public:
    explicit WrappingTabBar(QWidget* parent = nullptr);

    int count() const { return static_cast<int>(m_texts.size()); }
    void insertTab(int index, const QString& text);
    void removeTab(int index);
    void setTabText(int index, const QString& text);
    QString tabText(int index) const;
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    // Tab rectangles for the current width; one per tab.
    std::vector<QRect> tabRects() const;
    int rowCount() const;
    int tabAt(const QPoint& point) const;
    // The close button of a tab, at the right end of its rectangle.
    QRect closeButtonRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void currentChanged(int index);
    // The tab's close button was clicked, or the tab with the middle button.
    void closeRequested(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QRect> layout(int width) const;
    QSize tabSize(int index) const;
    void relayout();

    QSize closeButtonSize() const;

    std::vector<QString> m_texts;
    int m_current = -1;
    // The tab whose close button or middle click was pressed: the page closes when the button is
    // released over the same place, as a button does.
    int m_pressedClose = -1;
    int m_pressedMiddle = -1;
};

// Tabs over a stack of pages; the page widgets are owned by the control.
class PageTabs : public QWidget {
    Q_OBJECT

public:
    explicit PageTabs(QWidget* parent = nullptr);

    int count() const;
    int addTab(QWidget* page, const QString& text);
    // Removes the page (the widget is not deleted); the neighbouring page becomes current: the next
    // one, or the previous one when the last was removed.
    void removeTab(int index);
    QWidget* widget(int index) const;
    int indexOf(const QWidget* page) const;
    int currentIndex() const;
    QWidget* currentWidget() const;
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget* page);
    QString tabText(int index) const;
    void setTabText(int index, const QString& text);
    WrappingTabBar* tabBar() const { return m_tabBar; }

signals:
    // A page became current (-1: no page).
    void currentChanged(int index);
    // The user asked to close the page with its tab's close button or a middle click on its tab.
    void tabCloseRequested(int index);

private:
    WrappingTabBar* m_tabBar;
    QStackedWidget* m_stack;
};

} // namespace kavro::app
