// The line store: line changes with their follow-up work, the update bracket, re-tokenizing, files.
#include "editor/model/line_store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <istream>
#include <iterator>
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

TLXSynMemoStrings::~TLXSynMemoStrings()
{
    for (TLine* line : FLines)
        FPool.Delete(line);
}

TLXSynMemoStrings::TLine* TLXSynMemoStrings::TLinePool::New()
{
    if (FFree == nullptr) {
        FBlocks.push_back(std::make_unique<TSlot[]>(kBlockSize));
        TSlot* block = FBlocks.back().get();
        // Linked so that the block is handed out from its start.
        for (std::size_t i = kBlockSize; i-- > 0;) {
            block[i].Next = FFree;
            FFree = &block[i];
        }
    }
    TSlot* slot = FFree;
    FFree = slot->Next;
    return new (slot->Bytes) TLine();
}

void TLXSynMemoStrings::TLinePool::Delete(TLine* line)
{
    line->~TLine();
    auto* slot = reinterpret_cast<TSlot*>(line);
    slot->Next = FFree;
    FFree = slot;
}

void TLXSynMemoStrings::TLinePool::Reset()
{
    FBlocks.clear();
    FFree = nullptr;
}

void TLXSynMemoStrings::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TLXSynMemoStrings::Get(int index) const
{
    CheckIndex(index);
    return FLines[static_cast<std::size_t>(index)]->Text;
}

TLXSyntaxParser* TLXSynMemoStrings::LineInfo(int index) const
{
    CheckIndex(index);
    return &FLines[static_cast<std::size_t>(index)]->Info;
}

std::string TLXSynMemoStrings::Text() const
{
    std::size_t size = 0;
    for (const auto& line : FLines)
        size += line->Text.size() + 2;
    std::string result;
    result.reserve(size);
    for (const auto& line : FLines) {
        result += line->Text;
        result += "\r\n";
    }
    return result;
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
        for (const auto& line : FLines) {
            if (line->Text.size() > FMaxLength) {
                FMaxLength = line->Text.size();
                FMaxCount = 1;
            } else if (line->Text.size() == FMaxLength) {
                ++FMaxCount;
            }
        }
        FMaxValid = true;
    }
    return static_cast<int>(std::min<std::size_t>(FMaxLength, INT_MAX));
}

// ---- Line changes -------------------------------------------------------------------------------

void TLXSynMemoStrings::MarkDirty(int index)
{
    FLines[static_cast<std::size_t>(index)]->Info.NeedsParsing = true;
    if (FDirtyFirst > FDirtyLast) {
        FDirtyFirst = FDirtyLast = index;
    } else {
        FDirtyFirst = std::min(FDirtyFirst, index);
        FDirtyLast = std::max(FDirtyLast, index);
    }
}

void TLXSynMemoStrings::Put(int index, std::string_view text)
{
    CheckIndex(index);
    TLine& line = *FLines[static_cast<std::size_t>(index)];
    NoteLengthRemoved(line.Text.size());
    line.Text.assign(text);
    NoteLengthAdded(line.Text.size());
    if (FRawMode)
        return;
    TLXUpdateBracket bracket(this);
    MarkDirty(index);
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
    TLine* line = FPool.New();
    line->Text.assign(text);
    NoteLengthAdded(line->Text.size());
    FLines.insert(FLines.begin() + index, line);
    if (FDirtyFirst <= FDirtyLast) {
        if (FDirtyFirst >= index)
            ++FDirtyFirst;
        if (FDirtyLast >= index)
            ++FDirtyLast;
    }
}

void TLXSynMemoStrings::SetRawLine(int index, std::string_view text)
{
    TLine& line = *FLines[static_cast<std::size_t>(index)];
    NoteLengthRemoved(line.Text.size());
    line.Text.assign(text);
    NoteLengthAdded(line.Text.size());
}

std::string TLXSynMemoStrings::TrimLineEnd(int index)
{
    if (!IsValidLine(index))
        return {};
    const std::string& text = Get(index);
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    if (end == text.size())
        return {};
    std::string cut(text, end);
    SetRawLine(index, std::string(text, 0, end));
    return cut;
}

