/*
 * Labels, hit-tests, measures and paints a segment stored as two points, with neutral results such
 * as an empty rectangle or the length -1 until both are there.
 */
#include "measure/kvlineshape.h"

#include <QPainter>
#include <cmath>

KvLineShape::KvLineShape(int type)
    : KvShape(type)
{
    m_supportedItems = eLabelLength;
    m_shownItems = eLabelLength;
}

QRectF KvLineShape::labelRect() const
{
    if (!complete() || !(m_shownItems & eLabelLength))
        return QRectF();
    return labelLineRect(labelLine(eLineLength, 0), 0);
}

QPointF KvLineShape::labelAnchor() const
{
    return complete() ? (m_points[0] + m_points[1]) / 2 : QPointF(0, 0);
}

KvHitArea KvLineShape::hitRegion(int tolerance) const
{
    return complete() ? lineBand(m_points[0], m_points[1], tolerance) : KvHitArea();
}

double KvLineShape::length() const
{
    // Negative, so an unfinished line can't be mistaken for one whose two points coincide and
    // whose length is 0.
    if (!complete())
        return -1;
    return std::hypot(m_points[1].x() - m_points[0].x(), m_points[1].y() - m_points[0].y());
}

QPointF KvLineShape::startPoint() const { return point(0); }
QPointF KvLineShape::endPoint() const { return point(1); }

void KvLineShape::paint(QPainter* painter)
{
    if (!complete())
        return;
    // The offset moves both ends alike and only in the drawing; m_points, and with it the length,
    // stays as it is.
    const QPointF o = paintOffset();
    painter->drawLine(m_points[0] + o, m_points[1] + o);
    paintLengthLabel(painter);
}

void KvLineShape::paintLengthLabel(QPainter* painter)
{
    if (m_shownItems & eLabelLength)
        paintLabelLines(painter, {qMakePair(int(eLineLength), 0)});
}
