#pragma once
// The colour of a picture's bright background: red and blue against green
// over the brightest quarter of the picture's middle, where a specimen
// lies on a lit background; or over every pixel of a region of it. A
// neutral background gives 1 and 1.
#include <QImage>
#include <QRect>
#include <QString>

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

PictureCast brightestQuarterCast(const QImage& picture);
// Over the region (picture pixels, clipped to the picture).
PictureCast regionCast(const QImage& picture, const QRect& region);

} // namespace kvtest
