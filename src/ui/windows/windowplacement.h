#pragma once
// Windows placed from stored values (settings, templates) stay reachable.
#include <QRect>

#include <vector>

class QWidget;

// The window moved and, where needed, shrunk so that it lies wholly on the screen it is mostly
// on (on none: the primary screen).
void KeepOnScreen(QWidget& window);

// The window's outer rectangle, decoration included (as it will be once shown).
QRect WindowFrame(const QWidget& window);

// True when any part of the window lies on a screen.
bool OnAnyScreen(const QWidget& window);

// Puts Window beside Main (right of it where there is room, else left), below the frames of the
// windows Taken there, on Main's screen; adds its frame to Taken.
void PlaceBesideMain(QWidget& window, const QWidget& main, std::vector<QRect>& taken);
