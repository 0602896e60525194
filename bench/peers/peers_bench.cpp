// Side-by-side benchmark of our editor control against two peers, a QPlainTextEdit with a Z80
// highlighter and QScintilla with its assembler lexer: the same workloads on the same generated files,
// in one process, interleaved per repetition; memory measured per editor in a fresh child process.
//
//   bench_peers [--reps N] [--only VARIANT]... [--editor KIND]...
//       runs the table (VARIANT: 1k, 10k, 100k, 1M, 1M-sections, long-lines; all when none is named) for the
//       editors named (KIND: ours, plain, scintilla; all when none is named: one alone is for profiling);
//       ours keeps a recovery file of its page as the application does (not with --without-recovery),
//       the peers keep none
//   bench_peers --memory KIND VARIANT          the child: loads one editor and prints its memory
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "editor_under_test.h"
#include "z80_source.h"

std::unique_ptr<EditorUnderTest> makeEditor(EditorKind kind)
{
    switch (kind) {
    case EditorKind::Ours: return makeOursEditor();
    case EditorKind::PlainText: return makePlainTextEditor();
    case EditorKind::Scintilla: return makeScintillaEditor();
    }
    return nullptr;
}

namespace {

constexpr std::array kKinds{EditorKind::Ours, EditorKind::PlainText, EditorKind::Scintilla};
constexpr const char* kKindNames[] = {"ours", "plain", "scintilla"};
using Clock = std::chrono::steady_clock;

struct Variant {
    const char* name;
    std::function<std::string()> generate;
};

// Lines of about 1,000 characters: 25 generated lines joined into one.
std::string longLines(int lineCount)
{
    const std::string source = generateZ80Lines(lineCount * 25, 777);
    std::string out;
    out.reserve(source.size());
    int joined = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\r')
            continue;
        if (source[i] == '\n') {
            if (++joined % 25 == 0)
                out += "\r\n";
            else
                out += "  ";
            continue;
        }
        // A comment would swallow the rest of the joined line; keep it text so every part is tokenized.
        out += source[i] == ';' ? ':' : source[i];
    }
    return out;
}

