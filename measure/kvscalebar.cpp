/*
 * Draws and hit-tests a horizontal bar that is stored as one centre point and a length in image
 * pixels. The tick ends in m_decorPoints are derived from these two, so both setters rebuild them
 * and mark the cached hit region dirty. The setters may run in either order; painting and hit
 * regions need the point and its four tick ends.
 */
#include "measure/kvscalebar.h"

#include <QPainter>
#include <cmath>

#include "base/unithelpers.h"

namespace {
// Half the height of a tick: it reaches this far above and below the bar.
const double kTick = 12;
}

KvScaleBar::KvScaleBar()
    : KvShape(eShapeScaleBar)
{
}

void KvScaleBar::setBarLength(double pixels)
{
    // A length that no image can hold (or no number at all) gives no bar.
    m_barLength = isPlausiblePixelLength(pixels) ? pixels : 0;
    updateDecorPoints();
    m_dirty = true;
}

void KvScaleBar::setPoint(int index, const QPointF& p)
{
    if (index < 0 || index > m_points.size())
        return;
    // The base only stores or appends the point, so the ticks and the hit region are refreshed
    // here.
    KvShape::setPoint(index, p);
    updateDecorPoints();
    m_dirty = true;
}

void KvScaleBar::updateDecorPoints()
{
    if (m_points.isEmpty())
        return;
    const QPointF c = m_points[0];
    const double h = m_barLength / 2;
    // The order is left top, left bottom, right top, right bottom; boundingRect() relies on 0 and
    // 3 being opposite corners. Centre (100,50) and length 60 give (70,38), (70,62), (130,38) and
    // (130,62).
    m_decorPoints = {QPointF(c.x() - h, c.y() - kTick), QPointF(c.x() - h, c.y() + kTick),
                     QPointF(c.x() + h, c.y() - kTick), QPointF(c.x() + h, c.y() + kTick)};
}

QRectF KvScaleBar::boundingRect() const
{
    if (m_decorPoints.size() != 4)
        return QRectF();
    return QRectF(m_decorPoints[0], m_decorPoints[3]);
}

QPointF KvScaleBar::labelAnchor() const
{
    return point(0);
}

QList<QRectF> KvScaleBar::handleRects()
{
    // The bar has no grips, so the list is emptied and hitHandle() refuses every point.
    m_handleRects.clear();
    return m_handleRects;
}

bool KvScaleBar::hitHandle(const QPointF&) const
{
    return false;
}

bool KvScaleBar::hitTest(const QPointF& p)
{
    return !m_points.isEmpty() && KvShape::hitTest(p);
}

KvHitArea KvScaleBar::hitRegion(int t) const
{
    if (m_points.isEmpty() || m_decorPoints.size() != 4)
        return KvHitArea();
    const QPointF c = m_points[0];
    const double h = m_barLength / 2;
    KvHitArea r = lineBand(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()), t);
    r += lineBand(m_decorPoints[0], m_decorPoints[1], t);
    r += lineBand(m_decorPoints[2], m_decorPoints[3], t);
    return r;
}

QString KvScaleBar::barText() const
{
    return labelLine(eLineLength, 0);
}

QRectF KvScaleBar::textBox() const
{
    QRectF r = labelLineRect(barText(), 0);
    // Moving only the top makes the box 5 pixels taller while its bottom stays in place.
    r.setTop(r.top() - 5);
    return r;
}

QRectF KvScaleBar::drawnLabelBox() const
{
    return (m_points.isEmpty() || m_decorPoints.size() != 4) ? QRectF() : textBox();
}

void KvScaleBar::paint(QPainter* painter)
{
    if (!painter || m_points.isEmpty() || m_decorPoints.size() != 4)
        return;
    const QPointF o = paintOffset();
    const QPointF c = m_points[0];
    const double h = m_barLength / 2;
    painter->drawLine(QPointF(c.x() - h, c.y()) + o, QPointF(c.x() + h, c.y()) + o);
    painter->drawLine(m_decorPoints[0] + o, m_decorPoints[1] + o);
    painter->drawLine(m_decorPoints[2] + o, m_decorPoints[3] + o);

    // Set after the three lines, which keep the caller's pen; only the text is red.
    painter->setPen(QPen(QColor(Qt::red)));
    drawLabelText(painter, textBox(), barText());
}
