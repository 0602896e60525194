// The line store: line changes with their follow-up work, the update bracket, re-tokenizing, files.
#include "document/line_store.h"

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

#include "document/syntax/syntax_profile.h"
#include "platform/errors.h"
#include "platform/safe_file_writer.h"

namespace kavro::document {

int LineStore::newDocCounter = 1;

namespace {

// The start state that a line with tokens hands down to the lines below it: its last token's class when
// that is an open multi-line comment, plain text otherwise. A line without tokens hands down what it
// received, so callers pass over such lines.
TokenKind stateAfter(const LineTokens& info)
{
    const TokenKind last = info.lastValue();
    return (last == TokenKind::MultiLineCommentStart || last == TokenKind::SecondCommentStart) ? last : TokenKind::Text;
}

std::string errorText(int error) { return std::strerror(error); }

} // namespace

LineStore::LineStore(EditSession& session, const SyntaxProfile* profile) : m_session(session), m_profile(profile)
{
    m_fileName = "new" + std::to_string(newDocCounter) + ".asm";
    ++newDocCounter;
}

LineStore::~LineStore() = default;

void LineStore::checkIndex(int index) const
{
    if (index < 0 || index >= lineCount())
        throw platform::IndexError("List index out of bounds (" + std::to_string(index) + ")");
}

std::string_view LineStore::line(int index) const
{
    checkIndex(index);
    return lineAt(index).view();
}

std::string LineStore::text() const
{
    const int count = lineCount();
    std::string result;
    result.reserve(m_textBytes + 2 * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        result += lineAt(i).view();
        result += "\r\n";
    }
    return result;
}

// ---- Text storage -------------------------------------------------------------------------------

void LineStore::setLineText(int index, std::string_view stored)
{
    ++m_revision;
    Line& line = lineAt(index);
    if (stored.size() > UINT32_MAX)
        throw platform::IndexError("Line too long (" + std::to_string(stored.size()) + " characters)");
    noteLengthRemoved(line.length);
    m_textBytes -= line.length;
    line.text = stored.data();
    line.length = static_cast<std::uint32_t>(stored.size());
    m_textBytes += line.length;
    noteLengthAdded(line.length);
}

bool LineStore::textWantsCompacting() const
{
    // Copying the live texts costs about as much as what they take, so it pays once the dead texts
    // weigh as much as the live ones, and a few megabytes of dead text are not worth a pause.
    return m_text.usedBytes() > 2 * m_textBytes + (16u << 20);
}

void LineStore::compactText()
{
    TextBlocks fresh;
    const int count = lineCount();
    for (int i = 0; i < count; ++i) {
        Line& line = lineAt(i);
        line.text = fresh.store(line.view()).data();
    }
    m_text = std::move(fresh);
}

// ---- Longest line -------------------------------------------------------------------------------

void LineStore::noteLengthAdded(std::size_t length)
{
    if (!m_maxValid)
        return;
    if (length > m_maxLength) {
        m_maxLength = length;
        m_maxCount = 1;
    } else if (length == m_maxLength) {
        ++m_maxCount;
    }
}

void LineStore::noteLengthRemoved(std::size_t length)
{
    if (!m_maxValid || length != m_maxLength)
        return;
    if (--m_maxCount == 0)
        m_maxValid = false;
}

int LineStore::maxLineLength() const
{
    if (!m_maxValid) {
        m_maxLength = 0;
        m_maxCount = 0;
        const int count = lineCount();
        for (int i = 0; i < count; ++i) {
            const std::size_t length = lineAt(i).length;
            if (length > m_maxLength) {
                m_maxLength = length;
                m_maxCount = 1;
            } else if (length == m_maxLength) {
                ++m_maxCount;
            }
        }
        m_maxValid = true;
    }
    return static_cast<int>(std::min<std::size_t>(m_maxLength, INT_MAX));
}

// ---- Line changes -------------------------------------------------------------------------------

void LineStore::setLine(int index, std::string_view text)
{
    checkIndex(index);
    setLineText(index, m_text.store(text));
    if (m_rawMode)
        return;
    Transaction bracket(m_session);
    markStale(index, index);
    m_edited.add(index, index);
    m_session.record().addLine(index);
    m_session.addPending(Pending::TextChanged);
}

void LineStore::insertLine(int index, std::string_view text)
{
    if (index < 0 || index > lineCount())
        throw platform::IndexError("List index out of bounds (" + std::to_string(index) + ")");
    if (m_rawMode) {
        insertRawLine(index, text);
        return;
    }
    Transaction bracket(m_session);
    insertLines(index, 1);
    if (!text.empty())
        setLine(index, text);
}

void LineStore::insertRawLine(int index, std::string_view text)
{
    insertBlankLines(index, 1);
    setLineText(index, m_text.store(text));
}

std::string LineStore::trimLineEnd(int index)
{
    if (!hasLine(index))
        return {};
    const std::string_view text = line(index);
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    if (end == text.size())
        return {};
    std::string cut(text.substr(end));
    // The kept part is where it was: a shorter view of the same text.
    setLineText(index, text.substr(0, end));
    return cut;
}

void LineStore::insertBlankLines(int index, int count)
{
    // The new lines start out handing down what the line above hands down, which is the state the
    // line now below them was settled from, so that only the new lines are stale.
    moveFrontierTo(index);
    Line blank;
    blank.exit = index > 0 ? lineAt(index - 1).exit : TokenKind::Text;
    m_lines.insert(static_cast<std::size_t>(index), static_cast<std::size_t>(count), blank);
    m_stale.linesInserted(index, count);
    m_stale.add(index, index + count - 1);
    m_edited.linesInserted(index, count);
    m_edited.add(index, index + count - 1);
    for (int k = 0; k < count; ++k)
        noteLengthAdded(0);
}

void LineStore::eraseLines(int index, int count)
{
    moveFrontierTo(index);
    for (int k = 0; k < count; ++k) {
        setLineText(index + k, {});
        noteLengthRemoved(0);
    }
    m_lines.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    m_stale.linesDeleted(index, count);
    m_edited.linesDeleted(index, count);
    // The line that moved up follows a different line now.
    if (index < lineCount()) {
        m_stale.add(index, index);
        m_edited.add(index, index);
    }
}

void LineStore::insertLines(int index, int count)
{
    if (index < 0 || index > lineCount())
        throw platform::IndexError("List index out of bounds (" + std::to_string(index) + ")");
    if (count <= 0)
        return;
    Transaction bracket(m_session);
    insertBlankLines(index, count);
    m_session.addPending(Pending::TextChanged);
    ++m_revision;
    for (LineListener* listener : m_listeners)
        listener->linesInserted(index, count);
    m_session.record().addShift(index);
    bracket.close();
}

void LineStore::removeLine(int index)
{
    checkIndex(index);
    if (m_rawMode) {
        eraseLines(index, 1);
        return;
    }
    removeLines(index, 1);
}

void LineStore::removeLines(int index, int count)
{
    if (count <= 0)
        return;
    checkIndex(index);
    checkIndex(index + count - 1);
    Transaction bracket(m_session);
    // The listeners see the lines leave before they go, while they can still be read.
    ++m_revision;
    for (LineListener* listener : m_listeners)
        listener->linesRemoved(index, count);
    eraseLines(index, count);
    m_session.addPending(Pending::TextChanged);
    m_session.record().addShift(index);
    bracket.close();
}

void LineStore::clear()
{
    Transaction bracket(m_session);
    const bool oldRaw = m_rawMode;
    m_rawMode = true;
    m_lines.clear();
    m_text.clear();
    m_textBytes = 0;
    m_maxLength = 0;
    m_maxCount = 0;
    m_maxValid = true;
    m_settled = 0;
    m_stale.clear();
    m_edited.clear();
    m_loadedWithMarkers = false;
    ++m_revision;
    for (LineListener* listener : m_listeners)
        listener->linesReset({});
    m_rawMode = oldRaw;
    m_session.addPending(Pending::LayoutDirty | Pending::RetokenizeAll);
    setModified(true);
    bracket.close();
}

void LineStore::resetUntitled()
{
    Transaction bracket(m_session);
    clear();
    setFileName("new" + std::to_string(newDocCounter) + ".asm");
    m_isNew = true;
    m_lineBreak = LineBreak::Lf;
    ++newDocCounter;
    // The clearing settles nothing more.
    m_session.settleAsUndo();
    m_session.record().changes |= Change::FileState | Change::Selection | Change::Sections | Change::UndoStack;
    bracket.close();
}

// ---- Settling ----------------------------------------------------------------------------------

void LineStore::settle(PendingWork work)
{
    if (work.testFlag(Pending::RetokenizeAll)) {
        staleAll();
        m_session.record().addAll();
    } else if (work.testAnyFlag(Pending::TextChanged | Pending::RetokenizeChanged)) {
        settleEdits();
    }
    if (m_repaintFrom < lineCount())
        m_session.record().addLines(m_repaintFrom, lineCount() - 1);
    m_repaintFrom = INT_MAX;
}

// ---- Comment states and tokens -----------------------------------------------------------------

void LineStore::moveFrontierTo(int index)
{
    if (index > m_settled)
        return;
    // The line at the frontier is the one line below it that may not follow from the line above;
    // once the frontier moves up past it (or it moves away from the frontier), it is stale like any
    // edited line.
    if (m_settled < lineCount())
        m_stale.add(m_settled, m_settled);
    m_settled = index;
}

void LineStore::markStale(int first, int last)
{
    moveFrontierTo(first);
    m_stale.add(first, last);
}

void LineStore::staleAll()
{
    m_stale.clear();
    m_edited.clear();
    m_settled = 0;
    if (lineCount() > 0)
        m_stale.add(0, lineCount() - 1);
}

TokenKind LineStore::entryState(int index) const { return index > 0 ? lineAt(index - 1).exit : TokenKind::Text; }

bool LineStore::stepSettled() const
{
    const int i = m_settled;
    Line& line = m_lines[static_cast<std::size_t>(i)];
    const TokenKind entry = entryState(i);
    m_scratch.parse(line.view(), i, m_profile, entry);
    const TokenKind exit = m_scratch.count() > 0 ? stateAfter(m_scratch) : entry;
    const bool same = exit == line.exit;
    line.exit = exit;
    m_stale.removeBefore(i + 1);
    // Handing down what it handed down before, the line leaves every line below it as it was up to
    // the next stale one.
    m_settled = same ? m_stale.nextFrom(i + 1).value_or(lineCount()) : i + 1;
    // A line asked for inside an update (a word under the caret) may settle past edited lines before
    // the update's end walks them; the rows whose state changed meanwhile are repainted at that end.
    if (!same && m_session.inTransaction() && !m_session.settling())
        m_repaintFrom = std::min(m_repaintFrom, i + 1);
    return !same;
}

void LineStore::settleTo(int index) const
{
    while (m_settled < index)
        stepSettled();
}

LineTokens LineStore::tokens(int index) const
{
    checkIndex(index);
    settleTo(index);
    LineTokens tokens;
    tokens.parse(lineAt(index).view(), index, m_profile, entryState(index));
    return tokens;
}

void LineStore::settleEdits()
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
    for (int n = 0; n < kEagerLines && m_settled < lineCount(); ++n) {
        if (!carried && !m_edited.contains(m_settled))
            break;
        const int line = m_settled;
        const bool changed = stepSettled();
        if (carried && m_scratch.count() > 0)
            m_session.record().addLine(line);
        carried = changed;
    }
    if (carried && m_settled < lineCount())
        m_session.record().addLines(m_settled, lineCount() - 1);
    m_edited.clear();
}

