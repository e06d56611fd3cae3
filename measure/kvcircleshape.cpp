#include "measure/kvcircleshape.h"

#include <QPainter>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

KvCircleShape::KvCircleShape(int type, int completeCount)
    : KvShape(type)
    , m_complete(completeCount)
{
    m_supportedItems = eLabelPerimeter | eLabelArea | eLabelDiameter;
    m_shownItems = eLabelDiameter;
}

// A press on the centre square hits the circle even off its ring.
bool KvCircleShape::hitTest(const QPointF& p)
{
    if (m_points.size() < m_complete || !m_visible || m_locked)
        return false;
    const int c = centreHandle();
    if (c >= 0 && c < m_handleRects.size() && m_handleRects[c].contains(p))
        return true;
    return KvShape::hitTest(p);
}

bool KvCircleShape::hitHandle(const QPointF& p) const
{
    if (!m_visible || m_locked)
        return false;
    const int h = handleIndexAt(p);
    return h >= 0 && h != centreHandle();
}

QRectF KvCircleShape::boundingRect() const
{
    if (m_points.size() < m_complete)
        return QRectF(0, 0, 0, 0);
    return G::circleSquare(circleCentre(), diameter() / 2);
}

QList<QRectF> KvCircleShape::handleRects()
{
    KvShape::handleRects();
    // A centre that is no control point gets a square of its own.
    if (centreHandle() == m_handleRects.size())
        m_handleRects.append(handleSquare(circleCentre()));
    return m_handleRects;
}

// From line 0 upwards: area, perimeter, diameter.
QList<QPair<int, int>> KvCircleShape::labelLines() const
{
    QList<QPair<int, int>> lines;
    if (m_shownItems & eLabelArea)
        lines << qMakePair(int(eLineArea), 0);
    if (m_shownItems & eLabelPerimeter)
        lines << qMakePair(int(eLinePerimeter), 0);
    if (m_shownItems & eLabelDiameter)
        lines << qMakePair(int(eLineDiameter), 0);
    return lines;
}

QRectF KvCircleShape::labelRect() const
{
    return complete() ? labelLinesRect(labelLines()) : QRectF();
}

KvHitArea KvCircleShape::hitRegion(int t) const
{
    if (m_points.size() < m_complete)
        return KvHitArea();
    return ellipseRing(boundingRect(), t);
}

double KvCircleShape::perimeter() const
{
    const double d = diameter();
    return d < 0 ? -1 : d * G::kPi;
}

double KvCircleShape::area() const
{
    const double d = diameter();
    return d < 0 ? -1 : (d / 2) * G::kPi * (d / 2);
}

void KvCircleShape::paint(QPainter* painter)
{
    if (!complete())
        return;
    const QPointF o = paintOffset();
    const QRectF square = boundingRect();
    if (square.width() > 0)
        drawEllipseOutline(painter, square);
    if (m_shownItems & eLabelDiameter) {
        QPointF a, b;
        dashedDiameter(&a, &b);
        painter->save();
        setDashed(painter);
        painter->drawLine(a + o, b + o);
        painter->restore();
    }
    paintLabelLines(painter, labelLines());
}

// The dashed diameter may end off the circle (three points in a row make a
// circle of no size, and the diameter is still drawn).
QRectF KvCircleShape::drawnExtent() const
{
    QRectF extent = KvShape::drawnExtent();
    if (complete() && (m_shownItems & eLabelDiameter)) {
        QPointF a, b;
        dashedDiameter(&a, &b);
        extent = extentWith(extentWith(extent, a), b);
    }
    return extent;
}
