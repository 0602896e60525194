// What the mouse does in the editor view: caret placement, drag selection, fold boxes, word and section
// selection by double click, middle-button panning, the wheel and the cursor shapes.
#pragma once

#include <QPoint>
#include <Qt>

#include "view/view_geometry.h"

namespace kavro::view {

class EditorView;

// The mouse handling of one view, with its drag states. Presses, moves and releases come with the
// buttons and the modifiers held; only Shift, Ctrl and Alt count among the modifiers, and only the left,
// right and middle buttons among the buttons.
class MouseInput {
public:
    explicit MouseInput(EditorView& view);

    // A left-button drag is selecting, a middle-button drag scrolling.
    bool selecting() const { return m_selecting; }
    bool panning() const { return m_panning; }

    // Any press takes the focus.
    void takeFocus();
    // A press of one button at a client point: a left click alone places the caret and starts a drag
    // selection, or in the gutter folds or unfolds the section whose box it hits; a middle click alone
    // grabs the text to pan it.
    void press(Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers, QPoint p);
    void move(Qt::MouseButtons held, Qt::KeyboardModifiers modifiers, QPoint p);
    void release();
    // A double click at a client point; with ctrl the innermost section is selected, else one token.
    void doubleClick(QPoint p, bool ctrl);
    // One turn of the wheel: one visible line up or down per message, with Ctrl four pixels sideways.
    // Only the vertical wheel counts (the platform reports a wheel turned with Alt held as a sideways
    // one); whether the turn was taken.
    bool wheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers);
    // The drags end without a release: the document was reset.
    void reset();

private:
    bool tokenAtPoint(QPoint p, int& line, TokenHit& token) const;

    EditorView& m_view;
    bool m_selecting = false;
    bool m_panning = false;
    // The grab point of a pan, in text pixels and rows.
    int m_panStartX = 0;
    int m_panStartRow = 0;
};

} // namespace kavro::view
