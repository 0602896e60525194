// The page control of the main window: one page per document, with tabs that wrap into several rows
// when they do not fit on one.
#pragma once

#include <QWidget>
#include <vector>

class QStackedWidget;

// A tab bar that lays its tabs out left to right and starts a new row when the next tab does not fit.
class TWrappingTabBar : public QWidget {
    Q_OBJECT

public:
    explicit TWrappingTabBar(QWidget* parent = nullptr);

    int Count() const { return static_cast<int>(FTexts.size()); }
    void InsertTab(int index, const QString& text);
    void RemoveTab(int index);
    void SetTabText(int index, const QString& text);
    QString TabText(int index) const;
    int CurrentIndex() const { return FCurrent; }
    void SetCurrentIndex(int index);
    // Tab rectangles for the current width; one per tab.
    std::vector<QRect> TabRects() const;
    int RowCount() const;
    int TabAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void CurrentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QRect> Layout(int width) const;
    QSize TabSize(int index) const;
    void Relayout();

    std::vector<QString> FTexts;
    int FCurrent = -1;
};

// Tabs over a stack of pages; the page widgets are owned by the control.
class TPageControl : public QWidget {
    Q_OBJECT

public:
    explicit TPageControl(QWidget* parent = nullptr);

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
    TWrappingTabBar* tabBar() const { return FTabBar; }

signals:
    // A page became current (-1: no page).
    void currentChanged(int index);

private:
    TWrappingTabBar* FTabBar;
    QStackedWidget* FStack;
};
