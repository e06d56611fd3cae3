/*
 * Converts between widget pixels, image pixels, zoom-table steps and scroll-bar units, keeping no
 * state of its own. The two mappings share the anchor from widgetCentre, and for a positive scale
 * mapToWidget undoes mapToImage except for its clamping and rounding. The fit and scale lookups
 * both answer with an index into kv::kZoomTable, searched from the top down.
 */
#include "measure/kvviewgeometry.h"

#include <QtGlobal>
#include <cmath>

#include "base/appglobals.h"

namespace {
// The searches read indexes 12 down to 0, so the table needs at least 13 entries, and a step added
// past them would not be found.
constexpr int kSteps = 13;

// Halves away from zero, as the bars and the mapping want it.
double roundAway(double v)
{
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}
} // namespace

int KvViewGeometry::fitIndex(const QSize& content, const QSize& canvas)
{
    if (content.width() <= 0 || content.height() <= 0)
        return -1;
    // Content of 2000 x 1000 in a canvas of 1000 x 800 gives min(0.5, 0.8) * 100 = 50; the
    // comparison below is strict, so a step of exactly 50 is passed over.
    const double fit = qMin(double(canvas.width()) / content.width(),
                            double(canvas.height()) / content.height()) * 100.0;
    int index = 0;
    for (int i = kSteps - 1; i >= 0; --i) {
        if (kv::kZoomTable[i] < fit) {
            index = i;
            break;
        }
    }
    if (kv::kZoomTable[index] > 100)
        index = kv::kZoomIndex100;
    return index;
}

int KvViewGeometry::scaleIndex(double scale)
{
    if (!std::isfinite(scale))
        return kv::kZoomIndex100;
    const double percent = scale * 100.0;
    // Converting a double outside the range of int is undefined, so huge values leave before the
    // cast.
    if (percent >= 1e6 || percent <= -1e6)
        return kv::kZoomIndex100;
    // A product like 0.15 * 100 lands a hair below 15; allow for it before
    // the truncation.
    const int p = int(percent + 1e-9);
    for (int i = kSteps - 1; i >= 0; --i)
        if (kv::kZoomTable[i] == p)
            return i;
    return kv::kZoomIndex100;
}

KvViewGeometry::Axis KvViewGeometry::scrollAxis(int imageExtent, int canvasExtent, double scale,
                                                int scrollOffset)
{
    Axis axis;
    // Written as a negation so that a NaN scale also ends here, with the bar hidden.
    if (!(scale > 0))
        return axis;
    const double visible = roundAway(canvasExtent / scale);
    if (imageExtent > visible) {
        // An extent of 2000 in a canvas of 1000 at scale 1 hides 1000 pixels: half of that in
        // steps of 10 is 50, so the bar runs from -50 to 50, and a scroll offset of -250 puts it
        // at -25.
        const qint64 d = qint64(imageExtent) - qint64(visible);
        const int half = int(d / 20);
        axis.shown = true;
        axis.minimum = -half;
        axis.maximum = half;
        axis.value = int(roundAway(scrollOffset / 10.0));
    }
    return axis;
}

QPoint KvViewGeometry::widgetCentre(const QSize& widgetSize)
{
    return QPoint((widgetSize.width() - 1) / 2, (widgetSize.height() - 1) / 2);
}

QPoint KvViewGeometry::imageCentre(const QSize& imageSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return QPoint(0, 0);
    return QPoint((imageSize.width() - 1) / 2, (imageSize.height() - 1) / 2);
}

QPointF KvViewGeometry::mapToImage(const QPointF& widgetPoint, const QSize& widgetSize, double scale,
                                   const QPoint& scroll, const QPoint& imageOffset, const QSizeF& bounds)
{
    const double s = scale > 0 ? scale : 1.0;
    const QPoint c = widgetCentre(widgetSize);
    double x = (widgetPoint.x() - c.x()) / s + scroll.x() + imageOffset.x();
    double y = (widgetPoint.y() - c.y()) / s + scroll.y() + imageOffset.y();
    // qBound needs its lower limit not to exceed the upper, so negative bounds count as 0.
    const double w = qMax(0.0, bounds.width());
    const double h = qMax(0.0, bounds.height());
    x = qBound(0.0, x, w);
    y = qBound(0.0, y, h);
    return QPointF(roundAway(x), roundAway(y));
}

QPointF KvViewGeometry::mapToWidget(const QPointF& imagePoint, const QSize& widgetSize, double scale,
                                    const QPoint& scroll, const QPoint& imageOffset)
{
    const QPoint c = widgetCentre(widgetSize);
    return QPointF(c.x() + (imagePoint.x() - scroll.x() - imageOffset.x()) * scale,
                   c.y() + (imagePoint.y() - scroll.y() - imageOffset.y()) * scale);
}

int KvViewGeometry::wheelZoomIndex(int current, int count, int verticalDelta)
{
    if (count <= 0)
        return -1;
    // The index is brought into range before the step: -1 turned upwards becomes 0 and then 1, if
    // count allows.
    int index = qBound(0, current, count - 1);
    if (verticalDelta < 0)
        index = qMax(0, index - 1);
    else if (verticalDelta > 0)
        index = qMin(count - 1, index + 1);
    return index;
}
