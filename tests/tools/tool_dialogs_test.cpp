// Tests of the BIN->HEX and 8x8 -> DB dialogs, driven by mouse clicks.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <vector>

#include <gtest/gtest.h>

#include "tools/bin_hex_dialog.h"
#include "tools/pattern_dialog.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kavro::tools {

// Readable failure messages for Qt strings.

namespace {

// The clipboard belongs to the system and is shared by every case, so each copy is checked right
// after clearing it.
QString clipboardText() { return QGuiApplication::clipboard()->text(); }

// The dialogs' widgets, found by their object names.
template <class T>
T* child(const QWidget& dialog, const QString& name)
{
    T* widget = dialog.findChild<T*>(name);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; a missing widget is reported by name and null is returned.
    EXPECT_NE(widget, nullptr) << "no widget " << name.toStdString();
    return widget;
}

QCheckBox* bitBox(const BinHexDialog& form, std::size_t index)
{
    // Indices are 0-based and names 1-based: index 0 gives "bitBox1", the leftmost box.
    return child<QCheckBox>(form, QStringLiteral("bitBox%1").arg(index + 1));
}

PatternCell* patternCell(const PatternDialog& form, std::size_t index)
{
    // Cell names are 0-based, "cell0" to "cell63", and run row by row, so index = row * 8 +
    // column.
    return child<PatternCell>(form, QStringLiteral("cell%1").arg(index));
}

TEST(BinHexDialog, BoxesMakeTheByteAndTheButtonsCopyIt)
{
    // Bits 7, 5, 2 and 0 give 128 + 32 + 4 + 1 = 165, or A5; an untouched dialog shows "00" in the
    // decimal label, but after any click, even one undone as in "bit 0 twice", it shows "0", and
    // the decimal copy is "0" either way.
    const struct {
        const char* name;
        std::vector<int> clicks; // boxes clicked in turn, 0 for bitBox1 (bit 7)
        const char* hex;
        const char* dec;
        const char* hexCopy;
        const char* decCopy;
    } cases[] = {
        {"bitBox1 only", {0}, "80", "128", "#80", "128"},
        {"all eight", {0, 1, 2, 3, 4, 5, 6, 7}, "FF", "255", "#FF", "255"},
        {"untouched", {}, "00", "00", "#00", "0"},
        {"bits 7, 5, 2, 0", {0, 2, 5, 7}, "A5", "165", "#A5", "165"},
        {"bit 0 twice", {7, 7}, "00", "0", "#00", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, since the boxes keep their state between openings.
        BinHexDialog form;
        form.showOverOwner();
        for (const int box : c.clicks)
            QTest::mouseClick(bitBox(form, static_cast<std::size_t>(box)), Qt::LeftButton);
        EXPECT_EQ(child<QLabel>(form, QStringLiteral("hexLabel"))->text(), c.hex);
        EXPECT_EQ(child<QLabel>(form, QStringLiteral("decimalLabel"))->text(), c.dec);

        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(child<QPushButton>(form, QStringLiteral("hexButton")), Qt::LeftButton);
        EXPECT_EQ(clipboardText(), c.hexCopy);
        EXPECT_FALSE(form.isVisible());

        // Each copy button also hides the dialog, so it is shown again before the second button is
        // tried.
        form.showOverOwner();
        QTest::mouseClick(child<QPushButton>(form, QStringLiteral("decimalButton")), Qt::LeftButton);
        EXPECT_EQ(clipboardText(), c.decCopy);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(BinHexDialog, LayoutAndStateKeptBetweenOpenings)
{
    QWidget owner;
    owner.setGeometry(200, 100, 600, 400);
    owner.show();
    BinHexDialog form(&owner);
    EXPECT_EQ(form.windowTitle(), "BIN->HEX");
    EXPECT_EQ(form.size(), QSize(142, 82));
    // The boxes stand in one row, bitBox1 leftmost.
    for (std::size_t i = 1; i < 8; ++i) {
        EXPECT_EQ(bitBox(form, i)->y(), bitBox(form, 0)->y());
        EXPECT_GT(bitBox(form, i)->x(), bitBox(form, i - 1)->x());
        EXPECT_EQ(bitBox(form, i)->objectName(), QStringLiteral("bitBox%1").arg(i + 1));
    }

    form.showOverOwner();
    // Centred up to the rounding of an even size.
    EXPECT_LE((form.geometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
    QTest::mouseClick(bitBox(form, 0), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("hexButton")), Qt::LeftButton);
    ASSERT_FALSE(form.isVisible());
    form.showOverOwner();
    EXPECT_TRUE(bitBox(form, 0)->isChecked());
    // bits() lists bitBox1 first, so only the leftmost box set reads "10000000".
    EXPECT_EQ(form.bits(), "10000000");
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("hexLabel"))->text(), "80");
}

// Negative sentinels in the steps list, so they never clash with cell indices 0 to 63.
constexpr int kSetAll = -1;
constexpr int kClearAll = -2;

TEST(PatternDialog, CellsMakeTheRowsAndCopyGivesTheDataLine)
{
    // In the third case cells 9, 63, 16 and 23 sit at row 1 column 1, row 7 column 7, and row 2
    // columns 0 and 7, giving 40, 01 and 80 + 01 = 81, the leftmost column being the high bit;
    // cell 7 is the low bit of row 0, so FF turns into FE.
    const struct {
        const char* name;
        std::vector<int> steps; // cells pressed in turn, or setAll / ClearAll
        Qt::MouseButton button;
        const char* rows;
        const char* copy;
    } cases[] = {
        {"nothing touched",
         {},
         Qt::LeftButton,
         "00, 00, 00, 00, 00, 00, 00, 00",
         "DB #00, #00, #00, #00, #00, #00, #00, #00"},
        {"top-left cell",
         {0},
         Qt::LeftButton,
         "80, 00, 00, 00, 00, 00, 00, 00",
         "DB #80, #00, #00, #00, #00, #00, #00, #00"},
        {"any button, rows and columns",
         {9, 63, 16, 23},
         Qt::RightButton,
         "00, 40, 81, 00, 00, 00, 00, 01",
         "DB #00, #40, #81, #00, #00, #00, #00, #01"},
        {"a cell pressed twice",
         {10, 10},
         Qt::LeftButton,
         "00, 00, 00, 00, 00, 00, 00, 00",
         "DB #00, #00, #00, #00, #00, #00, #00, #00"},
        {"set all",
         {kSetAll},
         Qt::LeftButton,
         "FF, FF, FF, FF, FF, FF, FF, FF",
         "DB #FF, #FF, #FF, #FF, #FF, #FF, #FF, #FF"},
        {"set all, one cell off",
         {kSetAll, 7},
         Qt::MiddleButton,
         "FE, FF, FF, FF, FF, FF, FF, FF",
         "DB #FE, #FF, #FF, #FF, #FF, #FF, #FF, #FF"},
        {"clear all",
         {0, 9, kClearAll},
         Qt::LeftButton,
         "00, 00, 00, 00, 00, 00, 00, 00",
         "DB #00, #00, #00, #00, #00, #00, #00, #00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatternDialog form;
        form.showOverOwner();
        for (const int step : c.steps) {
            // Set all and clear are always clicked with the left button; only the cells get the
            // case's button.
            if (step == kSetAll)
                QTest::mouseClick(child<QPushButton>(form, QStringLiteral("setAllButton")), Qt::LeftButton);
            else if (step == kClearAll)
                QTest::mouseClick(child<QPushButton>(form, QStringLiteral("clearButton")), Qt::LeftButton);
            else
                QTest::mouseClick(patternCell(form, static_cast<std::size_t>(step)), c.button);
        }
        // The label shows the rows text, while the copy button puts the DB line on the clipboard
        // and hides the dialog.
        EXPECT_EQ(child<QLabel>(form, QStringLiteral("dataLineLabel"))->text(), c.rows);
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(child<QPushButton>(form, QStringLiteral("copyButton")), Qt::LeftButton);
        EXPECT_EQ(clipboardText(), c.copy);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(PatternDialog, GridLayoutCellColoursAndStateKeptBetweenOpenings)
{
    PatternDialog form;
    EXPECT_EQ(form.windowTitle(), "8x8 -> DB");
    EXPECT_EQ(form.size(), QSize(169, 239));
    for (int i = 0; i < 64; ++i) {
        const PatternCell* cell = patternCell(form, static_cast<std::size_t>(i));
        // Cells are 20 pixels wide on a 19-pixel step, so neighbours overlap by one pixel; column
        // 7 starts at 8 + 133 = 141.
        EXPECT_EQ(cell->geometry(), QRect(8 + 19 * (i % 8), 8 + 19 * (i / 8), 20, 20)) << i;
        EXPECT_EQ(cell->color(), platform::colors::kWhite);
    }
    // Everything under the grid fits in the client area.
    for (const QWidget* below :
         std::initializer_list<const QWidget*>{child<QPushButton>(form, QStringLiteral("clearButton")),
                                               child<QPushButton>(form, QStringLiteral("setAllButton")),
                                               child<QLabel>(form, QStringLiteral("dataLineLabel")),
                                               child<QPushButton>(form, QStringLiteral("copyButton"))}) {
        // 8 + 19 * 7 + 20 = 161 is the bottom edge of the last row of cells.
        EXPECT_GE(below->y(), 8 + 19 * 7 + 20);
        // QRect::bottom is y + height - 1, so 238 is the last pixel row of the 239-pixel height.
        EXPECT_LE(below->geometry().bottom(), 238);
    }

    form.showOverOwner();
    QTest::mouseClick(patternCell(form, 0), Qt::LeftButton);
    EXPECT_EQ(patternCell(form, 0)->color(), platform::colors::kBlack);
    // The cell shows its colour inside a black border.
    const QImage image = patternCell(form, 0)->grab().toImage();
    // Pixel (10, 10) is the middle of a 20 x 20 cell, and pixel (0, 10) lies on its left border.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
    const QImage white = patternCell(form, 1)->grab().toImage();
    EXPECT_EQ(white.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(white.pixelColor(0, 10), QColor(Qt::black));

    // Copy hides the dialog; reopening keeps the black cell, so row 0 still reads 80.
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("copyButton")), Qt::LeftButton);
    form.showOverOwner();
    EXPECT_EQ(patternCell(form, 0)->color(), platform::colors::kBlack);
    EXPECT_EQ(form.rowHex()[0], "80");
}

} // namespace

} // namespace kavro::tools
