// The system clipboard of the editor control: plain text as Unicode, sections travelling in the private
// format between controls, and pasting private text that another instance left.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <sstream>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "view/clipboard_format.h"
#include "view/input_fixture.h"

namespace kavro::view {

namespace {

class Clipboard : public InputFixture {
protected:
    static QClipboard& system() { return *QApplication::clipboard(); }
    static const QMimeData& data() { return *system().mimeData(); }
    // Puts the private text (without its NUL) and plain text on the clipboard, as another program would.
    static void offer(const QByteArray& sections, const QString& plain)
    {
        auto* data = new QMimeData;
        data->setText(plain);
        data->setData(sectionsClipboardFormat(), sections + '\0');
        system().setMimeData(data);
    }
};

TEST_F(Clipboard, CollapsedSectionTravelsToAnotherControl)
{
    setDoc("line0\nline1\nli[ne2\nline3\n{<-}line4\nline5\n{>>}line6\nline7\nline8\nlin]e9");
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(data().text(), QStringLiteral("ne2\r\nline3\r\nline4\r\nline5\r\nline6\r\nline7\r\nline8\r\nlin"));
    EXPECT_EQ(data().data(sectionsClipboardFormat()),
              QByteArray("ne2\r\nline3\r\n{<-}line4\r\nline5\r\n{>>}line6\r\nline7\r\nline8\r\nlin").append('\0'));

    auto* target = new EditorView(&m_form);
    target->setGeometry(400, 0, 400, 200);
    target->show();
    std::istringstream in("a\r\nb\r\n");
    target->lines()->load(in);
    target->textCursor()->setCaretPos(document::TextPos{0, 1});
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(target->lines()->text(),
              "a\r\nne2\r\nline3\r\nline4\r\nline5\r\nline6\r\nline7\r\nline8\r\nlin\r\nb\r\n");
    EXPECT_EQ(tree(target), "-3..5");
    // Lines 4 and 5 are hidden: the row after the header shows line 6.
    EXPECT_EQ(target->lineAtRowOffset(3, 1, false), 6);
    EXPECT_EQ(target->textCursor()->caret(), (document::TextPos{0, 9}));
}

TEST_F(Clipboard, PastesOfPrivateText)
{
    struct Case {
        const char* name;
        const char* before;
        QByteArray sections;
        const char* after;
        const char* tree;
        document::EditorOptions options = 0;
    };
    const Case cases[] = {
        // Pasted inside a line, the first line is no whole line: its marker goes, and so does its section.
        {"at column 3", "abc|def", "{<+}one\r\ntwo\r\n{>>}three", "abcone\ntwo\nthree\n|def", ""},
        {"at column 3, the inner section stays", "abc|def", "{<+}one\r\n{<-}two\r\n{>>}three\r\n{>>}four",
         "abcone\ntwo\nthree\nfour\n|def", "-1..2"},
        // The private text always ends with a line break; plain text continues the line.
        {"at column 0", "|x", "{<+}a\r\n{>>}b", "a\nb\n|x", "0..1"},
        {"plain text only when sections are skipped", "|x", "{<+}a\r\n{>>}b", "a\nb|x", "",
         document::EditorOption::SkipSectionsOnPaste},
        // Bytes of the private text are CP1251 as they stand.
        {"8-bit bytes", "|", "{<-}\xE6\r\n\xC6\r\n{>>}\xFF", "\xE6\n\xC6\n\xFF\n|", "-0..2"},
        {"replacing a selection", "[xy]z", "{<+}a\r\n{>>}b", "a\nb\n|z", "0..1"},
    };
    for (const Case& c : cases) {
        setDoc(c.before);
        m_memo->setOptions(c.options);
        offer(c.sections, QStringLiteral("a\r\nb"));
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(doc(), c.after) << c.name;
        EXPECT_EQ(tree(), c.tree) << c.name;
    }
}

TEST_F(Clipboard, PlainTextCrossesAsUnicode)
{
    // CP1251 0xC6 0xF3 0xEA is "Жук", 0x88 the euro sign.
    setDoc("[\xC6\xF3\xEA \x88]");
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(system().text(), QString::fromUtf8("Жук €"));
    // One line carries no sections.
    EXPECT_FALSE(data().hasFormat(sectionsClipboardFormat()));

    setDoc("|");
    system().setText(QString::fromUtf8("ёЁ €中"));
    key(Qt::Key_V, Qt::ControlModifier);
    // A character outside the code page arrives as a question mark.
    EXPECT_EQ(m_memo->lines()->line(0), "\xB8\xA8 \x88?");
}

TEST_F(Clipboard, CopyWithoutSections)
{
    setDoc("[a\nb]");
    m_memo->setOptions(document::EditorOption::SkipSectionsOnCopy);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(system().text(), QStringLiteral("a\r\nb"));
    EXPECT_FALSE(data().hasFormat(sectionsClipboardFormat()));
    // Without the option, a selection over two lines adds the private text.
    m_memo->setOptions(0);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(data().data(sectionsClipboardFormat()), QByteArray("a\r\nb\0", 5));
}

} // namespace

} // namespace kavro::view
