/*
 * Maps a Qt key value to a virtual key code without keeping any state: ranges that run in step are
 * computed, the rest go through a switch.
 */
#include "core/base/virtualkey.h"

#include <Qt>

quint16 VirtualKeyFromQt(int key)
{
    // Tested first, since either value would otherwise fall through to 255 and count as a key
    // pressed.
    if (key == 0 || key == Qt::Key_unknown)
        return 0;
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<quint16>(key); // Qt uses the upper-case ASCII codes here too
    // Both numberings are consecutive here: F5 gives 112 + 4 = 116, F24 gives 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<quint16>(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape:
        return kVirtualKeyEscape;
    case Qt::Key_Backspace:
        return 8;
    // Qt reports Shift+Tab as Key_Backtab.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    }
    // Symbols must not pass through as their Qt value: the full stop is 46 there, which here means
    // Delete.
    return kVirtualKeyOther;
}
