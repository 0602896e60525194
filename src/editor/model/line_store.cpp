// The line store: line changes with their follow-up work, the update bracket, re-tokenizing, files.
#include "editor/model/line_store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <istream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/model/memo_model.h"
#include "editor/model/sections.h"
#include "editor/model/syntax_attributes.h"
#include "platform/errors.h"
#include "platform/safe_file_writer.h"

int TLXSynMemoStrings::NewDocCounter = 1;

namespace {

// The start state that a line with tokens hands down to the lines below it: its last token's class when
// that is an open multi-line comment, plain text otherwise. A line without tokens hands down what it
// received, so callers pass over such lines.
TToken StateAfter(const TLXSyntaxParser& info)
{
    const TToken last = info.LastValue();
    return (last == tokMLCommentBeg || last == tokELCommentBeg) ? last : tokText;
}

std::string ErrorText(int error) { return std::strerror(error); }

} // namespace

TLXSynMemoStrings::TLXSynMemoStrings(TLXSynMemoModel* owner) : FOwner(owner)
{
    SetFileName("new" + std::to_string(NewDocCounter) + ".asm");
    ++NewDocCounter;
}

TLXSynMemoStrings::~TLXSynMemoStrings() = default;

void TLXSynMemoStrings::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

std::string_view TLXSynMemoStrings::Get(int index) const
{
    CheckIndex(index);
    return LineAt(index).View();
}

std::string TLXSynMemoStrings::Text() const
{
    const int count = Count();
    std::string result;
    result.reserve(FTextBytes + 2 * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        result += LineAt(i).View();
        result += "\r\n";
    }
    return result;
}

// ---- Text storage -------------------------------------------------------------------------------

void TLXSynMemoStrings::SetLineText(int index, std::string_view stored)
{
    TLine& line = LineAt(index);
    if (stored.size() > UINT32_MAX)
        throw EListError("Line too long (" + std::to_string(stored.size()) + " characters)");
    NoteLengthRemoved(line.Length);
    FTextBytes -= line.Length;
    line.Text = stored.data();
    line.Length = static_cast<std::uint32_t>(stored.size());
    FTextBytes += line.Length;
    NoteLengthAdded(line.Length);
}

bool TLXSynMemoStrings::TextWantsCompacting() const
{
    // Copying the live texts costs about as much as what they take, so it pays once the dead texts
    // weigh as much as the live ones, and a few megabytes of dead text are not worth a pause.
    return FText.UsedBytes() > 2 * FTextBytes + (16u << 20);
}

void TLXSynMemoStrings::CompactText()
{
    TLXTextBlocks fresh;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        TLine& line = LineAt(i);
        line.Text = fresh.Store(line.View()).data();
    }
    FText = std::move(fresh);
}

// ---- Longest line -------------------------------------------------------------------------------

void TLXSynMemoStrings::NoteLengthAdded(std::size_t length)
{
    if (!FMaxValid)
        return;
    if (length > FMaxLength) {
        FMaxLength = length;
        FMaxCount = 1;
    } else if (length == FMaxLength) {
        ++FMaxCount;
    }
}

void TLXSynMemoStrings::NoteLengthRemoved(std::size_t length)
{
    if (!FMaxValid || length != FMaxLength)
        return;
    if (--FMaxCount == 0)
        FMaxValid = false;
}

int TLXSynMemoStrings::MaxLineLength() const
{
    if (!FMaxValid) {
        FMaxLength = 0;
        FMaxCount = 0;
        const int count = Count();
        for (int i = 0; i < count; ++i) {
            const std::size_t length = LineAt(i).Length;
            if (length > FMaxLength) {
                FMaxLength = length;
                FMaxCount = 1;
            } else if (length == FMaxLength) {
                ++FMaxCount;
            }
        }
        FMaxValid = true;
    }
    return static_cast<int>(std::min<std::size_t>(FMaxLength, INT_MAX));
}

// ---- Line changes -------------------------------------------------------------------------------

void TLXSynMemoStrings::Put(int index, std::string_view text)
{
    CheckIndex(index);
    SetLineText(index, FText.Store(text));
    if (FRawMode)
        return;
    TLXUpdateBracket bracket(this);
    MarkStale(index, index);
    FEdited.Add(index, index);
    FOwner->InvalidateLine(index);
    FUpdateFlags |= ufTextChanged;
}

void TLXSynMemoStrings::InsertItem(int index, std::string_view text)
{
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (FRawMode) {
        InsertRawLine(index, text);
        return;
    }
    TLXUpdateBracket bracket(this);
    InsertLines(index, 1);
    if (!text.empty())
        Put(index, text);
}

