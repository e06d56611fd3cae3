#pragma once
// The colour of a picture's bright background: red and blue against green
// over the brightest quarter of the picture's middle, where a specimen
// lies on a lit background. A neutral background gives 1 and 1.
#include <QImage>
#include <QString>

#include <algorithm>
#include <vector>

namespace kvtest {

struct PictureCast
{
    double rg = 0;
    double bg = 0;
    QString text() const { return QStringLiteral("R/G %1 B/G %2").arg(rg, 0, 'f', 4).arg(bg, 0, 'f', 4); }
    // Both ratios within the fraction of 1.
    bool neutralWithin(double fraction) const { return qAbs(rg - 1) < fraction && qAbs(bg - 1) < fraction; }
    // Both ratios within the fraction of those of the other.
    bool sameWithin(const PictureCast& other, double fraction) const
    {
        return other.rg > 0 && other.bg > 0 && qAbs(rg / other.rg - 1) < fraction && qAbs(bg / other.bg - 1) < fraction;
    }
};

inline PictureCast brightestQuarterCast(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB888);
    struct Px
    {
        int sum, r, g, b;
    };
    std::vector<Px> px;
    for (int y = img.height() / 8; y < img.height() * 7 / 8; y += 4) {
        const uchar* line = img.constScanLine(y);
        for (int x = img.width() / 8; x < img.width() * 7 / 8; x += 4) {
            const uchar* p = line + 3 * x;
            px.push_back({p[0] + p[1] + p[2], p[0], p[1], p[2]});
        }
    }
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

} // namespace kvtest
