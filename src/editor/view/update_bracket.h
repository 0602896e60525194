// Running an operation inside one update bracket of the line store.
#pragma once

#include <utility>

#include "editor/model/line_store.h"

// The outermost bracket's end does the deferred work (layout, tokens, repaint, scroll bars), so the
// bracket is closed when the operation throws too. The end itself may raise (a change handler of the
// host), which is why this is not a destructor.
template <class TOperation>
void InUpdate(TLXSynMemoStrings* lines, TOperation&& operation)
{
    lines->BeginUpdate();
    try {
        std::forward<TOperation>(operation)();
    } catch (...) {
        lines->EndUpdate();
        throw;
    }
    lines->EndUpdate();
}
