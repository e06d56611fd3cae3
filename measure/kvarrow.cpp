/*
 * Draws and hit-tests a line with an arrow head at its second point. setPoint stores the point and
 * then has the two barb ends computed into m_decorPoints, which hitRegion and paint reuse. Any
 * other code that moves an end must call updateDecorPoints too, or the head stays behind.
 */
#include "measure/kvarrow.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr double kBack = 24.0;  // barb ends lie this far back along the shaft
constexpr double kSide = 15.84; // and this far to either side
} // namespace

KvArrow::KvArrow()
    : KvLineShape(eShapeArrow)
{
}

bool KvArrow::hitTest(const QPointF& p)
{
    return m_points.size() > 1 && KvShape::hitTest(p);
}

void KvArrow::setPoint(int index, const QPointF& p)
{
    KvShape::setPoint(index, p);
    if (m_points.size() == 2)
        updateDecorPoints();
}

KvHitArea KvArrow::hitRegion(int tolerance) const
{
    if (!complete())
        return KvHitArea();
    KvHitArea r = lineBand(m_points[0], m_points[1], tolerance);
    if (m_decorPoints.size() == 2) {
        r = r.united(lineBand(m_points[1], m_decorPoints[0], tolerance));
        r = r.united(lineBand(m_points[1], m_decorPoints[1], tolerance));
    }
    return r;
}

void KvArrow::updateDecorPoints()
{
    if (!complete())
        return;
    m_decorPoints.clear();
    const double x0 = m_points[0].x(), y0 = m_points[0].y();
    const double x1 = m_points[1].x(), y1 = m_points[1].y();
    // A vertical shaft has no finite slope, so it is handled apart. Two coinciding points also end
    // up here and get a head that points down.
    if (x1 == x0) {
        if (y0 > y1) {
            m_decorPoints << QPointF(x1 - kSide, y1 + kBack) << QPointF(x1 + kSide, y1 + kBack);
        } else {
            m_decorPoints << QPointF(x1 + kSide, y1 - kBack) << QPointF(x1 - kSide, y1 - kBack);
        }
        return;
    }
    const double k = (y1 - y0) / (x1 - x0);
    const double a = std::atan(k);
    const double c = std::cos(a);
    const double s = std::sin(a);
    // These terms fold the step back and the step sideways into one offset along the shaft. An
    // arrow from (0, 0) to (100, 0) has slope 0, so both are 24 and the barbs end at (76, -15.84)
    // and (76, 15.84).
    const double m1 = kBack - kSide * k;
    const double m2 = kBack + kSide * k;
    // atan gives the same angle for both directions of a shaft, so the signs must depend on which
    // way it points.
    if (x1 > x0) {
        m_decorPoints << QPointF(x1 - c * m1, y1 - s * m1 - kSide / c)
                      << QPointF(x1 - c * m2, y1 - s * m2 + kSide / c);
    } else {
        m_decorPoints << QPointF(x1 + c * m1, y1 + s * m1 + kSide / c)
                      << QPointF(x1 + c * m2, y1 + s * m2 - kSide / c);
    }
}

void KvArrow::paint(QPainter* painter)
{
    const QPointF o = paintOffset();
    // A line of no length marks the first point until the second is placed.
    if (m_points.size() == 1) {
        painter->drawLine(m_points[0] + o, m_points[0] + o);
        return;
    }
    if (!complete())
        return;
    painter->drawLine(m_points[0] + o, m_points[1] + o);
    if (m_decorPoints.size() == 2) {
        painter->drawLine(m_points[1] + o, m_decorPoints[0] + o);
        painter->drawLine(m_points[1] + o, m_decorPoints[1] + o);
    }
    paintLengthLabel(painter);
}
