// The record of one transaction, and the scope that runs work inside one.
#include "document/edit_session.h"

#include <exception>

namespace kavro::document {

void ChangeRecord::addLines(int first, int last)
{
    if (first > last)
        return;
    if (!lines.empty()) {
        LineSpan& back = lines.back();
        // Joins the last range when it touches or overlaps it, the usual case of a walk down the lines.
        if (first <= back.last + 1 && last >= back.first - 1) {
            back.first = std::min(back.first, first);
            back.last = std::max(back.last, last);
            return;
        }
        if (lines.size() >= kMaxRanges) {
            for (const LineSpan& r : lines) {
                first = std::min(first, r.first);
                last = std::max(last, r.last);
            }
            lines.assign(1, LineSpan{first, last});
            return;
        }
    }
    lines.push_back(LineSpan{first, last});
}

bool ChangeRecord::contains(int line) const
{
    for (const LineSpan& r : lines)
        if (line >= r.first && line <= r.last)
            return true;
    return false;
}

Transaction::Transaction(EditSession* session) : m_session(session), m_exceptions(std::uncaught_exceptions())
{
    if (m_session != nullptr)
        m_session->beginTransaction();
}

Transaction::~Transaction() noexcept(false)
{
    if (m_session == nullptr)
        return;
    if (std::uncaught_exceptions() > m_exceptions) {
        // Already unwinding: the transaction still ends, and a second error on the way is dropped.
        try {
            close();
        } catch (...) {
        }
    } else {
        close();
    }
}

void Transaction::close()
{
    EditSession* session = m_session;
    m_session = nullptr;
    if (session != nullptr)
        session->endTransaction();
}

} // namespace kavro::document
