// Draws the README's picture of the editor: a Z80 source with a folded section and the message pane after a
// build. Run by scripts/screenshot on a virtual display, so that the picture can be remade when the look changes.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/application.h"
#include "app/document_tabs.h"
#include "app/main_window.h"
#include "document/text_cursor.h"
#include "view/editor_view.h"

using namespace kavro::app;
using namespace kavro::document;

namespace fs = std::filesystem;

namespace {

// Runs the event loop until the condition holds or the time is up; false when it is up.
template <class Condition>
bool runUntil(Condition condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER DEMO_SOURCE OUTPUT_PNG\n", argv[0]);
        return 2;
    }
    const fs::path builtProgram = fs::absolute(argv[1]);
    const fs::path demo = fs::absolute(argv[2]);
    const fs::path output = fs::absolute(argv[3]);

    // A program folder of its own, so that nothing of the build's or the user's settings is read or changed.
    std::string templ = (fs::temp_directory_path() / "kavro-shot-XXXXXX").string();
    const fs::path root = ::mkdtemp(templ.data());
    fs::create_directories(root / "program");
    fs::create_directories(root / "config");
    fs::create_directories(root / "work");
    fs::create_directory_symlink(builtProgram / "kavro", root / "program/kavro");
    fs::copy_file(demo, root / "work/demo.asm");

    Application app(argc, argv);
    int status = 0;
    {
        MainWindow form((root / "program").string() + "/", (root / "config").string() + "/");
        form.resize(760, 560);
        form.show();
        runUntil([&] { return form.documents().currentEditor() != nullptr; }, 10000);
        form.documents().openFile((root / "work/demo.asm").string());

        // Three sections, as F5 makes them from selected lines: the start-up, the main loop and the
        // routine that clears the screen, which is folded.
        TextCursor* range = form.documents().currentEditor()->textCursor();
        for (const auto& [first, last] : {std::pair{4, 7}, std::pair{9, 20}, std::pair{22, 27}}) {
            range->setSelection(TextPos{0, first}, TextPos{0, last});
            range->createSectionFromSelection();
        }
        range->setCaretPos(TextPos{0, 22});
        range->collapseSectionAtCaret(false);
        range->setCaretPos(TextPos{8, 12});

        auto* pane = form.findChild<QPlainTextEdit*>(QStringLiteral("messagePane"));
        form.findChild<QAction*>(QStringLiteral("buildAction"))->trigger();
        if (!runUntil([&] { return pane->toPlainText().contains(QStringLiteral("kavroplus:")); }, 20000)) {
            std::fprintf(stderr, "the build did not finish\n");
            status = 1;
        }
        // Let the last output and the caret settle before the picture is taken.
        runUntil([] { return false; }, 300);
        if (status == 0 && !form.grab().save(QString::fromStdString(output.string()), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", output.c_str());
            status = 1;
        }
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