bool LineStore::settleSome(int lines)
{
    // Inside a transaction (a dialog's event loop may run idle work) its own settling comes first; its
    // end schedules the idle work again.
    if (m_session.inTransaction())
        return false;
    // The rows on the screen were settled when they were painted, so settling further down changes
    // nothing that is shown.
    settleTo(std::min(lineCount(), m_settled + std::max(lines, 1)));
    if (m_settled >= lineCount() && textWantsCompacting())
        compactText();
    return idleWorkPending();
}

// ---- Files --------------------------------------------------------------------------------------

void LineStore::adoptText(std::string&& content)
{
    clear();
    // The lines are views into the text as it was read: a load copies no line.
    const std::string_view text = m_text.adopt(std::move(content));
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
    // The first line end of the file is the one its saves write.
    if (cr != nullptr && (lf == nullptr || cr < lf))
        m_lineBreak = cr + 1 == lf ? LineBreak::CrLf : LineBreak::Cr;
    else
        m_lineBreak = LineBreak::Lf;
    while (p < end) {
        if (lf != nullptr && lf < p)
            lf = next(p, '\n');
        if (cr != nullptr && cr < p)
            cr = next(p, '\r');
        const char* stop = lf != nullptr ? lf : end;
        const char* q = cr != nullptr && cr < stop ? cr : stop;
        const std::size_t length = static_cast<std::size_t>(q - p);
        if (length > UINT32_MAX)
            throw platform::IndexError("Line too long (" + std::to_string(length) + " characters)");
        m_lines.pushBack(Line{p, static_cast<std::uint32_t>(length), TokenKind::Text});
        m_textBytes += length;
        if (length > m_maxLength) {
            m_maxLength = length;
            m_maxCount = 1;
        } else if (length == m_maxLength) {
            ++m_maxCount;
        }
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
            q += 2;
        else if (q < end)
            ++q;
        p = q;
    }
    staleAll();
}

