#pragma once
// Generated test pictures (24-bit, QImage::Format_BGR888) and an image compare with tolerance.
#include <QImage>
#include <QString>

#include <cstdint>

// Horizontal grey ramp from black at the left to white at the right.
QImage GreyRamp(int width, int height);
// Hue around the width, lightness from dark at the top to light at the bottom.
QImage HueWheel(int width, int height);
// Photo-like content: smooth gradients with seeded noise.
QImage PhotoLike(int width, int height, std::uint32_t seed);
// Uniformly random bytes, seeded.
QImage RandomPicture(int width, int height, std::uint32_t seed);
// True when both have the same size and every channel differs by at most Tolerance. On a
// mismatch both pictures are written to the working folder under Name for inspection.
bool SameImage(const QImage& actual, const QImage& expected, int tolerance, const QString& name);
