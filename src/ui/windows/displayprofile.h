#pragma once
// The screen's colour profile, as colour-managed X11 desktops publish it: the property
// "_ICC_PROFILE" of the root window. The soft proof shows the print through it.
#include "core/colourspace/iccprofiles.h"

// The display's profile; null (sRGB) when none is set, it cannot be used or the platform is
// not X11.
ColourProfile DisplayProfile();
