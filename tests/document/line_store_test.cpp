// Tests of the line store: files, offsets, the update bracket, untitled names and safe saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "document/line_store.h"
#include "document/model_checks.h"
#include "document/sections/section_tree.h"
#include "document/test_host.h"
#include "platform/errors.h"

namespace kavro::document {

namespace fs = std::filesystem;

namespace {

std::string saveText(Document& host)
{
    std::ostringstream out;
    host.lines()->save(out);
    return out.str();
}

class TempDir {
public:
    TempDir()
    {
        std::string templ = (fs::temp_directory_path() / "kavro-test-XXXXXX").string();
        path = ::mkdtemp(templ.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace

TEST(LineStoreFile, LoadSplitsAtEveryLineBreakAndSavesWithTheFirstOne)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        std::string saved;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
        {"a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
        {"a\n\nb", {"a", "", "b"}, "a\n\nb\n"},
        {"a\nb\r\nc\rd", {"a", "b", "c", "d"}, "a\nb\nc\nd\n"},
        {"a\rb\r\n", {"a", "b"}, "a\rb\r"},
        {"a\r", {"a"}, "a\r"},
        {"\r\n", {""}, "\r\n"},
        {"", {}, ""},
        {"no end", {"no end"}, "no end\n"},
        {"\n\r", {"", ""}, "\n\n"},
        {std::string("ab\0cd\r\nx", 8), {std::string("ab\0cd", 5), "x"}, std::string("ab\0cd\r\nx\r\n", 10)},
    };
    for (const Case& c : cases) {
        TestHost host;
        loadText(host, c.bytes);
        EXPECT_EQ(linesOf(host), c.lines) << testing::PrintToString(c.bytes);
        EXPECT_EQ(saveText(host), c.saved) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(host.lines()->modified());
        // The document's own text, which the clipboard and the offsets use, always has CR LF.
        std::string crLf;
        for (const std::string& line : c.lines)
            crLf += line + "\r\n";
        EXPECT_EQ(host.lines()->text(), crLf);
    }
}

TEST(LineStoreFile, LoadStripsMarkersAndSaveWritesThemOnlyWhenAsked)
{
    TestHost host;
    loadText(host, "{<+}a\r\nb\r\n{>>}c\r\n");
    EXPECT_EQ(linesOf(host), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(saveText(host), "a\r\nb\r\nc\r\n");
    host.setOptions(EditorOption::WriteMarkersOnSave);
    EXPECT_EQ(saveText(host), "{<+}a\r\nb\r\n{>>}c\r\n");
    EXPECT_EQ(linesOf(host), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(LineStoreFile, TextWithMarkersIsWhatASaveWithMarkersWrites)
{
    // Nested and folded sections, side by side, and lines in no section at all.
    for (const char* text : {"a\r\n", "{<+}a\r\n{<-}b\r\nc\r\n{>>}d\r\n{>>}e\r\nf\r\n",
                             "x\r\n{<-}a\r\n{>>}b\r\n{<+}c\r\n{<-}d\r\n{>>}e\r\n{>>}f\r\n"}) {
        TestHost host;
        loadText(host, text);
        EXPECT_EQ(host.textWithMarkers(), text);
        // Whatever the document's own save writes.
        EXPECT_EQ(saveText(host), host.lines()->text());
        host.setOptions(EditorOption::WriteMarkersOnSave);
        EXPECT_EQ(saveText(host), text);
    }
}

TEST(LineStoreFile, LoadAndSaveFilesSetNameAndFlags)
{
    TempDir dir;
    const fs::path file = dir.path / "prog.asm";
    writeFile(file, "  ld a,b\n");
    TestHost host;
    host.lines()->appendLine("x");
    ASSERT_TRUE(host.lines()->modified());
    host.lines()->load(file.string());
    EXPECT_EQ(host.lines()->fileName(), file.string());
    EXPECT_FALSE(host.lines()->modified());
    EXPECT_FALSE(host.lines()->isNew());
    EXPECT_EQ(linesOf(host), std::vector<std::string>{"  ld a,b"});

    host.lines()->setLine(0, "nop");
    const fs::path other = dir.path / "other.asm";
    host.lines()->save(other.string());
    EXPECT_EQ(readFile(other), "nop\n");
    EXPECT_EQ(host.lines()->fileName(), other.string());
    EXPECT_FALSE(host.lines()->modified());
}

TEST(LineStoreFile, MissingFileRaisesAndLeavesTheDocumentAlone)
{
    TestHost host;
    host.lines()->appendLine("keep");
    const std::string name = host.lines()->fileName();
    EXPECT_THROW(host.lines()->load("/nonexistent/folder/x.asm"), platform::FileError);
    EXPECT_EQ(host.lines()->fileName(), name);
    EXPECT_TRUE(host.lines()->modified());
    EXPECT_EQ(linesOf(host), std::vector<std::string>{"keep"});
}

TEST(LineStoreFile, FailedSaveKeepsTheOldContentAndTheDocumentModified)
{
    TempDir dir;
    const fs::path file = dir.path / "prog.asm";
    writeFile(file, "old content\r\n");
    TestHost host;
    host.lines()->load(file.string());
    host.lines()->setLine(0, std::string(1 << 20, 'x'));
    ASSERT_TRUE(host.lines()->modified());

    // A file size limit makes the write fail part-way, as a full disk would (this works for root too).
    struct rlimit old { };
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(host.lines()->save(file.string()), platform::FileError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readFile(file), "old content\r\n");
    EXPECT_TRUE(host.lines()->modified());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "temporary file left";
}

TEST(LineStoreFile, SaveKeepsPermissionsAndWritesThroughSymbolicLinks)
{
    TempDir dir;
    const fs::path target = dir.path / "real.asm";
    const fs::path link = dir.path / "link.asm";
    writeFile(target, "old\r\n");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink("real.asm", link);

    TestHost host;
    host.lines()->appendLine("new");
    host.lines()->save(link.string());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(target), "new\n"); // a new document writes LF
    struct stat st { };
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(LineStoreOffsets, PosToOffsetAndBackAgree)
{
    TestHost host;
    loadText(host, "abc\r\n\r\nhello\r\nx\r\n");
    LineStore* lines = host.lines();
    for (int y = 0; y < lines->lineCount(); ++y)
        for (int x = 0; x <= static_cast<int>(lines->line(y).size()); ++x)
            EXPECT_EQ(lines->positionOf(lines->offsetOf(x, y)), (TextPos{x, y})) << x << "," << y;
    EXPECT_EQ(lines->offsetOf(0, lines->lineCount()), static_cast<int>(saveText(host).size()));
    // The two characters of a line break land on columns length and length + 1.
    EXPECT_EQ(lines->positionOf(4), (TextPos{4, 0}));
    EXPECT_EQ(lines->positionOf(5), (TextPos{0, 1}));
    EXPECT_EQ(lines->positionOf(1000), (TextPos{1, 3}));
    EXPECT_EQ(lines->offsetOf(7, 0), 7);
}

TEST(LineStoreBracket, WorkAndChangesWaitForTheOutermostTransaction)
{
    TestHost host;
    loadText(host, "a\r\nb\r\n");
    host.resetRecords();
    LineStore* lines = host.lines();
    host.beginTransaction();
    lines->setLine(0, "x");
    lines->insertLine(1, "y");
    host.undoStack()->record("");
    EXPECT_FALSE(lines->modified());
    EXPECT_TRUE(host.changes.empty());
    EXPECT_TRUE(host.updates.empty());
    host.endTransaction();
    EXPECT_TRUE(lines->modified());
    // One record to the observer, then one report to the change handler with everything the
    // transaction changed: the modified flag, the undo step and the sections' layout.
    ASSERT_EQ(host.updates.size(), 1u);
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0], Change::FileState | Change::UndoStack | Change::Sections);
    EXPECT_EQ(host.handlerCallsSeenByObserver, 0u);
    EXPECT_TRUE(host.observedOutsideTransactions);
}

TEST(LineStoreBracket, TheObserverPaintsBeforeTheHandlerWhetherOrNotTheDocumentWasModified)
{
    // A keystroke on an unmodified and on a modified document: the same order both times.
    TestHost host;
    loadText(host, "a\r\n");
    for (int round = 0; round < 2; ++round) {
        host.resetRecords();
        host.cursor()->replaceSelection("x");
        ASSERT_EQ(host.updates.size(), 1u) << round;
        ASSERT_EQ(host.changes.size(), 1u) << round;
        EXPECT_EQ(host.handlerCallsSeenByObserver, 0u) << round;
        EXPECT_TRUE(host.observedOutsideTransactions) << round;
        EXPECT_TRUE(host.lines()->modified());
    }
}

TEST(LineStoreBracket, EveryEditOfAModifiedDocumentReportsItsUndoStep)
{
    // Once the document is modified, the modified flag no longer carries the report: the end of the
    // update must deliver what the edit collected, re-tokenizing on the way included.
    TestHost host;
    host.cursor()->replaceSelection("ab");
    for (const char* text : {"x", "y"}) {
        host.resetRecords();
        host.cursor()->replaceSelection(text);
        ASSERT_FALSE(host.changes.empty()) << text;
        EXPECT_TRUE(host.changes.back().testFlag(Change::UndoStack)) << text;
    }
}

TEST(LineStoreBracket, ChangeItemsOfAnUpdateReachTheHostWhenItCloses)
{
    TestHost host;
    loadText(host, "a\r\n");
    host.resetRecords();
    host.beginTransaction();
    host.reportChanges(Change::Selection);
    host.beginTransaction();
    host.reportChanges(Change::UndoStack);
    host.endTransaction();
    EXPECT_TRUE(host.changes.empty());
    host.endTransaction();
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0], Change::Selection | Change::UndoStack);
    // Outside an update every report goes straight through.
    host.reportChanges(Change::FileState);
    EXPECT_EQ(host.changes.back(), Change::FileState);
}

TEST(LineStoreMisc, UntitledNamesCountUpAcrossDocuments)
{
    TestHost first;
    TestHost second;
    const std::string a = first.lines()->fileName();
    const std::string b = second.lines()->fileName();
    ASSERT_EQ(a.rfind("new", 0), 0u);
    const int n = std::stoi(a.substr(3));
    EXPECT_EQ(a, "new" + std::to_string(n) + ".asm");
    EXPECT_EQ(b, "new" + std::to_string(n + 1) + ".asm");
    second.lines()->resetUntitled();
    EXPECT_EQ(second.lines()->fileName(), "new" + std::to_string(n + 2) + ".asm");
    EXPECT_TRUE(second.lines()->isNew());
}

TEST(LineStoreMisc, CaptionsFollowTheFileNameWhileTheirOptionsAreSet)
{
    TestHost host;
    host.lines()->setFileName("/p/a.asm");
    EXPECT_EQ(host.tabCaption, "");
    host.setOptions(EditorOption::FileNameInTab);
    EXPECT_EQ(host.tabCaption, "/p/a.asm");
    host.setOptions(EditorOption::FileNameInTab | EditorOption::FileNameInWindowTitle);
    EXPECT_EQ(host.formCaption, "/p/a.asm");
    host.setOptions({});
    host.lines()->setFileName("/p/b.asm");
    EXPECT_EQ(host.tabCaption, "/p/a.asm");
}

TEST(LineStoreMisc, LongestLineFollowsDeletesOfTheLongest)
{
    TestHost host;
    loadText(host, "a\r\nabcdef\r\nabc\r\nabcdef\r\n");
    EXPECT_EQ(host.lines()->maxLineLength(), 6);
    host.lines()->removeLine(1);
    EXPECT_EQ(host.lines()->maxLineLength(), 6); // the other line of that length is still there
    host.lines()->removeLine(2);
    EXPECT_EQ(host.lines()->maxLineLength(), 3);
    host.lines()->setLine(0, "abcdefgh");
    EXPECT_EQ(host.lines()->maxLineLength(), 8);
    host.lines()->setLine(0, "");
    EXPECT_EQ(host.lines()->maxLineLength(), 3);
}

TEST(LineStoreMisc, BadIndexesRaiseListErrors)
{
    TestHost host;
    host.lines()->appendLine("a");
    EXPECT_THROW(host.lines()->setLine(1, "x"), platform::IndexError);
    EXPECT_THROW(host.lines()->removeLine(-1), platform::IndexError);
    EXPECT_THROW(host.lines()->tokens(5), platform::IndexError);
    EXPECT_FALSE(host.inTransaction());
}

TEST(LineStoreMisc, ClearResetsTheViewAndMarksTheDocumentModified)
{
    TestHost host;
    loadText(host, "a\r\nb\r\n");
    host.cursor()->setCaretPos({1, 1});
    host.undoStack()->record("");
    host.setOptions(EditorOption::ReadOnly | EditorOption::Overwrite | EditorOption::AutoGutterWidth);
    host.lines()->clear();
    EXPECT_EQ(host.lines()->lineCount(), 0);
    EXPECT_TRUE(host.lines()->modified());
    EXPECT_EQ(host.cursor()->caret(), (TextPos{0, 0}));
    EXPECT_FALSE(host.undoStack()->canUndo());
    EXPECT_EQ(host.options(), EditorOption::AutoGutterWidth);
}

TEST(LineStoreTokens, CommentStateCarriesDownExactlyAsFarAsItChanges)
{
    TestHost host;
    loadText(host, "a\r\n{x\r\n\r\n} y\r\nz\r\nw\r\n");
    const LineTokens closer = host.lines()->tokens(3);
    ASSERT_EQ(closer.firstValue(), TokenKind::MultiLineCommentEnd);

    // Removing the opener turns the closing line back into plain words, though it begins with no
    // comment fragment of its own.
    host.resetRecords();
    host.lines()->setLine(1, "x");
    EXPECT_EQ(host.lines()->tokens(3).firstValue(), TokenKind::Text);
    EXPECT_EQ(checkTokens(host), "");
    // Line 1 changed and the carry reached line 3 over the empty line 2; lines 4 and 5 kept their state.
    EXPECT_EQ(host.repaintedLines(), (std::vector<int>{1, 3}));

    // Opening a comment again carries through every line until one closes it.
    host.resetRecords();
    host.lines()->setLine(0, "/* a");
    EXPECT_EQ(host.lines()->tokens(4).firstValue(), TokenKind::SecondCommentStart);
    EXPECT_EQ(checkTokens(host), "");
    EXPECT_EQ(host.repaintedLines(), (std::vector<int>{0, 1, 3, 4, 5}));
}

TEST(LineStoreTokens, IncrementalTokensEqualAFullPassAfterRandomLineChanges)
{
    // Lines that open, close and continue both kinds of multi-line comment, and plain code around them.
    const std::vector<std::string> samples = {
        "ld a,b", "{ open",    "close }",  "/* start",  "end */",        "}", "*/", "",
        "   ",    "x { y } z", "; note {", "\"str {\"", "#1F /* c */ 12"};
    for (unsigned seed : {3u, 17u, 29u, 101u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        TestHost host;
        std::string initial;
        for (int i = 0; i < 25; ++i)
            initial += samples[rng() % samples.size()] + "\r\n";
        loadText(host, initial);
        LineStore& lines = *host.lines();
        for (int step = 0; step < 300; ++step) {
            // Sometimes several changes share one bracket, as an edit's line changes do.
            const bool batch = rng() % 3 == 0;
            if (batch)
                host.beginTransaction();
            for (int k = 0; k < (batch ? 3 : 1); ++k) {
                const int count = lines.lineCount();
                const std::string& text = samples[rng() % samples.size()];
                switch (rng() % 3) {
                case 0:
                    if (count > 0)
                        lines.setLine(static_cast<int>(rng() % static_cast<unsigned>(count)), text);
                    break;
                case 1: lines.insertLine(static_cast<int>(rng() % static_cast<unsigned>(count + 1)), text); break;
                default:
                    if (count > 1)
                        lines.removeLine(static_cast<int>(rng() % static_cast<unsigned>(count)));
                    break;
                }
            }
            if (batch)
                host.endTransaction();
            ASSERT_EQ(checkTokens(host), "") << "step " << step;
        }
    }
}

TEST(LineStoreBracket, AnErrorInsideAnEditClosesItsBracket)
{
    // A host whose screen fails while it shows what the edit changed.
    class FailingHost : public TestHost {
    public:
        bool fail = false;
        void documentChanged(const ChangeRecord& record) override
        {
            if (fail)
                throw std::runtime_error("screen failed");
            TestHost::documentChanged(record);
        }
    };
    FailingHost host;
    host.setDoc("ab|c");
    host.fail = true;
    EXPECT_THROW(host.cursor()->replaceSelection("1\r\n2"), std::runtime_error);
    EXPECT_FALSE(host.inTransaction());
    EXPECT_FALSE(host.lines()->rawMode());
    // The document goes on working and stays consistent.
    host.fail = false;
    host.cursor()->setCaretPos({0, 0});
    host.cursor()->replaceSelection("x");
    EXPECT_EQ(host.lines()->line(0).front(), 'x');
    EXPECT_EQ(checkSectionTree(host), "");
    EXPECT_EQ(checkTokens(host), "");
}

namespace {

// The tokens of every line as one pass from the top gives them.
std::vector<std::vector<Token>> fullPass(const TestHost& host)
{
    std::vector<std::vector<Token>> out;
    TokenKind state = TokenKind::Text;
    for (int i = 0; i < host.lines()->lineCount(); ++i) {
        LineTokens fresh;
        fresh.parse(host.lines()->line(i), i, host.syntaxProfile(), state);
        if (fresh.count() > 0) {
            const TokenKind last = fresh.lastValue();
            state = (last == TokenKind::MultiLineCommentStart || last == TokenKind::SecondCommentStart)
                ? last
                : TokenKind::Text;
        }
        out.push_back(fresh.tokens);
    }
    return out;
}

bool repainted(const std::vector<ChangeRecord>& updates, int line)
{
    return std::any_of(updates.begin(), updates.end(), [line](const ChangeRecord& r) {
        return r.all || (r.shiftFrom >= 0 && line >= r.shiftFrom) || r.contains(line);
    });
}

} // namespace

// Tokens are made when asked for and the comment states settle from the top as far as needed, after an
// edit for a bounded number of lines and the rest in idle slices. Whatever order lines are asked for in,
// their tokens are those of a full pass, and a screen that repaints exactly the rows it is told to
// repaint shows what a full pass gives.
TEST(LineStoreTokens, LazyTokensEqualAFullPassAndEveryChangedRowIsRepainted)
{
    const std::vector<std::string> pieces = {"ld a", "{", "}", "/*", "*/", " ", ";c", "x", "\"s"};
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 rng(seed);
        auto text = [&] {
            std::string t;
            for (unsigned n = rng() % 4; n > 0; --n)
                t += pieces[rng() % pieces.size()];
            return t;
        };
        TestHost host;
        LineStore& lines = *host.lines();
        std::string file;
        // Long enough that a comment opened at the top reaches past what is settled right after an edit.
        for (int i = 0; i < 700; ++i)
            file += (i % 7 == 0 ? text() : std::string("ld a,b")) + "\r\n";
        loadText(host, file);

        // The screen: row r shows line top + r, as painted with the text and tokens of that moment.
        constexpr int kRows = 15;
        int top = 0;
        std::vector<std::pair<std::string, std::vector<Token>>> shown(kRows);
        auto paintRow = [&](int r) {
            const int line = top + r;
            shown[static_cast<std::size_t>(r)] = line < lines.lineCount()
                ? std::make_pair(std::string(lines.line(line)), lines.tokens(line).tokens)
                : std::make_pair(std::string("-"), std::vector<Token>());
        };
        for (int r = 0; r < kRows; ++r)
            paintRow(r);

        for (int step = 0; step < 300; ++step) {
            host.resetRecords();
            const int count = lines.lineCount();
            const int at = static_cast<int>(rng() % static_cast<unsigned>(count));
            // Edits land on the screen or near it most of the time, so that their carry crosses it.
            const int near = std::min(count - 1, std::max(0, top + static_cast<int>(rng() % 40) - 20));
            switch (rng() % 9) {
            case 0:
            case 1: lines.setLine(rng() % 2 ? near : at, text()); break;
            case 2: {
                // Lines asked for inside the update, after its edits (a word under the caret), settle
                // states before the update's end does.
                const Transaction bracket(host);
                for (unsigned n = 1 + rng() % 3; n > 0; --n) {
                    lines.setLine(rng() % 2 ? near : static_cast<int>(rng() % static_cast<unsigned>(lines.lineCount())),
                                  text());
                    if (rng() % 2 == 0)
                        lines.tokens(std::min(lines.lineCount() - 1, near + static_cast<int>(rng() % 20)));
                }
                break;
            }
            case 3: {
                const Transaction bracket(host);
                const int where = rng() % 2 ? near : at;
                lines.insertLines(where, 1 + static_cast<int>(rng() % 3));
                lines.setLine(where, text());
                break;
            }
            case 4:
                if (count > 3) {
                    const int from = rng() % 2 ? near : at;
                    lines.removeLines(from, std::min(count - from, 1 + static_cast<int>(rng() % 3)));
                }
                break;
            case 5: lines.settleSome(1 + static_cast<int>(rng() % 100)); break;
            case 6:
                if (rng() % 8 == 0) {
                    const Transaction bracket(host);
                    host.addPending(Pending::RetokenizeAll);
                } else {
                    lines.tokens(at);
                }
                break;
            default:
                // Scrolling paints the rows that come into view.
                top = rng() % 4 == 0 ? at : std::min(count - 1, top + static_cast<int>(rng() % 30));
                for (int r = 0; r < kRows; ++r)
                    paintRow(r);
                continue;
            }

            const auto full = fullPass(host);
            for (int r = 0; r < kRows; ++r) {
                const int line = top + r;
                if (repainted(host.updates, line)) {
                    paintRow(r);
                    continue;
                }
                if (line >= lines.lineCount()) {
                    ASSERT_EQ(shown[static_cast<std::size_t>(r)].first, "-") << "seed " << seed << " step " << step;
                    continue;
                }
                ASSERT_EQ(shown[static_cast<std::size_t>(r)].first, lines.line(line))
                    << "seed " << seed << " step " << step;
                ASSERT_EQ(shown[static_cast<std::size_t>(r)].second, full[static_cast<std::size_t>(line)])
                    << "seed " << seed << " step " << step << " line " << line << " was not repainted";
            }
            for (int k = 0; k < 3; ++k) {
                const int line = static_cast<int>(rng() % static_cast<unsigned>(lines.lineCount()));
                ASSERT_EQ(lines.tokens(line).tokens, full[static_cast<std::size_t>(line)])
                    << "seed " << seed << " step " << step << " line " << line;
            }
        }
        EXPECT_EQ(checkTokens(host), "");
    }
}

// A changed line leaves its old text in the blocks; idle work gives that room back once it outweighs
// the live text, and every line keeps its text.
TEST(LineStoreTokens, IdleWorkCompactsTheTextOfChangedLines)
{
    TestHost host;
    LineStore& lines = *host.lines();
    loadText(host, "first\r\n{ comment\r\nlast\r\n");
    const std::string big(1 << 20, 'x');
    for (int i = 0; i < 40; ++i)
        lines.setLine(1, big + std::to_string(i));
    lines.setLine(1, "} shorter");
    EXPECT_GT(lines.textBytesHeld(), 40u << 20);
    ASSERT_TRUE(lines.idleWorkPending());
    while (lines.settleSome(1)) {
    }
    EXPECT_LT(lines.textBytesHeld(), 1u << 10);
    EXPECT_EQ(linesOf(host), (std::vector<std::string>{"first", "} shorter", "last"}));
    EXPECT_EQ(checkTokens(host), "");
}

} // namespace kavro::document
