// Benchmark: a build that prints 100,000 lines, through the real shell, the reader thread and the
// message pane of the shown main window; prints the time from F9 until the last line shows.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/document_tabs.h"
#include "app/main_window.h"

using namespace kavro::app;

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int kLines = 100000;
    std::string pattern = (fs::temp_directory_path() / "kavro-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path root = pattern;
    const fs::path program = root / "program";
    fs::create_directories(program / "kavro");
    fs::create_directories(root / "config");
    // A stand-in assembler with a line of assembler-like length per instruction, and an error now and then.
    const fs::path assembler = program / "kavro" / "kavroplus";
    std::ofstream(assembler) << "#!/bin/sh\nexec awk 'BEGIN { for (i = 1; i <= " << kLines
                             << "; i++) if (i % 1000 == 0) printf \"game.asm(%d): error: value out of range\\n\", i;"
                                " else printf \"%05d  8000  DD 7E 05   ld a,(ix+5)\\n\", i }'\n";
    fs::permissions(assembler, fs::perms::owner_all);
    std::ofstream(root / "game.asm") << " ld a,(ix+5)\r\n";

    double seconds = 0;
    {
        MainWindow form(program.string() + "/", (root / "config").string() + "/");
        form.show();
        form.documents().openFile((root / "game.asm").string());
        const QString last =
            QStringLiteral("%1  8000  DD 7E 05   ld a,(ix+5)").arg(kLines - 1, 5, 10, QLatin1Char('0'));
        const QTextDocument* pane = form.findChild<QPlainTextEdit*>(QStringLiteral("messagePane"))->document();

        const auto start = std::chrono::steady_clock::now();
        form.findChild<QAction*>(QStringLiteral("buildAction"))->trigger();
        // The build's last line is followed by a "game.asm(100000)" error line; the line before it shows last.
        const QString end = QStringLiteral("game.asm(%1): error: value out of range").arg(kLines);
        while (pane->lastBlock().previous().text() != end) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) {
                std::fprintf(stderr, "the build output did not arrive\n");
                return 1;
            }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!pane->toPlainText().contains(last))
            std::fprintf(stderr, "line %d is missing from the pane\n", kLines - 1);
        std::printf("%d lines of build output through the shell into the pane: %.3f s (target: under 2 s), %d pane "
                    "lines\n",
                    kLines, seconds, pane->blockCount());
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
