#pragma once
// Key codes as the program keeps them in its last-key field: 16-bit virtual key codes (Escape 27,
// Enter 13, letters 'A'..'Z', digits '0'..'9', F1 112 ...), so the Escape polls of long
// operations compare with 27 whatever Qt calls the key.
#include <QtGlobal>

constexpr quint16 kVirtualKeyEscape = 27;
constexpr quint16 kVirtualKeyDelete = 46;
// A key without a virtual key code of its own (a symbol, an umlaut): still a key pressed.
constexpr quint16 kVirtualKeyOther = 255;

// The virtual key code of the Qt key Key (a Qt::Key value); 0 for no key.
quint16 VirtualKeyFromQt(int key);
