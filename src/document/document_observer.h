// What a document needs of the screen that shows it: one call when a transaction has settled.
#pragma once

#include "document/edit_session.h"

namespace kavro::document {

// The screen side of a document: the editor view implements it; a document without one works all the
// same (tests, dumps, tools that read the text). It is called outside any transaction, after the
// document has settled (layout and tokens current) and before the change handlers run: it applies a
// reset, shows the captions, scrolls to the position asked for, paints what the record names and
// shows the caret.
class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    virtual void documentChanged(const ChangeRecord& record) = 0;
};

} // namespace kavro::document
