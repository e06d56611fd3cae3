/*
 * Measures colour cast as the red and blue sums divided by the green sum. Both functions first
 * convert to RGB888, so each pixel is three bytes in the order red, green, blue. Without any green
 * the result keeps its default values.
 */
#include "tests/support/picturecast.h"

#include <algorithm>
#include <vector>

namespace kvtest {

PictureCast brightestQuarterCast(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB888);
    struct Px
    {
        int sum, r, g, b;
    };
    std::vector<Px> px;
    // Skips an eighth at each edge and takes every fourth pixel: at 800 wide, x runs from 100 to
    // 696.
    for (int y = img.height() / 8; y < img.height() * 7 / 8; y += 4) {
        const uchar* line = img.constScanLine(y);
        for (int x = img.width() / 8; x < img.width() * 7 / 8; x += 4) {
            const uchar* p = line + 3 * x;
            px.push_back({p[0] + p[1] + p[2], p[0], p[1], p[2]});
        }
    }
    // Rounds down: 10 samples give 2, and fewer than 4 give none, which leaves the sums at zero.
    const auto quarter = std::ptrdiff_t(px.size() / 4);
    std::partial_sort(px.begin(), px.begin() + quarter, px.end(),
                      [](const Px& a, const Px& b) { return a.sum > b.sum; });
    double r = 0, g = 0, b = 0;
    for (auto it = px.begin(); it != px.begin() + quarter; ++it) {
        r += it->r;
        g += it->g;
        b += it->b;
    }
    PictureCast c;
    if (g > 0) {
        c.rg = r / g;
        c.bg = b / g;
    }
    return c;
}

PictureCast regionCast(const QImage& picture, const QRect& region)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB888);
    // Clipping keeps the reads inside the image; a region wholly outside becomes empty and the
    // loops do not run.
    const QRect r = region & img.rect();
    double red = 0, green = 0, blue = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* p = img.constScanLine(y) + 3 * r.left();
        for (int x = r.left(); x <= r.right(); ++x, p += 3) {
            red += p[0];
            green += p[1];
            blue += p[2];
        }
    }
    PictureCast c;
    if (green > 0) {
        c.rg = red / green;
        c.bg = blue / green;
    }
    return c;
}

} // namespace kvtest
