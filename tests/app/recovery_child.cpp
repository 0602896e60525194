// The editor's window as the program runs it, driven by keys to the state that the recovery test kills it
// in: an untitled page and a file page modified (the file page with a folded section), a third page
// modified and then saved. It writes what its pages hold into the folder it is given and waits to be killed.
//
//   recovery_child ROOT        ROOT holds program/, config/ and files/main.asm, files/saved.asm;
//                              the state folder comes from XDG_STATE_HOME as in the program
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/application.h"
#include "app/document_tabs.h"
#include "app/main_window.h"
#include "app/page_recovery.h"
#include "document/document.h"
#include "document/line_store.h"
#include "document/text_cursor.h"
#include "view/editor_view.h"

using namespace kavro;

namespace {

namespace fs = std::filesystem;

// Runs the event loop until the condition holds; false after a minute.
template <class Condition>
bool waitFor(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // A loop that waits, so that the window's idle work runs as it does in the program.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void type(view::EditorView* editor, int line, const char* text)
{
    editor->textCursor()->setCaretPos(document::TextPos{0, line});
    QTest::keyClicks(editor, QString::fromLatin1(text));
}

int fail(const char* what)
{
    std::cerr << "recovery_child: " << what << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail("usage: recovery_child ROOT");
    const fs::path root = argv[1];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app::Application application(argc, argv);
    app::MainWindow form((root / "program").string() + "/", (root / "config").string() + "/");
    form.dialogs.offerRecovery = [](QWidget*, const std::vector<app::RecoveryStore::Found>&) {
        std::cerr << "recovery_child: offered files at start\n";
        return app::RecoveryChoice::Later;
    };
    form.show();
    app::DocumentTabs& documents = form.documents();
    if (!waitFor([&] { return documents.currentEditor() != nullptr; }))
        return fail("no first page");

    view::EditorView* untitled = documents.currentEditor();
    type(untitled, 0, "; typed, never saved");
    QTest::keyClick(untitled, Qt::Key_Return);
    QTest::keyClicks(untitled, QStringLiteral("        ret"));

    documents.openFile((root / "files/main.asm").string());
    view::EditorView* main = documents.currentEditor();
    type(main, 3, "; added");
    main->textCursor()->setCaretPos(document::TextPos{0, 0});
    main->textCursor()->collapseSectionAtCaret(false);

    documents.openFile((root / "files/saved.asm").string());
    view::EditorView* saved = documents.currentEditor();
    type(saved, 0, "; saved before the end");

    // Every modified page gets its file from the delay after the edits, the saved one too until it is saved.
    app::PageRecovery& recovery = documents.recovery();
    const auto written = [&](const view::EditorView* editor) {
        recovery.flush();
        const std::string file = recovery.fileOf(editor);
        return !file.empty() && fs::exists(file);
    };
    if (!waitFor([&] { return written(untitled) && written(main) && written(saved); }))
        return fail("the recovery files were not written");
    if (!documents.saveFile())
        return fail("saved.asm was not saved");
    if (!recovery.fileOf(saved).empty())
        return fail("the saved page kept its recovery file");
    recovery.flush();

    std::ofstream(root / "untitled.txt", std::ios::binary) << untitled->document()->textWithMarkers();
    std::ofstream(root / "main.txt", std::ios::binary) << main->document()->textWithMarkers();
    std::ofstream(root / "ready", std::ios::binary) << untitled->lines()->fileName();
    // Waits for the kill; a normal end would remove the files.
    for (;;)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
}