void TLXSynMemoStrings::InsertLines(int index, int count)
{
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (count <= 0)
        return;
    TLXUpdateBracket bracket(this);
    FLines.insert(FLines.begin() + index, static_cast<std::size_t>(count), nullptr);
    for (int k = 0; k < count; ++k)
        FLines[static_cast<std::size_t>(index + k)] = FPool.New();
    for (int k = 0; k < count; ++k)
        NoteLengthAdded(0);
    if (FDirtyFirst <= FDirtyLast) {
        if (FDirtyFirst >= index)
            FDirtyFirst += count;
        if (FDirtyLast >= index)
            FDirtyLast += count;
    }
    for (int k = 0; k < count; ++k)
        MarkDirty(index + k);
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
        NoteLengthRemoved(FLines[static_cast<std::size_t>(index)]->Text.size());
        FPool.Delete(FLines[static_cast<std::size_t>(index)]);
        FLines.erase(FLines.begin() + index);
        if (FDirtyFirst <= FDirtyLast) {
            if (FDirtyFirst > index)
                --FDirtyFirst;
            if (FDirtyLast >= index)
                --FDirtyLast;
        }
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
    for (int k = 0; k < count; ++k) {
        TLine* line = FLines[static_cast<std::size_t>(index + k)];
        NoteLengthRemoved(line->Text.size());
        FPool.Delete(line);
    }
    FLines.erase(FLines.begin() + index, FLines.begin() + index + count);
    if (FDirtyFirst <= FDirtyLast) {
        if (FDirtyFirst >= index + count)
            FDirtyFirst -= count;
        else if (FDirtyFirst > index)
            FDirtyFirst = index;
        if (FDirtyLast >= index + count)
            FDirtyLast -= count;
        else if (FDirtyLast >= index)
            FDirtyLast = index - 1;
        if (FDirtyFirst > FDirtyLast) {
            FDirtyFirst = 0;
            FDirtyLast = -1;
        }
    }
    if (index < Count())
        MarkDirty(index);
    FUpdateFlags |= ufTextChanged;
    FOwner->InvalidateFromLine(index);
    bracket.Close();
}

