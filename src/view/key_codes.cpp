// Translation of the toolkit's key events to virtual-key codes and shift states.
#include "view/key_codes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kavro::view {

namespace {

ShiftState modifierState(Qt::KeyboardModifiers modifiers)
{
    ShiftState state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= ssShift;
    if (modifiers & Qt::ControlModifier)
        state |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        state |= ssAlt;
    return state;
}

// The digit of a key of the top row from its key code, whatever the layout puts on it and whichever
// modifiers are held (on AZERTY layouts the digits themselves need Shift): X key codes 10..19 are the
// keys 1..9, 0. Only the X11 and Wayland platforms give such key codes; 0 elsewhere.
int topRowDigit(const QKeyEvent& event)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return 0;
    const quint32 scan = event.nativeScanCode();
    if (scan < 10 || scan > 19)
        return 0;
    return scan == 19 ? '0' : static_cast<int>('1' + (scan - 10));
}

// The digit a shifted key of the top row stands for on a US layout, where no key code tells.
int shiftedDigit(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

} // namespace

ShiftState shiftStateOf(const QKeyEvent& event) { return modifierState(event.modifiers()); }

ShiftState shiftStateOf(const QMouseEvent& event)
{
    ShiftState state = modifierState(event.modifiers());
    if (event.buttons() & Qt::LeftButton)
        state |= ssLeft;
    if (event.buttons() & Qt::RightButton)
        state |= ssRight;
    if (event.buttons() & Qt::MiddleButton)
        state |= ssMiddle;
    return state;
}

int virtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers().testAnyFlag(Qt::KeypadModifier);
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + (key - Qt::Key_0);
        if (key == Qt::Key_Plus)
            return VK_ADD;
        if (key == Qt::Key_Minus)
            return VK_SUBTRACT;
    }
    if (const int digit = topRowDigit(event); digit != 0)
        return digit;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F5: return VK_F5;
    case Qt::Key_F6: return VK_F6;
    default: break;
    }
    if (event.modifiers() & Qt::ShiftModifier)
        return shiftedDigit(event);
    return 0;
}

} // namespace kavro::view