void TLXSynMemoStrings::InsertRawLine(int index, std::string_view text)
{
    InsertBlankLines(index, 1);
    SetLineText(index, FText.Store(text));
}

std::string TLXSynMemoStrings::TrimLineEnd(int index)
{
    if (!IsValidLine(index))
        return {};
    const std::string_view text = Get(index);
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    if (end == text.size())
        return {};
    std::string cut(text.substr(end));
    // The kept part is where it was: a shorter view of the same text.
    SetLineText(index, text.substr(0, end));
    return cut;
}

void TLXSynMemoStrings::InsertBlankLines(int index, int count)
{
    // The new lines start out handing down what the line above hands down, which is the state the
    // line now below them was settled from, so that only the new lines are stale.
    MoveFrontierTo(index);
    TLine blank;
    blank.Exit = index > 0 ? LineAt(index - 1).Exit : tokText;
    FLines.Insert(static_cast<std::size_t>(index), static_cast<std::size_t>(count), blank);
    FStale.LinesInserted(index, count);
    FStale.Add(index, index + count - 1);
    FEdited.LinesInserted(index, count);
    FEdited.Add(index, index + count - 1);
    for (int k = 0; k < count; ++k)
        NoteLengthAdded(0);
}

void TLXSynMemoStrings::EraseLines(int index, int count)
{
    MoveFrontierTo(index);
    for (int k = 0; k < count; ++k) {
        SetLineText(index + k, {});
        NoteLengthRemoved(0);
    }
    FLines.Erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    FStale.LinesDeleted(index, count);
    FEdited.LinesDeleted(index, count);
    // The line that moved up follows a different line now.
    if (index < Count()) {
        FStale.Add(index, index);
        FEdited.Add(index, index);
    }
}

void TLXSynMemoStrings::InsertLines(int index, int count)
{
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (count <= 0)
        return;
    TLXUpdateBracket bracket(this);
    InsertBlankLines(index, count);
    FUpdateFlags |= ufTextChanged;
    if ((FUpdateFlags & ufReplaying) == 0)
        FOwner->Sections()->LinesInserted(index, count);
    FOwner->InvalidateFromLine(index);
    bracket.Close();
}

void TLXSynMemoStrings::Delete(int index)
{
    CheckIndex(index);
    if (FRawMode) {
        EraseLines(index, 1);
        return;
    }
    DeleteLines(index, 1);
}

void TLXSynMemoStrings::DeleteLines(int index, int count)
{
    if (count <= 0)
        return;
    CheckIndex(index);
    CheckIndex(index + count - 1);
    TLXUpdateBracket bracket(this);
    // The section manager sees each line leave in turn; the lines themselves go in one step.
    if ((FUpdateFlags & ufReplaying) == 0)
        for (int k = 0; k < count; ++k)
            FOwner->Sections()->LineDeleted(index);
    EraseLines(index, count);
    FUpdateFlags |= ufTextChanged;
    FOwner->InvalidateFromLine(index);
    bracket.Close();
}

void TLXSynMemoStrings::Clear()
{
    TLXUpdateBracket bracket(this);
    const bool oldRaw = FRawMode;
    FRawMode = true;
    FLines.Clear();
    FText.Clear();
    FTextBytes = 0;
    FMaxLength = 0;
    FMaxCount = 0;
    FMaxValid = true;
    FSettled = 0;
    FStale.Clear();
    FEdited.Clear();
    FLoadedWithMarkers = false;
    FOwner->Sections()->Rebuild();
    FOwner->ResetView();
    FRawMode = oldRaw;
    FUpdateFlags |= ufLayoutDirty | ufReparseAll;
    SetModified(true);
    bracket.Close();
}

void TLXSynMemoStrings::New()
{
    Clear();
    FOwner->ResetView();
    SetFileName("new" + std::to_string(NewDocCounter) + ".asm");
    FIsNew = true;
    ++NewDocCounter;
    FUpdateFlags = 0;
    FOwner->DoChange(ciText | ciSelection | ciSections | ciUndoStack);
}

// ---- Update bracket -----------------------------------------------------------------------------

TLXUpdateBracket::TLXUpdateBracket(TLXSynMemoStrings* lines) : FLines(lines), FExceptions(std::uncaught_exceptions())
{
    if (FLines != nullptr)
        FLines->BeginUpdate();
}

TLXUpdateBracket::~TLXUpdateBracket() noexcept(false)
{
    if (FLines == nullptr)
        return;
    if (std::uncaught_exceptions() > FExceptions) {
        // Already unwinding: the bracket still closes, and a second error on the way is dropped.
        try {
            Close();
        } catch (...) {
        }
    } else {
        Close();
    }
}

