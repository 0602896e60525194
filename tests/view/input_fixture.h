// A focused editor control driven by key and mouse events, with documents written in a caret notation.
#pragma once

#include <QEvent>
#include <QPoint>
#include <QString>
#include <string>
#include <vector>

#include "view/view_fixture.h"

namespace kavro::view {

// Documents are written in the caret notation of editor/caret_notation.h.
class InputFixture : public MemoFixture {
protected:
    InputFixture();

    void setDoc(const std::string& notation);
    // The document in the same notation, without markers.
    std::string doc() const;
    // Caret, selection and first row in one line: "caret x,y top t", with "sel x,y-x,y" when a
    // selection is set.
    std::string where() const;

    // One press and release of a key, through the widget's event handling. The typed text of a
    // printable key is the key's character, as the toolkit's test keyboard produces it.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // One raw key event, as the platform delivers it (modifiers as held before a press of a modifier key).
    void sendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString(),
                 bool autoRepeat = false);
    // Key events that carry the text of each character, as typing produces them (any Unicode).
    void type(const QString& text);

    // The sections as "first..last" in pre-order, collapsed ones marked with '-': "0..4 -1..3".
    std::string tree(const EditorView* memo = nullptr) const;

    // The client point over the middle of a column of a screen row, left of the character's right edge.
    QPoint pointAt(int col, int row) const;

    // Every OnChange delivery since the last clearChanges.
    std::vector<document::Changes> m_changes;
    void clearChanges() { m_changes.clear(); }
};

} // namespace kavro::view
