#pragma once
// Where a window stands on the screens: wholly on one of them, and at the first start beside the
// main window rather than over its preview. Frames are the windows' outer rectangles (title bar
// and border included) and areas the screens' available areas, in screen pixels.
#include <QRect>

#include <span>

// Frame moved and, where it is larger than the area, shrunk (never below MinSize) so that it lies
// wholly on the area it overlaps most; a frame that overlaps no area goes onto the first (the
// primary screen), as near to where it was as the area allows. A frame larger than its area even
// at MinSize keeps its top left corner on the area, so its title bar can still be grabbed.
// Without areas the frame stays as it is.
QRect FrameOnScreen(const QRect& frame, QSize minSize, std::span<const QRect> areas);

// The top left corner for a frame of Size opened beside the main window's frame Main on Area:
// right of it, else left of it, top edges aligned and below any frame already Taken there, with
// a small gap. Where neither side has room, it goes to the area's edge on the side with more
// room (over the main window, as little as the area allows), below the frames taken there.
QPoint PlaceBeside(const QRect& main, QSize size, const QRect& area, std::span<const QRect> taken);
