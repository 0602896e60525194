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

#include "editor/model/line_store.h"
#include "editor/model/sections.h"
#include "model_checks.h"
#include "platform/errors.h"
#include "test_host.h"

namespace fs = std::filesystem;

namespace {

std::string SaveText(TLXSynMemoModel& host)
{
    std::ostringstream out;
    host.Lines()->SaveToStream(out);
    return out.str();
}

class TempDir {
public:
    TempDir()
    {
        std::string templ = (fs::temp_directory_path() / "kavro-test-XXXXXX").string();
        Path = ::mkdtemp(templ.data());
    }
    ~TempDir() { fs::remove_all(Path); }
    fs::path Path;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace

TEST(LineStoreFile, LoadSplitsAtEveryLineBreakAndSavesCrLf)
{
    struct Case {
        std::string Bytes;
        std::vector<std::string> Lines;
        std::string Saved;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
        {"a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
        {"a\n\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"\r\n", {""}, "\r\n"},
        {"", {}, ""},
        {"\n\r", {"", ""}, "\r\n\r\n"},
        {std::string("ab\0cd\r\nx", 8), {std::string("ab\0cd", 5), "x"}, std::string("ab\0cd\r\nx\r\n", 10)},
    };
    for (const Case& c : cases) {
        TTestHost host;
        LoadText(host, c.Bytes);
        EXPECT_EQ(LinesOf(host), c.Lines) << testing::PrintToString(c.Bytes);
        EXPECT_EQ(SaveText(host), c.Saved) << testing::PrintToString(c.Bytes);
        EXPECT_FALSE(host.Lines()->Modified());
    }
}

TEST(LineStoreFile, LoadStripsMarkersAndSaveWritesThemOnlyWhenAsked)
{
    TTestHost host;
    LoadText(host, "{<+}a\r\nb\r\n{>>}c\r\n");
    EXPECT_EQ(LinesOf(host), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(SaveText(host), "a\r\nb\r\nc\r\n");
    host.SetOptions(smoWriteMarkersOnSave);
    EXPECT_EQ(SaveText(host), "{<+}a\r\nb\r\n{>>}c\r\n");
    EXPECT_EQ(LinesOf(host), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(LineStoreFile, LoadAndSaveFilesSetNameAndFlags)
{
    TempDir dir;
    const fs::path file = dir.Path / "prog.asm";
    WriteFile(file, "  ld a,b\n");
    TTestHost host;
    host.Lines()->Add("x");
    ASSERT_TRUE(host.Lines()->Modified());
    host.Lines()->LoadFromFile(file.string());
    EXPECT_EQ(host.Lines()->FileName(), file.string());
    EXPECT_FALSE(host.Lines()->Modified());
    EXPECT_FALSE(host.Lines()->IsNew());
    EXPECT_EQ(LinesOf(host), std::vector<std::string>{"  ld a,b"});

    host.Lines()->Put(0, "nop");
    const fs::path other = dir.Path / "other.asm";
    host.Lines()->SaveToFile(other.string());
    EXPECT_EQ(ReadFile(other), "nop\r\n");
    EXPECT_EQ(host.Lines()->FileName(), other.string());
    EXPECT_FALSE(host.Lines()->Modified());
}

TEST(LineStoreFile, MissingFileRaisesAndLeavesTheDocumentAlone)
{
    TTestHost host;
    host.Lines()->Add("keep");
    const std::string name = host.Lines()->FileName();
    EXPECT_THROW(host.Lines()->LoadFromFile("/nonexistent/folder/x.asm"), EFileError);
    EXPECT_EQ(host.Lines()->FileName(), name);
    EXPECT_TRUE(host.Lines()->Modified());
    EXPECT_EQ(LinesOf(host), std::vector<std::string>{"keep"});
}

TEST(LineStoreFile, FailedSaveKeepsTheOldContentAndTheDocumentModified)
{
    TempDir dir;
    const fs::path file = dir.Path / "prog.asm";
    WriteFile(file, "old content\r\n");
    TTestHost host;
    host.Lines()->LoadFromFile(file.string());
    host.Lines()->Put(0, std::string(1 << 20, 'x'));
    ASSERT_TRUE(host.Lines()->Modified());

    // A file size limit makes the write fail part-way, as a full disk would (this works for root too).
    struct rlimit old { };
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(host.Lines()->SaveToFile(file.string()), EFileError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadFile(file), "old content\r\n");
    EXPECT_TRUE(host.Lines()->Modified());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1) << "temporary file left";
}

TEST(LineStoreFile, SaveKeepsPermissionsAndWritesThroughSymbolicLinks)
{
    TempDir dir;
    const fs::path target = dir.Path / "real.asm";
    const fs::path link = dir.Path / "link.asm";
    WriteFile(target, "old\r\n");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink("real.asm", link);

    TTestHost host;
    host.Lines()->Add("new");
    host.Lines()->SaveToFile(link.string());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "new\r\n");
    struct stat st { };
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(LineStoreOffsets, PosToOffsetAndBackAgree)
{
    TTestHost host;
    LoadText(host, "abc\r\n\r\nhello\r\nx\r\n");
    TLXSynMemoStrings* lines = host.Lines();
    for (int y = 0; y < lines->Count(); ++y)
        for (int x = 0; x <= static_cast<int>(lines->Get(y).size()); ++x)
            EXPECT_EQ(lines->OffsetToPos(lines->PosToOffset(x, y)), (TPoint{x, y})) << x << "," << y;
    EXPECT_EQ(lines->PosToOffset(0, lines->Count()), static_cast<int>(SaveText(host).size()));
    // The two characters of a line break land on columns length and length + 1.
    EXPECT_EQ(lines->OffsetToPos(4), (TPoint{4, 0}));
    EXPECT_EQ(lines->OffsetToPos(5), (TPoint{0, 1}));
    EXPECT_EQ(lines->OffsetToPos(1000), (TPoint{1, 3}));
    EXPECT_EQ(lines->PosToOffset(7, 0), 7);
}

TEST(LineStoreBracket, WorkAndChangesWaitForTheOutermostBracket)
{
    TTestHost host;
    LoadText(host, "a\r\nb\r\n");
    host.ResetRecords();
    TLXSynMemoStrings* lines = host.Lines();
    lines->BeginUpdate();
    lines->Put(0, "x");
    lines->Insert(1, "y");
    host.Range()->PushUndo("");
    EXPECT_FALSE(lines->Modified());
    EXPECT_TRUE(host.Changes.empty());
    EXPECT_TRUE(host.Updates.empty());
    lines->EndUpdate();
    EXPECT_TRUE(lines->Modified());
    EXPECT_EQ(host.Updates.size(), 1u);
    // The modified flag turning on reports ciText together with what the bracket collected; the
    // layout pass that follows reports the sections on its own.
    ASSERT_EQ(host.Changes.size(), 2u);
    EXPECT_EQ(host.Changes[0], ciText | ciUndoStack);
    EXPECT_EQ(host.Changes[1], ciSections);
    EXPECT_EQ(host.CaretHides, 1);
}

TEST(LineStoreBracket, EveryEditOfAModifiedDocumentReportsItsUndoStep)
{
    // Once the document is modified, the modified flag no longer carries the report: the end of the
    // update must deliver what the edit collected, re-tokenizing on the way included.
    TTestHost host;
    host.Range()->ReplaceSelection("ab");
    for (const char* text : {"x", "y"}) {
        host.ResetRecords();
        host.Range()->ReplaceSelection(text);
        ASSERT_FALSE(host.Changes.empty()) << text;
        EXPECT_NE(host.Changes.back() & ciUndoStack, 0) << text;
    }
}

TEST(LineStoreBracket, ChangeItemsOfAnUpdateReachTheHostWhenItCloses)
{
    TTestHost host;
    LoadText(host, "a\r\n");
    host.ResetRecords();
    host.Lines()->BeginUpdate();
    host.DoChange(ciSelection);
    host.Lines()->BeginUpdate();
    host.DoChange(ciUndoStack);
    host.Lines()->EndUpdate();
    EXPECT_TRUE(host.Changes.empty());
    host.Lines()->EndUpdate();
    ASSERT_EQ(host.Changes.size(), 1u);
    EXPECT_EQ(host.Changes[0], ciSelection | ciUndoStack);
    // Outside an update every report goes straight through.
    host.DoChange(ciText);
    EXPECT_EQ(host.Changes.back(), ciText);
}

TEST(LineStoreMisc, UntitledNamesCountUpAcrossDocuments)
{
    TTestHost first;
    TTestHost second;
    const std::string a = first.Lines()->FileName();
    const std::string b = second.Lines()->FileName();
    ASSERT_EQ(a.rfind("new", 0), 0u);
    const int n = std::stoi(a.substr(3));
    EXPECT_EQ(a, "new" + std::to_string(n) + ".asm");
    EXPECT_EQ(b, "new" + std::to_string(n + 1) + ".asm");
    second.Lines()->New();
    EXPECT_EQ(second.Lines()->FileName(), "new" + std::to_string(n + 2) + ".asm");
    EXPECT_TRUE(second.Lines()->IsNew());
}

TEST(LineStoreMisc, CaptionsFollowTheFileNameWhileTheirOptionsAreSet)
{
    TTestHost host;
    host.Lines()->SetFileName("/p/a.asm");
    EXPECT_EQ(host.TabCaption, "");
    host.SetOptions(smoShowFileNameInTabSheet);
    EXPECT_EQ(host.TabCaption, "/p/a.asm");
    host.SetOptions(smoShowFileNameInTabSheet | smoShowFileNameInFormCaption);
    EXPECT_EQ(host.FormCaption, "/p/a.asm");
    host.SetOptions(0);
    host.Lines()->SetFileName("/p/b.asm");
    EXPECT_EQ(host.TabCaption, "/p/a.asm");
}

TEST(LineStoreMisc, LongestLineFollowsDeletesOfTheLongest)
{
    TTestHost host;
    LoadText(host, "a\r\nabcdef\r\nabc\r\nabcdef\r\n");
    EXPECT_EQ(host.Lines()->MaxLineLength(), 6);
    host.Lines()->Delete(1);
    EXPECT_EQ(host.Lines()->MaxLineLength(), 6); // the other line of that length is still there
    host.Lines()->Delete(2);
    EXPECT_EQ(host.Lines()->MaxLineLength(), 3);
    host.Lines()->Put(0, "abcdefgh");
    EXPECT_EQ(host.Lines()->MaxLineLength(), 8);
    host.Lines()->Put(0, "");
    EXPECT_EQ(host.Lines()->MaxLineLength(), 3);
}

TEST(LineStoreMisc, BadIndexesRaiseListErrors)
{
    TTestHost host;
    host.Lines()->Add("a");
    EXPECT_THROW(host.Lines()->Put(1, "x"), EListError);
    EXPECT_THROW(host.Lines()->Delete(-1), EListError);
    EXPECT_THROW(host.Lines()->LineInfo(5), EListError);
    EXPECT_EQ(host.Lines()->UpdateCount(), 0);
}

TEST(LineStoreMisc, ClearResetsTheViewAndMarksTheDocumentModified)
{
    TTestHost host;
    LoadText(host, "a\r\nb\r\n");
    host.Range()->SetCaretPos({1, 1});
    host.Range()->PushUndo("");
    host.SetOptions(smoReadOnly | smoOverwrite | smoAutoGutterWidth);
    host.Lines()->Clear();
    EXPECT_EQ(host.Lines()->Count(), 0);
    EXPECT_TRUE(host.Lines()->Modified());
    EXPECT_EQ(host.Range()->CaretPos(), (TPoint{0, 0}));
    EXPECT_FALSE(host.Range()->CanUndo());
    EXPECT_EQ(host.Options(), smoAutoGutterWidth);
}

TEST(LineStoreTokens, CommentStateCarriesDownExactlyAsFarAsItChanges)
{
    TTestHost host;
    LoadText(host, "a\r\n{x\r\n\r\n} y\r\nz\r\nw\r\n");
    const TLXSyntaxParser closer = host.Lines()->LineInfo(3);
    ASSERT_EQ(closer.FirstValue(), tokMLCommentEnd);

    // Removing the opener turns the closing line back into plain words, though it begins with no
    // comment fragment of its own.
    host.ResetRecords();
    host.Lines()->Put(1, "x");
    EXPECT_EQ(host.Lines()->LineInfo(3).FirstValue(), tokText);
    EXPECT_EQ(CheckTokens(host), "");
    // Line 1 changed and the carry reached line 3 over the empty line 2; lines 4 and 5 kept their state.
    EXPECT_EQ(host.RepaintedLines(), (std::vector<int>{1, 3}));

    // Opening a comment again carries through every line until one closes it.
    host.ResetRecords();
    host.Lines()->Put(0, "/* a");
    EXPECT_EQ(host.Lines()->LineInfo(4).FirstValue(), tokELCommentBeg);
    EXPECT_EQ(CheckTokens(host), "");
    EXPECT_EQ(host.RepaintedLines(), (std::vector<int>{0, 1, 3, 4, 5}));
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
        TTestHost host;
        std::string initial;
        for (int i = 0; i < 25; ++i)
            initial += samples[rng() % samples.size()] + "\r\n";
        LoadText(host, initial);
        TLXSynMemoStrings& lines = *host.Lines();
        for (int step = 0; step < 300; ++step) {
            // Sometimes several changes share one bracket, as an edit's line changes do.
            const bool batch = rng() % 3 == 0;
            if (batch)
                lines.BeginUpdate();
            for (int k = 0; k < (batch ? 3 : 1); ++k) {
                const int count = lines.Count();
                const std::string& text = samples[rng() % samples.size()];
                switch (rng() % 3) {
                case 0:
                    if (count > 0)
                        lines.Put(static_cast<int>(rng() % static_cast<unsigned>(count)), text);
                    break;
                case 1: lines.InsertItem(static_cast<int>(rng() % static_cast<unsigned>(count + 1)), text); break;
                default:
                    if (count > 1)
                        lines.Delete(static_cast<int>(rng() % static_cast<unsigned>(count)));
                    break;
                }
            }
            if (batch)
                lines.EndUpdate();
            ASSERT_EQ(CheckTokens(host), "") << "step " << step;
        }
    }
}

TEST(LineStoreBracket, AnErrorInsideAnEditClosesItsBracket)
{
    // A host whose screen fails while the edit scrolls the caret into view.
    class TFailingHost : public TTestHost {
    public:
        bool Fail = false;
        void ScrollIntoView(int col, int line, int margin) override
        {
            if (Fail)
                throw std::runtime_error("screen failed");
            TTestHost::ScrollIntoView(col, line, margin);
        }
    };
    TFailingHost host;
    host.SetDoc("ab|c");
    host.Fail = true;
    EXPECT_THROW(host.Range()->ReplaceSelection("1\r\n2"), std::runtime_error);
    EXPECT_EQ(host.Lines()->UpdateCount(), 0);
    EXPECT_FALSE(host.Lines()->RawMode());
    // The document goes on working and stays consistent.
    host.Fail = false;
    host.Range()->SetCaretPos({0, 0});
    host.Range()->ReplaceSelection("x");
    EXPECT_EQ(host.Lines()->Get(0).front(), 'x');
    EXPECT_EQ(CheckSectionTree(host), "");
    EXPECT_EQ(CheckTokens(host), "");
}

namespace {

// The tokens of every line as one pass from the top gives them.
std::vector<std::vector<TLXSyntaxToken>> FullPass(const TTestHost& host)
{
    std::vector<std::vector<TLXSyntaxToken>> out;
    TToken state = tokText;
    for (int i = 0; i < host.Lines()->Count(); ++i) {
        TLXSyntaxParser fresh;
        fresh.Parse(host.Lines()->Get(i), i, host.SyntaxAttributes(), state);
        if (fresh.Count() > 0) {
            const TToken last = fresh.LastValue();
            state = (last == tokMLCommentBeg || last == tokELCommentBeg) ? last : tokText;
        }
        out.push_back(fresh.Tokens);
    }
    return out;
}

bool Repainted(const std::vector<TLXUpdateRecord>& updates, int line)
{
    return std::any_of(updates.begin(), updates.end(), [line](const TLXUpdateRecord& r) {
        return r.All || (r.ShiftFrom >= 0 && line >= r.ShiftFrom) || r.Contains(line);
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
        TTestHost host;
        TLXSynMemoStrings& lines = *host.Lines();
        std::string file;
        // Long enough that a comment opened at the top reaches past what is settled right after an edit.
        for (int i = 0; i < 700; ++i)
            file += (i % 7 == 0 ? text() : std::string("ld a,b")) + "\r\n";
        LoadText(host, file);

        // The screen: row r shows line top + r, as painted with the text and tokens of that moment.
        constexpr int kRows = 15;
        int top = 0;
        std::vector<std::pair<std::string, std::vector<TLXSyntaxToken>>> shown(kRows);
        auto paintRow = [&](int r) {
            const int line = top + r;
            shown[static_cast<std::size_t>(r)] = line < lines.Count()
                ? std::make_pair(std::string(lines.Get(line)), lines.LineInfo(line).Tokens)
                : std::make_pair(std::string("-"), std::vector<TLXSyntaxToken>());
        };
        for (int r = 0; r < kRows; ++r)
            paintRow(r);

        for (int step = 0; step < 300; ++step) {
            host.ResetRecords();
            const int count = lines.Count();
            const int at = static_cast<int>(rng() % static_cast<unsigned>(count));
            // Edits land on the screen or near it most of the time, so that their carry crosses it.
            const int near = std::min(count - 1, std::max(0, top + static_cast<int>(rng() % 40) - 20));
            switch (rng() % 9) {
            case 0:
            case 1: lines.Put(rng() % 2 ? near : at, text()); break;
            case 2: {
                // Lines asked for inside the update, after its edits (a word under the caret), settle
                // states before the update's end does.
                const TLXUpdateBracket bracket(&lines);
                for (unsigned n = 1 + rng() % 3; n > 0; --n) {
                    lines.Put(rng() % 2 ? near : static_cast<int>(rng() % static_cast<unsigned>(lines.Count())),
                              text());
                    if (rng() % 2 == 0)
                        lines.LineInfo(std::min(lines.Count() - 1, near + static_cast<int>(rng() % 20)));
                }
                break;
            }
            case 3: {
                const TLXUpdateBracket bracket(&lines);
                const int where = rng() % 2 ? near : at;
                lines.InsertLines(where, 1 + static_cast<int>(rng() % 3));
                lines.Put(where, text());
                break;
            }
            case 4:
                if (count > 3) {
                    const int from = rng() % 2 ? near : at;
                    lines.DeleteLines(from, std::min(count - from, 1 + static_cast<int>(rng() % 3)));
                }
                break;
            case 5: lines.DoIdleWork(1 + static_cast<int>(rng() % 100)); break;
            case 6:
                if (rng() % 8 == 0) {
                    const TLXUpdateBracket bracket(&lines);
                    lines.RetokenizeAll();
                } else {
                    lines.LineInfo(at);
                }
                break;
            default:
                // Scrolling paints the rows that come into view.
                top = rng() % 4 == 0 ? at : std::min(count - 1, top + static_cast<int>(rng() % 30));
                for (int r = 0; r < kRows; ++r)
                    paintRow(r);
                continue;
            }

            const auto full = FullPass(host);
            for (int r = 0; r < kRows; ++r) {
                const int line = top + r;
                if (Repainted(host.Updates, line)) {
                    paintRow(r);
                    continue;
                }
                if (line >= lines.Count()) {
                    ASSERT_EQ(shown[static_cast<std::size_t>(r)].first, "-") << "seed " << seed << " step " << step;
                    continue;
                }
                ASSERT_EQ(shown[static_cast<std::size_t>(r)].first, lines.Get(line))
                    << "seed " << seed << " step " << step;
                ASSERT_EQ(shown[static_cast<std::size_t>(r)].second, full[static_cast<std::size_t>(line)])
                    << "seed " << seed << " step " << step << " line " << line << " was not repainted";
            }
            for (int k = 0; k < 3; ++k) {
                const int line = static_cast<int>(rng() % static_cast<unsigned>(lines.Count()));
                ASSERT_EQ(lines.LineInfo(line).Tokens, full[static_cast<std::size_t>(line)])
                    << "seed " << seed << " step " << step << " line " << line;
            }
        }
        EXPECT_EQ(CheckTokens(host), "");
    }
}

// A changed line leaves its old text in the blocks; idle work gives that room back once it outweighs
// the live text, and every line keeps its text.
TEST(LineStoreTokens, IdleWorkCompactsTheTextOfChangedLines)
{
    TTestHost host;
    TLXSynMemoStrings& lines = *host.Lines();
    LoadText(host, "first\r\n{ comment\r\nlast\r\n");
    const std::string big(1 << 20, 'x');
    for (int i = 0; i < 40; ++i)
        lines.Put(1, big + std::to_string(i));
    lines.Put(1, "} shorter");
    EXPECT_GT(lines.TextBytesHeld(), 40u << 20);
    ASSERT_TRUE(lines.IdleWorkPending());
    while (lines.DoIdleWork(1)) {
    }
    EXPECT_LT(lines.TextBytesHeld(), 1u << 10);
    EXPECT_EQ(LinesOf(host), (std::vector<std::string>{"first", "} shorter", "last"}));
    EXPECT_EQ(CheckTokens(host), "");
}