void TLXUpdateBracket::Close()
{
    TLXSynMemoStrings* lines = FLines;
    FLines = nullptr;
    if (lines != nullptr)
        lines->EndUpdate();
}

void TLXSynMemoStrings::BeginUpdate()
{
    if (FUpdateCount++ == 0) {
        if (!FSettling)
            FOwner->UpdateStarted();
        FUpdateFlags &= ufReplaying;
        FOwner->DoChange(0);
    }
}

void TLXSynMemoStrings::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0)
        Settle();
}

void TLXSynMemoStrings::SetReplaying(bool on)
{
    if (on)
        FUpdateFlags |= ufReplaying;
    else
        FUpdateFlags &= static_cast<TUpdateFlags>(~ufReplaying);
}

void TLXSynMemoStrings::Settle()
{
    // The pending work is read once: a change handler called on the way may open and close an update
    // of its own, which settles its own work and leaves the screen to the outermost settling.
    const TUpdateFlags flags = FUpdateFlags;
    const bool outermost = !FSettling;
    FSettling = true;
    try {
        if ((flags & (ufTextChanged | ufSectionsChanged)) != 0)
            SetModified(true);
        if ((flags & ufLayoutDirty) != 0)
            FOwner->Sections()->UpdateLayout();
        if ((flags & ufReparseAll) != 0) {
            StaleAll();
            FOwner->InvalidateAll();
        } else if ((flags & (ufTextChanged | ufReparseChanged)) != 0) {
            SettleEdits();
        }
        FUpdateFlags &= static_cast<TUpdateFlags>(~(ufTextChanged | ufReparseAll | ufReparseChanged));
        if (FRepaintFrom < Count())
            FOwner->InvalidateLines(FRepaintFrom, Count() - 1);
        FRepaintFrom = INT_MAX;
    } catch (...) {
        // The screen still gets what changed, so that the control keeps working after the error.
        FSettling = !outermost;
        if (outermost) {
            try {
                FOwner->UpdateFinished();
            } catch (...) {
            }
        }
        throw;
    }
    FSettling = !outermost;
    if (outermost)
        FOwner->UpdateFinished();
}

// ---- Comment states and tokens -----------------------------------------------------------------

void TLXSynMemoStrings::MoveFrontierTo(int index)
{
    if (index > FSettled)
        return;
    // The line at the frontier is the one line below it that may not follow from the line above;
    // once the frontier moves up past it (or it moves away from the frontier), it is stale like any
    // edited line.
    if (FSettled < Count())
        FStale.Add(FSettled, FSettled);
    FSettled = index;
}

void TLXSynMemoStrings::MarkStale(int first, int last)
{
    MoveFrontierTo(first);
    FStale.Add(first, last);
}

void TLXSynMemoStrings::StaleAll()
{
    FStale.Clear();
    FEdited.Clear();
    FSettled = 0;
    if (Count() > 0)
        FStale.Add(0, Count() - 1);
}

TToken TLXSynMemoStrings::EntryState(int index) const { return index > 0 ? LineAt(index - 1).Exit : tokText; }

bool TLXSynMemoStrings::StepSettled() const
{
    const int i = FSettled;
    TLine& line = FLines[static_cast<std::size_t>(i)];
    const TToken entry = EntryState(i);
    FScratch.Parse(line.View(), i, FOwner->SyntaxAttributes(), entry);
    const TToken exit = FScratch.Count() > 0 ? StateAfter(FScratch) : entry;
    const bool same = exit == line.Exit;
    line.Exit = exit;
    FStale.RemoveBefore(i + 1);
    // Handing down what it handed down before, the line leaves every line below it as it was up to
    // the next stale one.
    FSettled = same ? FStale.NextFrom(i + 1).value_or(Count()) : i + 1;
    // A line asked for inside an update (a word under the caret) may settle past edited lines before
    // the update's end walks them; the rows whose state changed meanwhile are repainted at that end.
    if (!same && FUpdateCount > 0)
        FRepaintFrom = std::min(FRepaintFrom, i + 1);
    return !same;
}

void TLXSynMemoStrings::SettleTo(int index) const
{
    while (FSettled < index)
        StepSettled();
}

TLXSyntaxParser TLXSynMemoStrings::LineInfo(int index) const
{
    CheckIndex(index);
    SettleTo(index);
    TLXSyntaxParser tokens;
    tokens.Parse(LineAt(index).View(), index, FOwner->SyntaxAttributes(), EntryState(index));
    return tokens;
}

