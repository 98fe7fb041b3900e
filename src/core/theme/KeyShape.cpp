// Runs of the pixels that are not in the key colour, gathered into bands.
#include "core/theme/KeyShape.h"

namespace qarn {

std::vector<QRect> shapeWithoutKey(const quint32* pixels, int width, int height,
                                   qsizetype pixelsPerLine, quint32 keyRgb) {
    std::vector<QRect> rects;
    keyRgb &= 0xFFFFFF;
    std::vector<int> runs; // this row's runs, as begin and end pairs
    std::vector<int> band; // the open band's runs
    int bandTop = 0;
    size_t bandFirst = 0; // the open band's first rectangle in rects
    for (int y = 0; y < height; ++y) {
        const quint32* row = pixels + qsizetype(y) * pixelsPerLine;
        runs.clear();
        for (int x = 0; x < width;) {
            while (x < width && (row[x] & 0xFFFFFF) == keyRgb)
                ++x;
            if (x == width)
                break;
            const int begin = x;
            while (x < width && (row[x] & 0xFFFFFF) != keyRgb)
                ++x;
            runs.push_back(begin);
            runs.push_back(x);
        }
        if (y > 0 && runs == band && !runs.empty()) {
            // The band grows by a row.
            for (size_t i = bandFirst; i < rects.size(); ++i)
                rects[i].setBottom(y);
            continue;
        }
        band.swap(runs);
        bandTop = y;
        bandFirst = rects.size();
        for (size_t i = 0; i < band.size(); i += 2)
            rects.emplace_back(QPoint(band[i], bandTop), QPoint(band[i + 1] - 1, bandTop));
    }
    return rects;
}

} // namespace qarn