void LineStore::loadText(std::string&& content)
{
    Transaction bracket(m_session);
    m_rawMode = true;
    std::vector<SectionSpan> spans;
    try {
        adoptText(std::move(content));
        spans = takeMarkers();
    } catch (...) {
        m_rawMode = false;
        throw;
    }
    m_rawMode = false;
    m_loadedWithMarkers = !spans.empty();
    ++m_revision;
    for (LineListener* listener : m_listeners)
        listener->linesReset(spans);
    m_session.record().addAll();
    // Replaces whatever the loading noted, so a load never leaves the document modified.
    m_session.settleAsUndo();
    m_session.addPending(Pending::RetokenizeAll);
    m_session.record().changes |= Change::FileState | Change::Selection | Change::Sections | Change::UndoStack;
    bracket.close();
}

std::vector<SectionSpan> LineStore::takeMarkers()
{
    std::vector<SectionSpan> spans;
    std::vector<std::size_t> open;
    int i = 0;
    for (;;) {
        if (i >= lineCount()) {
            if (open.empty())
                break;
            // Sections still open at the end are closed by lines added for them.
            insertRawLine(lineCount(), kMarkerEnd);
            continue;
        }
        const std::string_view text = lineAt(i).view();
        const SectionMarker kind = markerKind(text);
        if (kind == SectionMarker::Expanded || kind == SectionMarker::Collapsed) {
            open.push_back(spans.size());
            spans.push_back(SectionSpan{i, -1, kind == SectionMarker::Collapsed});
        } else if (kind == SectionMarker::End) {
            if (open.empty()) {
                // A closer without an opener ends a section that starts on a line added before it.
                insertRawLine(i, kMarkerExpanded);
                continue;
            }
            spans[open.back()].lastLine = i;
            open.pop_back();
        }
        if (kind != SectionMarker::None)
            setLineText(i, text.substr(kMarkerLength));
        ++i;
    }
    return spans;
}

