/*
 * Fills in page sizes that agree with each other: 2100 dots less 40 on both sides leave 2020, or
 * 202 mm.
 */
#include "support/fakeprinter.h"

FakePrinter::FakePrinter()
{
    SetCap(DeviceCap::HorzSize, 202);
    SetCap(DeviceCap::VertSize, 289);
    SetCap(DeviceCap::PhysicalWidth, 2100);
    SetCap(DeviceCap::PhysicalHeight, 2970);
    SetCap(DeviceCap::PhysicalOffsetX, 40);
    SetCap(DeviceCap::PhysicalOffsetY, 40);
    SetCap(DeviceCap::LogPixelsX, 254);
    SetCap(DeviceCap::LogPixelsY, 254);
    SetCap(DeviceCap::PageWidth, 2020);
    SetCap(DeviceCap::PageHeight, 2890);
}
