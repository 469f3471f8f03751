#pragma once
// Windows placed from stored values (settings, templates) stay reachable.
class QWidget;

// A window whose title bar lies on no screen's available area moves onto the primary screen;
// a window larger than its screen's available area is made to fit it.
void KeepOnScreen(QWidget& window);
