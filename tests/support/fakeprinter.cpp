#include "support/fakeprinter.h"

FakePrinter::FakePrinter()
    : caps{{DeviceCap::HorzSize, 202},        {DeviceCap::VertSize, 289},
           {DeviceCap::PhysicalWidth, 2100},  {DeviceCap::PhysicalHeight, 2970},
           {DeviceCap::PhysicalOffsetX, 40},  {DeviceCap::PhysicalOffsetY, 40},
           {DeviceCap::LogPixelsX, 254},      {DeviceCap::LogPixelsY, 254},
           {DeviceCap::PageWidth, 2020},      {DeviceCap::PageHeight, 2890}}
{
}

int FakePrinter::DeviceCaps(DeviceCap cap) const
{
    auto it = caps.find(cap);
    return it == caps.end() ? 0 : it->second;
}
