// The system clipboard of the editor control: plain text as Unicode, sections travelling in the private
// format between controls, and pasting private text that another instance left.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <sstream>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/view/clipboard_format.h"
#include "input_fixture.h"

namespace {

class Clipboard : public TInputFixture {
protected:
    static QClipboard& System() { return *QApplication::clipboard(); }
    static const QMimeData& Data() { return *System().mimeData(); }
    // Puts the private text (without its NUL) and plain text on the clipboard, as another program would.
    static void Offer(const QByteArray& sections, const QString& plain)
    {
        auto* data = new QMimeData;
        data->setText(plain);
        data->setData(SectionsClipboardFormat(), sections + '\0');
        System().setMimeData(data);
    }
};

TEST_F(Clipboard, CollapsedSectionTravelsToAnotherControl)
{
    SetDoc("line0\nline1\nli[ne2\nline3\n{<-}line4\nline5\n{>>}line6\nline7\nline8\nlin]e9");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Data().text(), QStringLiteral("ne2\r\nline3\r\nline4\r\nline5\r\nline6\r\nline7\r\nline8\r\nlin"));
    EXPECT_EQ(Data().data(SectionsClipboardFormat()),
              QByteArray("ne2\r\nline3\r\n{<-}line4\r\nline5\r\n{>>}line6\r\nline7\r\nline8\r\nlin").append('\0'));

    auto* target = new TRIDidariRevo(&Form);
    target->setGeometry(400, 0, 400, 200);
    target->show();
    std::istringstream in("a\r\nb\r\n");
    target->Lines()->LoadFromStream(in);
    target->Range()->SetCaretPos(TPoint{0, 1});
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(target->Lines()->Text(),
              "a\r\nne2\r\nline3\r\nline4\r\nline5\r\nline6\r\nline7\r\nline8\r\nlin\r\nb\r\n");
    EXPECT_EQ(Tree(target), "-3..5");
    // Lines 4 and 5 are hidden: the row after the header shows line 6.
    EXPECT_EQ(target->VisibleLineOffset(3, 1, false), 6);
    EXPECT_EQ(target->Range()->CaretPos(), (TPoint{0, 9}));
}

TEST_F(Clipboard, PastesOfPrivateText)
{
    struct TCase {
        const char* Name;
        const char* Before;
        QByteArray Sections;
        const char* After;
        const char* Tree;
        TLXSynMemoOptions Options = 0;
    };
    const TCase cases[] = {
        // Pasted inside a line, the first line is no whole line: its marker goes, and so does its section.
        {"at column 3", "abc|def", "{<+}one\r\ntwo\r\n{>>}three", "abcone\ntwo\nthree\n|def", ""},
        {"at column 3, the inner section stays", "abc|def", "{<+}one\r\n{<-}two\r\n{>>}three\r\n{>>}four",
         "abcone\ntwo\nthree\nfour\n|def", "-1..2"},
        // The private text always ends with a line break; plain text continues the line.
        {"at column 0", "|x", "{<+}a\r\n{>>}b", "a\nb\n|x", "0..1"},
        {"plain text only when sections are skipped", "|x", "{<+}a\r\n{>>}b", "a\nb|x", "", smoSkipSectionsOnPaste},
        // Bytes of the private text are CP1251 as they stand.
        {"8-bit bytes", "|", "{<-}\xE6\r\n\xC6\r\n{>>}\xFF", "\xE6\n\xC6\n\xFF\n|", "-0..2"},
        {"replacing a selection", "[xy]z", "{<+}a\r\n{>>}b", "a\nb\n|z", "0..1"},
    };
    for (const TCase& c : cases) {
        SetDoc(c.Before);
        Memo->SetOptions(c.Options);
        Offer(c.Sections, QStringLiteral("a\r\nb"));
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Doc(), c.After) << c.Name;
        EXPECT_EQ(Tree(), c.Tree) << c.Name;
    }
}

TEST_F(Clipboard, PlainTextCrossesAsUnicode)
{
    // CP1251 0xC6 0xF3 0xEA is "Жук", 0x88 the euro sign.
    SetDoc("[\xC6\xF3\xEA \x88]");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(System().text(), QString::fromUtf8("Жук €"));
    // One line carries no sections.
    EXPECT_FALSE(Data().hasFormat(SectionsClipboardFormat()));

    SetDoc("|");
    System().setText(QString::fromUtf8("ёЁ €中"));
    Key(Qt::Key_V, Qt::ControlModifier);
    // A character outside the code page arrives as a question mark.
    EXPECT_EQ(Memo->Lines()->Get(0), "\xB8\xA8 \x88?");
}

TEST_F(Clipboard, CopyWithoutSections)
{
    SetDoc("[a\nb]");
    Memo->SetOptions(smoSkipSectionsOnCopy);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(System().text(), QStringLiteral("a\r\nb"));
    EXPECT_FALSE(Data().hasFormat(SectionsClipboardFormat()));
    // Without the option, a selection over two lines adds the private text.
    Memo->SetOptions(0);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Data().data(SectionsClipboardFormat()), QByteArray("a\r\nb\0", 5));
}

} // namespace