void LineStore::load(std::istream& stream)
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
        throw platform::FileError("Stream read error");
    loadText(std::move(content));
}

std::string LineStore::documentTextForSave()
{
    const std::string_view lineEnd = lineBreakText(m_lineBreak);
    std::string result;
    if (m_markerSource == nullptr || !m_markerSource->writesMarkers()) {
        result.reserve(m_textBytes + lineEnd.size() * static_cast<std::size_t>(lineCount()));
        for (int i = 0; i < lineCount(); ++i) {
            result += lineAt(i).view();
            result += lineEnd;
        }
        return result;
    }
    std::vector<std::string> copy;
    copy.reserve(m_lines.size());
    for (int i = 0; i < lineCount(); ++i)
        copy.emplace_back(lineAt(i).view());
    m_markerSource->addMarkers(copy);
    for (const std::string& line : copy) {
        result += line;
        result += lineEnd;
    }
    return result;
}

void LineStore::save(std::ostream& stream)
{
    const std::string text = documentTextForSave();
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!stream)
        throw platform::FileError("Stream write error");
    Transaction bracket(m_session);
    setModified(false);
    m_session.record().changes |= Change::FileState;
    bracket.close();
}

void LineStore::load(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw platform::FileError("Cannot open file \"" + fileName + "\". " + errorText(errno));
    std::string content;
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw platform::FileError("Cannot open file \"" + fileName + "\". " + errorText(EISDIR));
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
            throw platform::FileError("Cannot read file \"" + fileName + "\". " + errorText(error));
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    Transaction bracket(m_session);
    loadText(std::move(content));
    setFileName(fileName);
    m_isNew = false;
    setModified(false);
    bracket.close();
}

void LineStore::save(const std::string& fileName)
{
    platform::writeFileSafely(fileName, documentTextForSave());
    Transaction bracket(m_session);
    setModified(false);
    m_session.record().changes |= Change::FileState;
    setFileName(fileName);
    m_isNew = false;
    bracket.close();
}

// ---- Names, flags, offsets ----------------------------------------------------------------------

void LineStore::setFileName(const std::string& name)
{
    Transaction bracket(m_session);
    m_fileName = name;
    for (LineListener* listener : m_listeners)
        listener->fileNameChanged(name);
    bracket.close();
}

void LineStore::setModified(bool value)
{
    if (value == m_modified)
        return;
    Transaction bracket(m_session);
    m_modified = value;
    m_session.record().changes |= Change::FileState;
    bracket.close();
}

int LineStore::offsetOf(int x, int y) const
{
    long long offset = 0;
    const int last = std::min(y, lineCount());
    for (int i = 0; i < last; ++i)
        offset += static_cast<long long>(lineAt(i).length) + 2;
    offset += x;
    return static_cast<int>(std::clamp<long long>(offset, INT_MIN, INT_MAX));
}

TextPos LineStore::positionOf(int offset) const
{
    const int count = lineCount();
    for (int i = 0; i < count; ++i) {
        const long long size = static_cast<long long>(lineAt(i).length) + 2;
        if (offset < size)
            return TextPos{offset, i};
        offset -= static_cast<int>(size);
    }
    if (count == 0)
        return TextPos{0, -1};
    return TextPos{static_cast<int>(std::min<std::size_t>(lineAt(count - 1).length, INT_MAX)), count - 1};
}

} // namespace kavro::document
