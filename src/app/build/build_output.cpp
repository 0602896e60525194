// The message pane's text during a build: the shell's output under the banner, the "error:" words and
// the first line that the assembler reported.
#include "app/build/build_output.h"

#include <algorithm>

#include "platform/cp1251.h"
#include "platform/str_to_int.h"

namespace {

constexpr std::string_view kAsmOpen = "asm(";

bool IsWordChar(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    return ch == '_' || cp1251::IsAlphaNumeric(byte);
}

} // namespace

void TBuildOutput::Clear() { *this = TBuildOutput(); }

void TBuildOutput::AppendLineText(std::string_view text)
{
    if (text.empty())
        return;
    if (FLineCount < kBannerLines.size()) {
        // The banner line stands for the whole line from its first character on.
        if (!FLineStarted) {
            FText += kBannerLines[FLineCount];
            FText += '\n';
        }
    } else {
        FText += text;
    }
    FLineStarted = true;
}

void TBuildOutput::EndLine()
{
    if (FLineCount < kBannerLines.size()) {
        if (!FLineStarted) {
            FText += kBannerLines[FLineCount];
            FText += '\n';
        }
    } else {
        FText += '\n';
    }
    ++FLineCount;
    FLineStarted = false;
}

TPaneUpdate TBuildOutput::Add(std::string_view chunk)
{
    TPaneUpdate update;
    // A started line past the banner ends in a provisional line end that its continuation replaces.
    if (FLineStarted && FLineCount >= kBannerLines.size()) {
        FText.pop_back();
        update.Erase = 1;
    }
    const std::size_t changedFrom = FText.size();

    std::size_t pos = 0;
    if (FAfterCarriageReturn && !chunk.empty()) {
        if (chunk.front() == '\n')
            pos = 1; // the LF of a CR LF split by the chunk boundary
        FAfterCarriageReturn = false;
    }
    while (pos < chunk.size()) {
        const std::size_t end = chunk.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            AppendLineText(chunk.substr(pos));
            break;
        }
        AppendLineText(chunk.substr(pos, end - pos));
        EndLine();
        std::size_t next = end + 1;
        if (chunk[end] == '\r') {
            if (next == chunk.size())
                FAfterCarriageReturn = true;
            else if (chunk[next] == '\n')
                ++next;
        }
        pos = next;
    }
    if (FLineStarted && FLineCount >= kBannerLines.size())
        FText += '\n';

    update.Insert = FText.substr(changedFrom);
    FindErrors(changedFrom, update.Errors);
    update.Jump = FindJump(changedFrom);
    return update;
}

void TBuildOutput::FindErrors(std::size_t from, std::vector<std::size_t>& errors) const
{
    // A word that starts up to five characters before the change can only now have been completed.
    std::size_t pos = from >= kErrorWord.size() - 1 ? from - (kErrorWord.size() - 1) : 0;
    for (; pos + kErrorWord.size() <= FText.size(); ++pos) {
        if ((FText[pos] | 0x20) != 'e' ||
            !cp1251::SameText(std::string_view(FText).substr(pos, kErrorWord.size()), kErrorWord))
            continue;
        // "error:" ends in a non-word character, so only its start needs a word boundary.
        if (pos > 0 && IsWordChar(FText[pos - 1]))
            continue;
        errors.push_back(pos);
    }
}

TErrorJump TBuildOutput::FindJump(std::size_t from)
{
    if (FJumpState == TJumpState::Searching) {
        const std::size_t start = from >= kAsmOpen.size() - 1 ? from - (kAsmOpen.size() - 1) : 0;
        const std::size_t hit = FText.find(kAsmOpen, start);
        if (hit == std::string::npos)
            return {};
        FJumpState = TJumpState::Open;
        FNumberStart = hit + kAsmOpen.size();
        FCloseSearch = FNumberStart;
    }
    if (FJumpState == TJumpState::Open) {
        // Until its ")" arrives the number may still be growing; nothing is decided yet.
        const std::size_t close = FText.find(')', std::max(FNumberStart, std::min(FCloseSearch, from)));
        if (close == std::string::npos) {
            FCloseSearch = FText.size();
            return {};
        }
        const std::string_view number = std::string_view(FText).substr(FNumberStart, close - FNumberStart);
        std::int32_t line = 0;
        if (!TryStrToInt(number, line)) {
            FJumpState = TJumpState::Done;
            return {TErrorJump::TKind::BadNumber, 0, std::string(number)};
        }
        FJumpState = TJumpState::Line;
        FJumpLine = line;
    }
    if (FJumpState == TJumpState::Line)
        return {TErrorJump::TKind::Line, FJumpLine, {}};
    return {};
}