void TLXSynMemoStrings::Clear()
{
    TLXUpdateBracket bracket(this);
    const bool oldRaw = FRawMode;
    FRawMode = true;
    for (TLine* line : FLines)
        FPool.Delete(line);
    FLines.clear();
    FLines.shrink_to_fit();
    FPool.Reset();
    FMaxLength = 0;
    FMaxCount = 0;
    FMaxValid = true;
    FDirtyFirst = 0;
    FDirtyLast = -1;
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
        if ((flags & ufReparseAll) != 0)
            UpdateTokens(true, true);
        else if ((flags & (ufTextChanged | ufReparseChanged)) != 0)
            UpdateTokens(false, true);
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

// ---- Re-tokenizing ------------------------------------------------------------------------------

void TLXSynMemoStrings::UpdateTokens(bool all, bool repaint)
{
    const TLXSyntaxAttributes* attributes = FOwner->SyntaxAttributes();
    const int count = Count();
    if (all) {
        // Every line from the top, each from the state the line above hands down.
        TToken state = tokText;
        for (int i = 0; i < count; ++i) {
            TLine& line = *FLines[static_cast<std::size_t>(i)];
            line.Info.Parse(line.Text, i, attributes, state);
            if (line.Info.Count() > 0)
                state = StateAfter(line.Info);
            if (repaint)
                FOwner->InvalidateLine(i);
        }
    } else if (FDirtyFirst <= FDirtyLast) {
        // Only lines marked since the last pass can need it, plus the lines a changed comment state
        // reaches; everything before the first marked line is current. The state handed down is
        // carried along the walk instead of being looked up above every line.
        TToken state = StateAbove(FDirtyFirst);
        bool carry = false;
        for (int i = FDirtyFirst; i < count; ++i) {
            if (i > FDirtyLast && !carry)
                break;
            TLine& line = *FLines[static_cast<std::size_t>(i)];
            if (line.Info.NeedsParsing || (carry && line.Info.Count() > 0)) {
                carry = ParseLineFrom(i, state, true);
                if (repaint)
                    FOwner->InvalidateLine(i);
            }
            if (line.Info.Count() > 0)
                state = StateAfter(line.Info);
        }
    }
    FDirtyFirst = 0;
    FDirtyLast = -1;
    FUpdateFlags &= static_cast<TUpdateFlags>(~(ufTextChanged | ufReparseAll | ufReparseChanged));
}

TToken TLXSynMemoStrings::StateAbove(int index) const
{
    for (int j = index - 1; j >= 0; --j) {
        const TLXSyntaxParser& above = FLines[static_cast<std::size_t>(j)]->Info;
        if (above.Count() > 0)
            return StateAfter(above);
    }
    return tokText;
}

bool TLXSynMemoStrings::ParseLine(int index, bool checkNext)
{
    if (index < 0 || index >= Count())
        return false;
    return ParseLineFrom(index, StateAbove(index), checkNext);
}

bool TLXSynMemoStrings::ParseLineFrom(int index, TToken start, bool checkNext)
{
    TLine& line = *FLines[static_cast<std::size_t>(index)];
    line.Info.Parse(line.Text, index, FOwner->SyntaxAttributes(), start);
    if (!checkNext)
        return false;
    // The next line with tokens must be tokenized again exactly when the state it was tokenized from
    // is no longer the state this line hands down. A line still marked for parsing below is reached
    // by the pass anyway, which then decides for the lines after it.
    const TToken handedDown = line.Info.Count() > 0 ? StateAfter(line.Info) : start;
    for (int j = index + 1; j < Count(); ++j) {
        const TLXSyntaxParser& below = FLines[static_cast<std::size_t>(j)]->Info;
        if (below.NeedsParsing)
            return false;
        if (below.Count() > 0)
            return below.StartState != handedDown;
    }
    return false;
}

// ---- Files --------------------------------------------------------------------------------------

void TLXSynMemoStrings::SetTextRaw(std::string_view text)
{
    Clear();
    FLines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        // The next LF, then a CR before it if there is one: lines end at CR LF, lone CR or lone LF.
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf != nullptr ? lf : end;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
        const char* q = cr != nullptr ? cr : stop;
        TLine* line = FPool.New();
        line->Text.assign(p, static_cast<std::size_t>(q - p));
        NoteLengthAdded(line->Text.size());
        FLines.push_back(line);
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
            q += 2;
        else if (q < end)
            ++q;
        p = q;
    }
}

void TLXSynMemoStrings::LoadText(std::string_view content)
{
    TLXUpdateBracket bracket(this);
    FRawMode = true;
    std::vector<TLXSectionSpan> spans;
    try {
        SetTextRaw(content);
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
        const std::string& text = FLines[static_cast<std::size_t>(i)]->Text;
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
            SetRawLine(i, std::string(text, kMarkerLength));
        ++i;
    }
    return spans;
}

void TLXSynMemoStrings::LoadFromStream(std::istream& stream)
{
    // The whole stream is read before anything changes, so a read error leaves the document as it was.
    std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
        throw EFileError("Stream read error");
    LoadText(content);
}

std::string TLXSynMemoStrings::DocumentTextForSave()
{
    if (!FOwner->HasOption(smoWriteMarkersOnSave))
        return Text();
    std::vector<std::string> copy;
    copy.reserve(FLines.size());
    for (const auto& line : FLines)
        copy.push_back(line->Text);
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
    LoadText(content);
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
        offset += static_cast<long long>(FLines[static_cast<std::size_t>(i)]->Text.size()) + 2;
    offset += x;
    return static_cast<int>(std::clamp<long long>(offset, INT_MIN, INT_MAX));
}

TPoint TLXSynMemoStrings::OffsetToPos(int offset) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const int size = static_cast<int>(FLines[static_cast<std::size_t>(i)]->Text.size()) + 2;
        if (offset < size)
            return TPoint{offset, i};
        offset -= size;
    }
    if (count == 0)
        return TPoint{0, -1};
    return TPoint{static_cast<int>(FLines[static_cast<std::size_t>(count - 1)]->Text.size()), count - 1};
}
