#pragma once
// Putting one row of a picture stored channel by channel (SGI, PCX planes) together into the
// scanline of the picture the program works with. Widths are in pixels.
#include <QtGlobal>

// One pixel of 0xAARRGGBB into pixel X of a scanline: a Format_ARGB32 one with Alpha, otherwise
// a Format_BGR888 one (blue first, alpha dropped).
inline void PutArgbPixel(uchar* line, int x, quint32 argb, bool alpha)
{
    if (alpha) {
        reinterpret_cast<quint32*>(line)[x] = argb;
        return;
    }
    uchar* p = line + 3 * x;
    p[0] = uchar(argb);
    p[1] = uchar(argb >> 8);
    p[2] = uchar(argb >> 16);
}

// Channels holds Count channel rows of Width 8-bit values each: 1 grey or 3 red, green, blue go
// into a Format_BGR888 scanline; 2 grey and alpha or 4 red, green, blue, alpha into a
// Format_RGBA8888 one. The channel rows are taken into locals first: stores to Line could
// otherwise alias the pointer array and force a reload per byte.
inline void InterleaveChannels(
    const uchar* const* channels, int count, int width, uchar* __restrict line)
{
    const uchar* __restrict c0 = channels[0];
    const uchar* __restrict c1 = count > 1 ? channels[1] : channels[0];
    const uchar* __restrict c2 = count > 2 ? channels[2] : channels[0];
    const uchar* __restrict c3 = count > 3 ? channels[3] : channels[0];
    switch (count) {
    case 1:
        for (int x = 0; x < width; ++x)
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = c0[x];
        break;
    case 2:
        for (int x = 0; x < width; ++x) {
            line[4 * x] = line[4 * x + 1] = line[4 * x + 2] = c0[x];
            line[4 * x + 3] = c1[x];
        }
        break;
    case 3:
        for (int x = 0; x < width; ++x) {
            line[3 * x] = c2[x];
            line[3 * x + 1] = c1[x];
            line[3 * x + 2] = c0[x];
        }
        break;
    default:
        for (int x = 0; x < width; ++x) {
            line[4 * x] = c0[x];
            line[4 * x + 1] = c1[x];
            line[4 * x + 2] = c2[x];
            line[4 * x + 3] = c3[x];
        }
        break;
    }
}
