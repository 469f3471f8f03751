#pragma once
// Turning bitmaps by 90 degrees in place, on raw rows, for the 150 x 150 thumbnails and for the
// full-resolution work bitmaps of the print.
#include <QImage>

#include <stdexcept>

// A bitmap whose pixels are not whole bytes (1 bit per pixel) or that has no format.
class InvalidPixelFormatError : public std::runtime_error
{
public:
    InvalidPixelFormatError()
        : std::runtime_error("Bitmap pixelformat is unknown.")
    {
    }
};

// Bytes per pixel of Bitmap's format: 1 for 8-bit, 2 for 15/16-bit, 3 for 24-bit, 4 for 32-bit
// (8 for 64-bit). Throws InvalidPixelFormatError for formats below a byte per pixel.
int BytesPerPixel(const QImage& bitmap);
// Turns Bitmap by 90 degrees counter-clockwise: the old right column becomes the top row. Throws
// InvalidPixelFormatError (Bitmap unchanged) for formats below a byte per pixel.
void RotateBitmap90(QImage& bitmap);
