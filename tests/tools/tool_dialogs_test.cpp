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

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

QString ClipboardText() { return QGuiApplication::clipboard()->text(); }

TEST(BinHexDialog, BoxesMakeTheByteAndTheButtonsCopyIt)
{
    const struct {
        const char* Name;
        std::vector<int> Clicks; // boxes clicked in turn, 0 for chk1 (bit 7)
        const char* Hex;
        const char* Dec;
        const char* HexCopy;
        const char* DecCopy;
    } cases[] = {
        {"chk1 only", {0}, "80", "128", "#80", "128"},
        {"all eight", {0, 1, 2, 3, 4, 5, 6, 7}, "FF", "255", "#FF", "255"},
        {"untouched", {}, "00", "00", "#00", "0"},
        {"bits 7, 5, 2, 0", {0, 2, 5, 7}, "A5", "165", "#A5", "165"},
        {"bit 0 twice", {7, 7}, "00", "0", "#00", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm1 form;
        form.ShowOverOwner();
        for (const int box : c.Clicks)
            QTest::mouseClick(form.Boxes[static_cast<std::size_t>(box)], Qt::LeftButton);
        EXPECT_EQ(form.lbl6->text(), c.Hex);
        EXPECT_EQ(form.lbl7->text(), c.Dec);

        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(form.btn1, Qt::LeftButton);
        EXPECT_EQ(ClipboardText(), c.HexCopy);
        EXPECT_FALSE(form.isVisible());

        form.ShowOverOwner();
        QTest::mouseClick(form.btn2, Qt::LeftButton);
        EXPECT_EQ(ClipboardText(), c.DecCopy);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(BinHexDialog, LayoutAndStateKeptBetweenOpenings)
{
    QWidget owner;
    owner.setGeometry(200, 100, 600, 400);
    owner.show();
    TForm1 form(&owner);
    EXPECT_EQ(form.windowTitle(), "BIN->HEX");
    EXPECT_EQ(form.size(), QSize(142, 82));
    // The boxes stand in one row, chk1 leftmost.
    for (std::size_t i = 1; i < form.Boxes.size(); ++i) {
        EXPECT_EQ(form.Boxes[i]->y(), form.Boxes[0]->y());
        EXPECT_GT(form.Boxes[i]->x(), form.Boxes[i - 1]->x());
        EXPECT_EQ(form.Boxes[i]->objectName(), QStringLiteral("chk%1").arg(i + 1));
    }

    form.ShowOverOwner();
    // Centred up to the rounding of an even size.
    EXPECT_LE((form.geometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
    QTest::mouseClick(form.Boxes[0], Qt::LeftButton);
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    ASSERT_FALSE(form.isVisible());
    form.ShowOverOwner();
    EXPECT_TRUE(form.Boxes[0]->isChecked());
    EXPECT_EQ(form.Bits, "10000000");
    EXPECT_EQ(form.lbl6->text(), "80");
}

constexpr int SetAll = -1;
constexpr int ClearAll = -2;

TEST(PatternDialog, CellsMakeTheRowsAndCopyGivesTheDataLine)
{
    const struct {
        const char* Name;
        std::vector<int> Steps; // cells pressed in turn, or SetAll / ClearAll
        Qt::MouseButton Button;
        const char* Rows;
        const char* Copy;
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
         {SetAll},
         Qt::LeftButton,
         "FF, FF, FF, FF, FF, FF, FF, FF",
         "DB #FF, #FF, #FF, #FF, #FF, #FF, #FF, #FF"},
        {"set all, one cell off",
         {SetAll, 7},
         Qt::MiddleButton,
         "FE, FF, FF, FF, FF, FF, FF, FF",
         "DB #FE, #FF, #FF, #FF, #FF, #FF, #FF, #FF"},
        {"clear all",
         {0, 9, ClearAll},
         Qt::LeftButton,
         "00, 00, 00, 00, 00, 00, 00, 00",
         "DB #00, #00, #00, #00, #00, #00, #00, #00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm2 form;
        form.ShowOverOwner();
        for (const int step : c.Steps) {
            if (step == SetAll)
                QTest::mouseClick(form.btn1, Qt::LeftButton);
            else if (step == ClearAll)
                QTest::mouseClick(form.btn_clear, Qt::LeftButton);
            else
                QTest::mouseClick(form.Cells[static_cast<std::size_t>(step)], c.Button);
        }
        EXPECT_EQ(form.lbl2->text(), c.Rows);
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(form.btn_copy, Qt::LeftButton);
        EXPECT_EQ(ClipboardText(), c.Copy);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(PatternDialog, GridLayoutCellColoursAndStateKeptBetweenOpenings)
{
    TForm2 form;
    EXPECT_EQ(form.windowTitle(), "8x8 -> DB");
    EXPECT_EQ(form.size(), QSize(169, 239));
    for (int i = 0; i < 64; ++i) {
        const TCellShape* cell = form.Cells[static_cast<std::size_t>(i)];
        EXPECT_EQ(cell->geometry(), QRect(8 + 19 * (i % 8), 8 + 19 * (i / 8), 20, 20)) << i;
        EXPECT_EQ(cell->Color(), clWhite);
    }
    // Everything under the grid fits in the client area.
    for (const QWidget* below :
         std::initializer_list<const QWidget*>{form.btn_clear, form.btn1, form.lbl2, form.btn_copy}) {
        EXPECT_GE(below->y(), 8 + 19 * 7 + 20);
        EXPECT_LE(below->geometry().bottom(), 238);
    }

    form.ShowOverOwner();
    QTest::mouseClick(form.Cells[0], Qt::LeftButton);
    EXPECT_EQ(form.Cells[0]->Color(), clBlack);
    // The cell shows its colour inside a black border.
    const QImage image = form.Cells[0]->grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
    const QImage white = form.Cells[1]->grab().toImage();
    EXPECT_EQ(white.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(white.pixelColor(0, 10), QColor(Qt::black));

    QTest::mouseClick(form.btn_copy, Qt::LeftButton);
    form.ShowOverOwner();
    EXPECT_EQ(form.Cells[0]->Color(), clBlack);
    EXPECT_EQ(form.RowHex[0], "80");
}

} // namespace
