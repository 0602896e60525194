// The scroll bar skips a repaint only when the repaint would give the same pixels.
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "view/steady_scroll_bar.h"

namespace kavro::view {

namespace {

struct BarChange {
    std::string name;
    std::function<void(QScrollBar&)> apply;
    // Whether a repaint must be skipped (1), must happen and show (0), or either may be right (-1).
    int skips;
};

TEST(SteadyScrollBar, SkipsARepaintOnlyWhenTheBarLooksTheSame)
{
    SteadyScrollBar bar(Qt::Vertical);
    bar.resize(16, 400);
    bar.setRange(0, 1'000'000);
    bar.setPageStep(40);
    bar.setValue(400'003);
    bar.show();

    // Applied in order, each to the bar the previous one left.
    const std::vector<BarChange> changes = {
        {"a line more in a long document", [](QScrollBar& b) { b.setMaximum(b.maximum() + 1); }, 1},
        {"a line less", [](QScrollBar& b) { b.setMaximum(b.maximum() - 1); }, 1},
        {"one row further down", [](QScrollBar& b) { b.setValue(b.value() + 1); }, 1},
        {"to the middle of a short document",
         [](QScrollBar& b) {
             b.setRange(0, 20);
             b.setValue(10);
         },
         0},
        {"a line more in a short document", [](QScrollBar& b) { b.setMaximum(21); }, 0},
        {"to the end", [](QScrollBar& b) { b.setValue(b.maximum()); }, 0},
        {"a page step that keeps the handle", [](QScrollBar& b) { b.setPageStep(b.pageStep()); }, -1},
        {"back to the start", [](QScrollBar& b) { b.setValue(0); }, 0},
        {"nothing to scroll", [](QScrollBar& b) { b.setRange(0, 0); }, 0},
        {"a long document at its start", [](QScrollBar& b) { b.setRange(0, 1'000'000); }, 0},
        {"the last line of a long document", [](QScrollBar& b) { b.setValue(b.maximum()); }, 0},
        {"a line more there, the view following",
         [](QScrollBar& b) {
             b.setMaximum(b.maximum() + 1);
             b.setValue(b.maximum());
         },
         -1},
    };
    for (const BarChange& change : changes) {
        SCOPED_TRACE(change.name);
        // A grab paints the bar whole, as the screen shows it before the change.
        const QImage before = bar.grab().toImage();
        const int skipped = bar.skippedRepaints();
        change.apply(bar);
        const bool skippedNow = bar.skippedRepaints() > skipped;
        if (change.skips >= 0) {
            EXPECT_EQ(skippedNow, change.skips == 1);
        }
        if (skippedNow) {
            EXPECT_EQ(bar.grab().toImage(), before);
        } else if (change.skips == 0) {
            EXPECT_NE(bar.grab().toImage(), before) << "a change the test expects to show";
        }
    }
}

} // namespace

} // namespace kavro::view
