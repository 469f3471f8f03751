#pragma once
// A recording printer reporting A4 at 254 dpi (10 dots per mm) with 4 mm unprintable borders,
// so the millimetres of the layout are easy to check in tests.
#include "core/print/recordingdevice.h"

class FakePrinter : public RecordingDevice
{
public:
    FakePrinter();
};