void TLXSynMemoStrings::SettleEdits()
{
    // The edited lines and the lines their change of state reaches are settled now, and repainted,
    // up to a bound: a comment opened above a million lines must not cost a million lines before the
    // next frame. Past the bound every row below is repainted, which settles the rows on the screen.
    // An edited line was marked for repainting by its edit; what is left to repaint here are the lines
    // that receive another state than before. A line without tokens looks the same in every state.
    // The walk goes on while it is at an edited line or carries a changed state. A stale line reached
    // otherwise was never settled (since the load) or was settled and painted with the state it still
    // receives; neither needs a repaint, and an edited line beyond it was not on the screen, which
    // settles every line it paints. So the rest is left to painting and idle time.
    constexpr int kEagerLines = 256;
    bool carried = false;
    for (int n = 0; n < kEagerLines && FSettled < Count(); ++n) {
        if (!carried && !FEdited.Contains(FSettled))
            break;
        const int line = FSettled;
        const bool changed = StepSettled();
        if (carried && FScratch.Count() > 0)
            FOwner->InvalidateLine(line);
        carried = changed;
    }
    if (carried && FSettled < Count())
        FOwner->InvalidateLines(FSettled, Count() - 1);
    FEdited.Clear();
}

bool TLXSynMemoStrings::DoIdleWork(int lines)
{
    // Inside an update (a dialog's event loop may run idle work) the update's own settling comes
    // first; its end schedules the idle work again.
    if (Updating())
        return false;
    // The rows on the screen were settled when they were painted, so settling further down changes
    // nothing that is shown.
    SettleTo(std::min(Count(), FSettled + std::max(lines, 1)));
    if (FSettled >= Count() && TextWantsCompacting())
        CompactText();
    return IdleWorkPending();
}

// ---- Files --------------------------------------------------------------------------------------

void TLXSynMemoStrings::AdoptText(std::string&& content)
{
    Clear();
    // The lines are views into the text as it was read: a load copies no line.
    const std::string_view text = FText.Adopt(std::move(content));
    const char* p = text.data();
    const char* const end = p + text.size();
    // Lines end at CR LF, lone CR or lone LF. The next CR and LF anywhere ahead are searched again
    // only once passed, so that a file with only one kind of line end is not searched to its end for
    // the other kind at every line.
    auto next = [end](const char* from, char c) {
        return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
    };
    const char* cr = next(p, '\r');
    const char* lf = next(p, '\n');
    while (p < end) {
        if (lf != nullptr && lf < p)
            lf = next(p, '\n');
        if (cr != nullptr && cr < p)
            cr = next(p, '\r');
        const char* stop = lf != nullptr ? lf : end;
        const char* q = cr != nullptr && cr < stop ? cr : stop;
        const std::size_t length = static_cast<std::size_t>(q - p);
        if (length > UINT32_MAX)
            throw EListError("Line too long (" + std::to_string(length) + " characters)");
        FLines.PushBack(TLine{p, static_cast<std::uint32_t>(length), tokText});
        FTextBytes += length;
        if (length > FMaxLength) {
            FMaxLength = length;
            FMaxCount = 1;
        } else if (length == FMaxLength) {
            ++FMaxCount;
        }
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
            q += 2;
        else if (q < end)
            ++q;
        p = q;
    }
    StaleAll();
}

void TLXSynMemoStrings::LoadText(std::string&& content)
{
    TLXUpdateBracket bracket(this);
    FRawMode = true;
    std::vector<TLXSectionSpan> spans;
    try {
        AdoptText(std::move(content));
        spans = TakeMarkers();
    } catch (...) {
        FRawMode = false;
        throw;
    }
    FRawMode = false;
    FLoadedWithMarkers = !spans.empty();
    FOwner->Sections()->Rebuild(spans);
    FOwner->InvalidateAll();
    // Replaces whatever the loading noted, so a load never leaves the document modified.
    FUpdateFlags = ufLayoutDirty | ufReparseAll;
    bracket.Close();
    FOwner->DoChange(ciText | ciSelection | ciSections | ciUndoStack);
}