const std::vector<Variant>& variants()
{
    static const std::vector<Variant> kVariants{
        {"1k", [] { return generateZ80Source(1'000); }},
        // The size of a real game's source.
        {"10k", [] { return generateZ80Source(10'000); }},
        {"100k", [] { return generateZ80Source(100'000); }},
        {"1M", [] { return generateZ80Source(1'000'000); }},
        // A section every 20 lines: 50,000 sections, a third of them holding a collapsed nested one.
        {"1M-sections", [] { return generateZ80Source(1'000'000, 20); }},
        {"long-lines", [] { return longLines(40'000); }},
    };
    return kVariants;
}

const Variant* findVariant(const std::string& name)
{
    for (const Variant& v : variants())
        if (name == v.name)
            return &v;
    return nullptr;
}

long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, keyLength, key) == 0)
            return std::stol(line.substr(keyLength + 1));
    return 0;
}

void showWindow(QWidget* window)
{
    window->resize(1000, 800);
    window->show();
}

// The child: one editor, loaded and painted; prints resident and peak kilobytes above the baseline of
// an application with an empty window.
int measureMemory(EditorKind kind, const Variant& variant)
{
    QWidget blank;
    showWindow(&blank);
    QCoreApplication::processEvents();
    malloc_trim(0);
    const long baseRss = statusKb("VmRSS:");
    std::string bytes = variant.generate();
    std::unique_ptr<EditorUnderTest> editor = makeEditor(kind);
    showWindow(editor->window());
    editor->load(bytes);
    editor->paint();
    std::string().swap(bytes);
    malloc_trim(0);
    std::printf("%ld %ld\n", statusKb("VmRSS:") - baseRss, statusKb("VmHWM:") - baseRss);
    return 0;
}

struct Memory {
    long rssKb = 0;
    long peakKb = 0;
};

std::optional<Memory> memoryInChild(EditorKind kind, const Variant& variant)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        const std::string kindName = kKindNames[static_cast<int>(kind)];
        const char* args[] = {"bench_peers", "--memory", kindName.c_str(), variant.name, nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(args));
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Memory memory;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(output.c_str(), "%ld %ld", &memory.rssKb, &memory.peakKb) != 2)
        return std::nullopt;
    return memory;
}

// Section markers at line starts stay text in the peers and become sections in ours.
std::string withoutMarkers(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size();) {
        if (lineStart && text[i] == '{' && i + 3 < text.size() && text[i + 3] == '}' &&
            (text.compare(i, 4, "{<+}") == 0 || text.compare(i, 4, "{<-}") == 0 || text.compare(i, 4, "{>>}") == 0)) {
            i += 4;
            continue;
        }
        lineStart = text[i] == '\n';
        out += text[i++];
    }
    return out;
}

void sendKey(EditorUnderTest& editor, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(editor.keyTarget(), &press);
}

void typeCharacter(EditorUnderTest& editor, char c)
{
    sendKey(editor, c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : static_cast<int>(c), Qt::NoModifier,
            QString(QChar::fromLatin1(c)));
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Times an action followed by a forced paint.
double timed(EditorUnderTest& editor, const std::function<void()>& action)
{
    const auto start = Clock::now();
    action();
    editor.paint();
    return milliseconds(Clock::now() - start);
}

// A line of the document that holds no section marker, at or after the wanted one.
int plainLineNear(const std::vector<std::size_t>& lineStarts, const std::string& bytes, int wanted)
{
    int line = std::clamp(wanted, 0, static_cast<int>(lineStarts.size()) - 1);
    while (line + 1 < static_cast<int>(lineStarts.size()) && bytes[lineStarts[line]] == '{')
        ++line;
    return line;
}

struct WorkloadResult {
    std::string name;
    std::array<std::vector<double>, 3> samples;
    std::string unit = "ms";
};

class Table {
public:
    std::vector<double>& samples(const std::string& name, EditorKind kind)
    {
        for (WorkloadResult& r : m_rows)
            if (r.name == name)
                return r.samples[static_cast<int>(kind)];
        m_rows.push_back({name, {}, "ms"});
        return m_rows.back().samples[static_cast<int>(kind)];
    }
    void setUnit(const std::string& name, const std::string& unit)
    {
        for (WorkloadResult& r : m_rows)
            if (r.name == name)
                r.unit = unit;
    }
    void print(const char* variant) const
    {
        std::printf("\n%s\n%-36s %12s %15s %12s %10s\n", variant, "workload (median)", "ours", "QPlainTextEdit",
                    "QScintilla", "ours/best");
        for (const WorkloadResult& r : m_rows) {
            std::array<double, 3> median{};
            for (int k = 0; k < 3; ++k) {
                std::vector<double> s = r.samples[k];
                if (s.empty()) {
                    median[k] = -1;
                    continue;
                }
                std::sort(s.begin(), s.end());
                median[k] = s[s.size() / 2];
            }
            auto cell = [&](int k, int width) {
                char text[32];
                if (median[k] < 0)
                    std::snprintf(text, sizeof text, "%*s", width + 3, "-");
                else
                    std::snprintf(text, sizeof text, "%*.3f %-2s", width, median[k], r.unit.c_str());
                return std::string(text);
            };
            const double best = median[1] < 0 ? median[2] : median[2] < 0 ? median[1] : std::min(median[1], median[2]);
            std::printf("%-36s %s %s %s", r.name.c_str(), cell(0, 9).c_str(), cell(1, 12).c_str(), cell(2, 9).c_str());
            if (median[0] >= 0 && best > 0)
                std::printf(" %9.2f", median[0] / best);
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    std::vector<WorkloadResult> m_rows;
};

// Compares the texts of the three editors after a workload; a difference is reported, not hidden.
bool textsAgree(std::array<std::unique_ptr<EditorUnderTest>, 3>& editors, const char* workload)
{
    // Editors left out of the run (for profiling one alone) are not compared.
    const auto first = std::find_if(editors.begin(), editors.end(), [](const auto& e) { return e != nullptr; });
    if (first == editors.end())
        return true;
    const std::string ours = withoutMarkers((*first)->text());
    bool same = true;
    for (auto k = first + 1; k != editors.end(); ++k) {
        if (*k == nullptr)
            continue;
        const std::string peer = withoutMarkers((*k)->text());
        if (peer != ours) {
            const auto at = std::mismatch(ours.begin(), ours.end(), peer.begin(), peer.end());
            const std::size_t offset = static_cast<std::size_t>(at.first - ours.begin());
            const std::size_t from = offset > 40 ? offset - 40 : 0;
            std::printf("TEXT DIFFERS after %s: %s vs %s at byte %zu:\n  %s: [%s]\n  %s: [%s]\n", workload,
                        (*first)->name(), (*k)->name(), offset, (*first)->name(), ours.substr(from, 80).c_str(),
                        (*k)->name(), peer.substr(from, 80).c_str());
            same = false;
        }
    }
    return same;
}

bool runVariant(const Variant& variant, int reps, const std::vector<int>& kinds, const std::string& recoveryFolder)
{
    const std::string bytes = variant.generate();
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '\n')
            lineStarts.push_back(i + 1);
    const int lineCount = static_cast<int>(lineStarts.size());
    std::printf("\n== %s: %d lines, %zu bytes\n", variant.name, lineCount, bytes.size());
    std::fflush(stdout);
    const std::string pasted = [] {
        std::string text = generateZ80Lines(10'000, 99);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }();

    Table table;
    bool agree = true;
    for (int rep = 0; rep < reps; ++rep) {
        // Each repetition starts with a different editor, so that none always runs on a warm cache.
        std::vector<int> order = kinds;
        std::rotate(order.begin(), order.begin() + rep % static_cast<int>(order.size()), order.end());
        std::array<std::unique_ptr<EditorUnderTest>, 3> editors;
        auto forEach = [&](const std::string& name, const std::function<double(EditorUnderTest&)>& run) {
            for (const int k : order)
                table.samples(name, kKinds[k]).push_back(run(*editors[k]));
            agree = textsAgree(editors, name.c_str()) && agree;
        };

        for (const int k : order) {
            editors[k] = makeEditor(kKinds[k]);
            if (!recoveryFolder.empty())
                editors[k]->startRecovery(recoveryFolder);
            showWindow(editors[k]->window());
            QCoreApplication::processEvents();
        }
        forEach("load to first paint", [&](EditorUnderTest& e) { return timed(e, [&] { e.load(bytes); }); });

        auto typeAt = [&](const char* name, int wanted) {
            const int line = plainLineNear(lineStarts, bytes, wanted);
            forEach(name, [&](EditorUnderTest& e) {
                e.moveCaret(line, 4);
                e.paint();
                return timed(e, [&] { typeCharacter(e, 'x'); });
            });
        };
        typeAt("typed character, top", 2);
        typeAt("typed character, middle", lineCount / 2);
        typeAt("typed character, end", lineCount - 3);

        // The longest of 50 keys, each painted, with the events between them handled; with the check on,
        // our editor assembles the text in the background after every key (at once, not after the usual
        // pause), and each key but the first is typed while such a check runs. Taking the text for a
        // check happens in idle time in the application, after the pause, and is not timed here.
        const int checkedLine = plainLineNear(lineStarts, bytes, lineCount / 2 - 5);
        for (const bool check : {false, true}) {
            forEach(check ? "longest of 50 keys, check on" : "longest of 50 keys, check off", [&](EditorUnderTest& e) {
                e.moveCaret(checkedLine, 4);
                e.paint();
                e.setBackgroundCheck(check);
                double longest = 0;
                for (int i = 0; i < 50; ++i) {
                    const auto waitFrom = Clock::now();
                    do
                        QCoreApplication::processEvents();
                    while (check && i > 0 && !e.checkRunning() &&
                           Clock::now() - waitFrom < std::chrono::milliseconds(50));
                    longest = std::max(longest, timed(e, [&] { typeCharacter(e, 'k'); }));
                }
                e.setBackgroundCheck(false);
                return longest;
            });
        }
        // Ours keeps a recovery file of the modified page, as the application does; the peers keep none.
        // The record is taken (the copy of the text, on this thread) and the key typed while the store's
        // thread writes it to disk.
        const int recoveryLine = plainLineNear(lineStarts, bytes, lineCount / 2 + 3);
        forEach("typed character, recovery writing", [&](EditorUnderTest& e) {
            e.moveCaret(recoveryLine, 4);
            e.paint();
            e.recordNow();
            const double ms = timed(e, [&] { typeCharacter(e, 'x'); });
            e.finishRecovery();
            return ms;
        });
        // What the record costs this thread: taken while the user types (in slices between events; the
        // longest a key can wait is one slice), and whole before a build. Every editor
        // types the same key first, so that the texts stay alike and ours has a change to record; the
        // peers keep no record and show no figure.
        forEach("recovery record: longest slice", [&](EditorUnderTest& e) {
            e.moveCaret(recoveryLine, 4);
            typeCharacter(e, 'x');
            e.paint();
            const double longest = e.recordInSlices();
            e.finishRecovery();
            return longest;
        });
        forEach("recovery record before a build", [&](EditorUnderTest& e) {
            e.moveCaret(recoveryLine, 4);
            typeCharacter(e, 'x');
            e.paint();
            const auto start = Clock::now();
            e.recordNow();
            const double ms = milliseconds(Clock::now() - start);
            e.finishRecovery();
            const bool keepsRecords = e.recordInSlices() >= 0;
            return keepsRecords ? ms : -1.0;
        });

        const int middle = plainLineNear(lineStarts, bytes, lineCount / 2 + 7);
        // Inside the line's first word, so that both halves start with text and no editor has blanks
        // of its own to keep or drop after the indentation it gives the new line.
        const std::size_t middleStart = lineStarts[static_cast<std::size_t>(middle)];
        const int splitColumn = static_cast<int>(bytes.find_first_not_of(' ', middleStart) - middleStart) + 1;
        forEach("Enter in the middle", [&](EditorUnderTest& e) {
            e.moveCaret(middle, splitColumn);
            e.paint();
            return timed(e, [&] { sendKey(e, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); });
        });

        const int pasteLine = plainLineNear(lineStarts, bytes, lineCount / 3);
        forEach("paste 10,000 lines", [&](EditorUnderTest& e) {
            QApplication::clipboard()->setText(QString::fromLatin1(pasted));
            e.moveCaret(pasteLine, 0);
            e.paint();
            return timed(e, [&] { sendKey(e, Qt::Key_V, Qt::ControlModifier, QString()); });
        });

        // "/*" typed at the start of the first plain line comments out everything below it; "*/" typed
        // at the start of the next plain line closes the comment again.
        const int openLine = plainLineNear(lineStarts, bytes, 0);
        const int closeLine = plainLineNear(lineStarts, bytes, openLine + 1);
        forEach("block comment opened at the top", [&](EditorUnderTest& e) {
            e.moveCaret(openLine, 0);
            e.paint();
            return timed(e, [&] {
                typeCharacter(e, '/');
                e.paint();
                typeCharacter(e, '*');
            });
        });
        forEach("block comment closed at the top", [&](EditorUnderTest& e) {
            e.moveCaret(closeLine, 0);
            e.paint();
            return timed(e, [&] {
                typeCharacter(e, '*');
                e.paint();
                typeCharacter(e, '/');
            });
        });

        forEach("100 undos after 100 scattered edits", [&](EditorUnderTest& e) {
            // The edits are set-up; the undos, each painted, are timed.
            for (int i = 0; i < 100; ++i) {
                e.moveCaret(plainLineNear(lineStarts, bytes, 5 + i * (lineCount - 10) / 100), 2);
                typeCharacter(e, 'q');
            }
            e.paint();
            const auto start = Clock::now();
            for (int i = 0; i < 100; ++i) {
                sendKey(e, Qt::Key_Z, Qt::ControlModifier, QString());
                e.paint();
            }
            return milliseconds(Clock::now() - start);
        });

        for (const int k : order) {
            const auto start = Clock::now();
            editors[k].reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            table.samples("closing the page", kKinds[k]).push_back(milliseconds(Clock::now() - start));
        }
    }

    for (const int k : kinds) {
        const std::optional<Memory> memory = memoryInChild(kKinds[k], variant);
        table.samples("memory after load", kKinds[k]).push_back(memory ? memory->rssKb / 1024.0 : -1);
        table.samples("peak memory during load", kKinds[k]).push_back(memory ? memory->peakKb / 1024.0 : -1);
    }
    table.setUnit("memory after load", "MB");
    table.setUnit("peak memory during load", "MB");
    table.print(variant.name);
    return agree;
}

} // namespace

int main(int argc, char** argv)
{
    // Painting needs a widget system but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    if (argc == 4 && std::strcmp(argv[1], "--memory") == 0) {
        const Variant* variant = findVariant(argv[3]);
        const auto kind = std::find(std::begin(kKindNames), std::end(kKindNames), std::string(argv[2]));
        if (variant == nullptr || kind == std::end(kKindNames))
            return 2;
        return measureMemory(kKinds[static_cast<std::size_t>(kind - std::begin(kKindNames))], *variant);
    }

    int reps = 3;
    bool withRecovery = true;
    std::vector<int> kinds;
    std::vector<const Variant*> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--reps" && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--without-recovery") {
            withRecovery = false;
        } else if (arg == "--editor" && i + 1 < argc) {
            const auto kind = std::find(std::begin(kKindNames), std::end(kKindNames), std::string(argv[++i]));
            if (kind == std::end(kKindNames)) {
                std::fprintf(stderr, "unknown editor %s\n", argv[i]);
                return 2;
            }
            kinds.push_back(static_cast<int>(kind - std::begin(kKindNames)));
        } else if (arg == "--only" && i + 1 < argc) {
            const Variant* v = findVariant(argv[++i]);
            if (v == nullptr) {
                std::fprintf(stderr, "unknown variant %s\n", argv[i]);
                return 2;
            }
            chosen.push_back(v);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--reps N] [--only 1k|10k|100k|1M|1M-sections|long-lines]... [--editor "
                         "ours|plain|scintilla]... [--without-recovery]\n",
                         argv[0]);
            return 2;
        }
    }
    if (kinds.empty())
        kinds = {0, 1, 2};
    if (chosen.empty())
        for (const Variant& v : variants())
            chosen.push_back(&v);

    // Our editor keeps recovery files as the application does, in a folder of the run's own.
    std::string recoveryFolder = (std::filesystem::temp_directory_path() / "kavro-bench-recovery-XXXXXX").string();
    if (::mkdtemp(recoveryFolder.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a folder for recovery files\n");
        return 2;
    }
    bool agree = true;
    for (const Variant* v : chosen)
        agree = runVariant(*v, reps, kinds, withRecovery ? recoveryFolder + "/" : std::string()) && agree;
    std::filesystem::remove_all(recoveryFolder);
    if (!agree) {
        std::printf("\nThe editors' texts differed after some workload (see above).\n");
        return 1;
    }
    return 0;
}
