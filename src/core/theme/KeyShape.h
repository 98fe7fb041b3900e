// The shape a colour key leaves of a picture: every pixel not in the key colour.
#pragma once

#include <QRect>

#include <vector>

namespace qarn {

// Rectangles that together cover exactly the pixels of a 32-bit picture (0xAARRGGBB, rows
// `pixelsPerLine` apart) whose red, green and blue differ from keyRgb's. They come in bands,
// sorted by top and then by left, all of a band of the same height, never touching side by
// side: the order a region can be built from directly. Rows with the same runs share a band.
std::vector<QRect> shapeWithoutKey(const quint32* pixels, int width, int height,
                                   qsizetype pixelsPerLine, quint32 keyRgb);

// The key colour as 0xRRGGBB, from a colour stored with red in the low byte.
constexpr quint32 rgbOfStoredColour(quint32 stored) {
    return ((stored & 0xFF) << 16) | (stored & 0xFF00) | ((stored >> 16) & 0xFF);
}

} // namespace qarn