std::vector<TLXSectionSpan> TLXSynMemoStrings::TakeMarkers()
{
    std::vector<TLXSectionSpan> spans;
    std::vector<std::size_t> open;
    int i = 0;
    for (;;) {
        if (i >= Count()) {
            if (open.empty())
                break;
            // Sections still open at the end are closed by lines added for them.
            InsertRawLine(Count(), kMarkerEnd);
            continue;
        }
        const std::string_view text = LineAt(i).View();
        const TLXMarker kind = MarkerKind(text);
        if (kind == TLXMarker::Expanded || kind == TLXMarker::Collapsed) {
            open.push_back(spans.size());
            spans.push_back(TLXSectionSpan{i, -1, kind == TLXMarker::Collapsed});
        } else if (kind == TLXMarker::End) {
            if (open.empty()) {
                // A closer without an opener ends a section that starts on a line added before it.
                InsertRawLine(i, kMarkerExpanded);
                continue;
            }
            spans[open.back()].LastLine = i;
            open.pop_back();
        }
        if (kind != TLXMarker::None)
            SetLineText(i, text.substr(kMarkerLength));
        ++i;
    }
    return spans;
}

void TLXSynMemoStrings::LoadFromStream(std::istream& stream)
{
    // The whole stream is read before anything changes, so a read error leaves the document as it was.
    std::string content;
    // A stream that knows its size is read in one piece, so the text takes no more room than it needs.
    const std::istream::pos_type here = stream.tellg();
    if (here != std::istream::pos_type(-1) && stream.seekg(0, std::ios::end)) {
        const std::istream::pos_type size = stream.tellg();
        stream.seekg(here);
        if (size != std::istream::pos_type(-1) && size > here)
            content.reserve(static_cast<std::size_t>(size - here));
    }
    stream.clear(stream.rdstate() & ~std::ios::failbit);
    // Read in large pieces; a stream that said its size is usually read by the first.
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (filled > 0 && stream.peek() == std::char_traits<char>::eof())
                break;
            content.resize(std::max(content.capacity(), filled + (1u << 16)));
        }
        stream.read(content.data() + filled, static_cast<std::streamsize>(content.size() - filled));
        filled += static_cast<std::size_t>(stream.gcount());
        if (!stream)
            break;
    }
    content.resize(filled);
    if (stream.bad())
        throw EFileError("Stream read error");
    LoadText(std::move(content));
}

std::string TLXSynMemoStrings::DocumentTextForSave()
{
    if (!FOwner->HasOption(smoWriteMarkersOnSave))
        return Text();
    std::vector<std::string> copy;
    copy.reserve(FLines.Size());
    for (int i = 0; i < Count(); ++i)
        copy.emplace_back(LineAt(i).View());
    WriteMarkers(*FOwner->Sections()->Root(), copy);
    std::string result;
    for (const std::string& line : copy) {
        result += line;
        result += "\r\n";
    }
    return result;
}

void TLXSynMemoStrings::SaveToStream(std::ostream& stream)
{
    const std::string text = DocumentTextForSave();
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!stream)
        throw EFileError("Stream write error");
    SetModified(false);
    FOwner->DoChange(ciText);
}

void TLXSynMemoStrings::LoadFromFile(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFileError("Cannot open file \"" + fileName + "\". " + ErrorText(errno));
    std::string content;
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw EFileError("Cannot open file \"" + fileName + "\". " + ErrorText(EISDIR));
    }
    if (st.st_size > 0)
        content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            throw EFileError("Cannot read file \"" + fileName + "\". " + ErrorText(error));
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    LoadText(std::move(content));
    SetFileName(fileName);
    FIsNew = false;
    SetModified(false);
}

void TLXSynMemoStrings::SaveToFile(const std::string& fileName)
{
    WriteFileSafely(fileName, DocumentTextForSave());
    SetModified(false);
    FOwner->DoChange(ciText);
    SetFileName(fileName);
    FIsNew = false;
    SetModified(false);
}

// ---- Names, flags, offsets ----------------------------------------------------------------------

void TLXSynMemoStrings::SetFileName(const std::string& name)
{
    FFileName = name;
    FOwner->ShowFileName(name);
}

void TLXSynMemoStrings::SetModified(bool value)
{
    if (value == FModified)
        return;
    FModified = value;
    FOwner->DoChange(ciText);
}

int TLXSynMemoStrings::PosToOffset(int x, int y) const
{
    long long offset = 0;
    const int last = std::min(y, Count());
    for (int i = 0; i < last; ++i)
        offset += static_cast<long long>(LineAt(i).Length) + 2;
    offset += x;
    return static_cast<int>(std::clamp<long long>(offset, INT_MIN, INT_MAX));
}

TPoint TLXSynMemoStrings::OffsetToPos(int offset) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const long long size = static_cast<long long>(LineAt(i).Length) + 2;
        if (offset < size)
            return TPoint{offset, i};
        offset -= static_cast<int>(size);
    }
    if (count == 0)
        return TPoint{0, -1};
    return TPoint{static_cast<int>(std::min<std::size_t>(LineAt(count - 1).Length, INT_MAX)), count - 1};
}
