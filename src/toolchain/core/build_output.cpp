// The message pane's text during a build: the shell's output under the banner, the "error:" words and
// the first line that the assembler reported.
#include "toolchain/core/build_output.h"

#include <algorithm>

#include "platform/cp1251.h"
#include "platform/str_to_int.h"

namespace kavro::toolchain {

namespace {

constexpr std::string_view kAsmOpen = "asm(";

bool isWordChar(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    return ch == '_' || platform::cp1251::isAlphaNumeric(byte);
}

} // namespace

void BuildOutput::clear() { *this = BuildOutput(); }

void BuildOutput::appendLineText(std::string_view text)
{
    if (text.empty())
        return;
    if (m_lineCount < kBannerLines.size()) {
        // The banner line stands for the whole line from its first character on.
        if (!m_lineStarted) {
            m_text += kBannerLines[m_lineCount];
            m_text += '\n';
        }
    } else {
        m_text += text;
    }
    m_lineStarted = true;
}

void BuildOutput::endLine()
{
    if (m_lineCount < kBannerLines.size()) {
        if (!m_lineStarted) {
            m_text += kBannerLines[m_lineCount];
            m_text += '\n';
        }
    } else {
        m_text += '\n';
    }
    ++m_lineCount;
    m_lineStarted = false;
}

PaneUpdate BuildOutput::add(std::string_view chunk)
{
    PaneUpdate update;
    // A started line past the banner ends in a provisional line end that its continuation replaces.
    if (m_lineStarted && m_lineCount >= kBannerLines.size()) {
        m_text.pop_back();
        update.erase = 1;
    }
    const std::size_t changedFrom = m_text.size();

    std::size_t pos = 0;
    if (m_afterCarriageReturn && !chunk.empty()) {
        if (chunk.front() == '\n')
            pos = 1; // the LF of a CR LF split by the chunk boundary
        m_afterCarriageReturn = false;
    }
    while (pos < chunk.size()) {
        const std::size_t end = chunk.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            appendLineText(chunk.substr(pos));
            break;
        }
        appendLineText(chunk.substr(pos, end - pos));
        endLine();
        std::size_t next = end + 1;
        if (chunk[end] == '\r') {
            if (next == chunk.size())
                m_afterCarriageReturn = true;
            else if (chunk[next] == '\n')
                ++next;
        }
        pos = next;
    }
    if (m_lineStarted && m_lineCount >= kBannerLines.size())
        m_text += '\n';

    update.insert = m_text.substr(changedFrom);
    findErrors(changedFrom, update.errors);
    update.jump = findJump(changedFrom);
    return update;
}

PaneUpdate BuildOutput::addNote(std::string_view lines)
{
    PaneUpdate update;
    if (m_lineStarted) {
        // Its provisional line end, or the banner line's, stays as the line's end.
        ++m_lineCount;
        m_lineStarted = false;
    }
    const std::size_t changedFrom = m_text.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // CR LF and a lone CR end a line as LF does.
        if (lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n')
            continue;
        m_text += lines[i] == '\r' ? '\n' : lines[i];
    }
    if (!lines.empty() && m_text.back() != '\n')
        m_text += '\n';
    update.insert = m_text.substr(changedFrom);
    findErrors(changedFrom, update.errors);
    return update;
}

void BuildOutput::findErrors(std::size_t from, std::vector<std::size_t>& errors) const
{
    // A word that starts up to five characters before the change can only now have been completed.
    std::size_t pos = from >= kErrorWord.size() - 1 ? from - (kErrorWord.size() - 1) : 0;
    for (; pos + kErrorWord.size() <= m_text.size(); ++pos) {
        if ((m_text[pos] | 0x20) != 'e' ||
            !platform::cp1251::sameText(std::string_view(m_text).substr(pos, kErrorWord.size()), kErrorWord))
            continue;
        // "error:" ends in a non-word character, so only its start needs a word boundary.
        if (pos > 0 && isWordChar(m_text[pos - 1]))
            continue;
        errors.push_back(pos);
    }
}

ErrorJump BuildOutput::findJump(std::size_t from)
{
    if (m_jumpState == JumpState::Searching) {
        const std::size_t start = from >= kAsmOpen.size() - 1 ? from - (kAsmOpen.size() - 1) : 0;
        const std::size_t hit = m_text.find(kAsmOpen, start);
        if (hit == std::string::npos)
            return {};
        m_jumpState = JumpState::Open;
        m_lineStart = hit == 0 ? 0 : m_text.rfind('\n', hit - 1) + 1;
        m_numberStart = hit + kAsmOpen.size();
        m_closeSearch = m_numberStart;
    }
    if (m_jumpState == JumpState::Open) {
        // Until its ")" arrives the number may still be growing; nothing is decided yet.
        const std::size_t close = m_text.find(')', std::max(m_numberStart, std::min(m_closeSearch, from)));
        if (close == std::string::npos) {
            m_closeSearch = m_text.size();
            return {};
        }
        const std::string_view number = std::string_view(m_text).substr(m_numberStart, close - m_numberStart);
        std::int32_t line = 0;
        if (!platform::tryStrToInt(number, line)) {
            m_jumpState = JumpState::Done;
            return {ErrorJump::Kind::BadNumber, 0, std::string(number)};
        }
        m_jumpState = JumpState::Line;
        m_jumpLine = line;
        // "NAME(LINE):" names the file; the assembler writes the line whole, so the colon is there.
        if (close + 1 < m_text.size() && m_text[close + 1] == ':')
            m_jumpFile = m_text.substr(m_lineStart, m_numberStart - 1 - m_lineStart);
    }
    if (m_jumpState == JumpState::Line)
        return {ErrorJump::Kind::Line, m_jumpLine, {}, m_jumpFile};
    return {};
}

} // namespace kavro::toolchain
