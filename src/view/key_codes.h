// Keys and shift states as the editor's key map knows them: Windows virtual-key codes.
#pragma once

#include <cstdint>

class QKeyEvent;
class QMouseEvent;

namespace kavro::view {

// Shift state of a key or mouse event.
using ShiftState = std::uint8_t;
enum : ShiftState {
    ssShift = 1 << 0,
    ssAlt = 1 << 1,
    ssCtrl = 1 << 2,
    ssLeft = 1 << 3,
    ssRight = 1 << 4,
    ssMiddle = 1 << 5,
    ssDouble = 1 << 6,
};

// Virtual-key codes of the keys the editor handles.
enum : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_NUMPAD0 = 96,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_F5 = 116,
    VK_F6 = 117,
};

// The virtual-key code of a key event (0 for keys the editor does not know). Digits are recognised
// with Shift held too, whatever symbol the keyboard layout puts on them, and keypad keys get their
// own codes.
int virtualKeyOf(const QKeyEvent& event);

// Shift, Ctrl and Alt of a key or mouse event, plus the held mouse buttons of a mouse event.
ShiftState shiftStateOf(const QKeyEvent& event);
ShiftState shiftStateOf(const QMouseEvent& event);

} // namespace kavro::view
