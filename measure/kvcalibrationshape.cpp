/*
 * Keeps a two-point calibration line with a bar across each end and a label giving its length in
 * pixels. setPoint() recomputes the bar ends in m_decorPoints, on which both hitRegion() and
 * paint() rely. With any other number of points there is no line to measure or draw.
 */
#include "measure/kvcalibrationshape.h"

#include <QPainter>
#include <cmath>

namespace {
// This is half a bar: each reaches 30 to either side of its end point, 60 in all.
const double kTick = 30;
}

KvCalibrationShape::KvCalibrationShape()
    : KvShape(eShapeCalibration)
{
}

void KvCalibrationShape::setPoint(int index, const QPointF& p)
{
    // An index equal to the point count passes, so point 0 and then point 1 can be set on an empty
    // shape.
    if (index < 0 || index > m_points.size())
        return;
    KvShape::setPoint(index, p);
    if (m_points.size() == 2)
        updateDecorPoints();
    m_dirty = true;
}

void KvCalibrationShape::updateDecorPoints()
{
    if (m_points.size() != 2)
        return;
    const double x0 = m_points[0].x(), y0 = m_points[0].y();
    const double x1 = m_points[1].x(), y1 = m_points[1].y();
    // A vertical line has no finite slope, so its bars are laid out horizontally without the
    // division.
    if (std::abs(x0 - x1) < 1e-6) {
        m_decorPoints = {QPointF(x0 - kTick, y0), QPointF(x0 + kTick, y0),
                         QPointF(x1 - kTick, y1), QPointF(x1 + kTick, y1)};
        return;
    }
    // atan() ignores which way the line runs, which does not matter because the bars are symmetric
    // about their ends.
    const double t = std::atan((y0 - y1) / (x0 - x1));
    const double a = kTick * std::sin(t);
    const double b = kTick * std::cos(t);
    // For a line from (0, 0) to (100, 0), t is 0, a is 0 and b is 30, so the first bar runs from
    // (0, 30) to (0, -30).
    m_decorPoints = {QPointF(x0 - a, y0 + b), QPointF(x0 + a, y0 - b),
                     QPointF(x1 - a, y1 + b), QPointF(x1 + a, y1 - b)};
}

QPointF KvCalibrationShape::labelAnchor() const
{
    return m_points.size() == 2 ? (m_points[0] + m_points[1]) / 2 : QPointF(0, 0);
}

double KvCalibrationShape::length() const
{
    // The -1 tells a missing line from one of zero length.
    if (m_points.size() != 2)
        return -1;
    return std::hypot(m_points[1].x() - m_points[0].x(), m_points[1].y() - m_points[0].y());
}

bool KvCalibrationShape::hitTest(const QPointF& p)
{
    return m_points.size() > 1 && KvShape::hitTest(p);
}

KvHitArea KvCalibrationShape::hitRegion(int t) const
{
    if (m_points.size() != 2)
        return KvHitArea();
    KvHitArea r = lineBand(m_points[0], m_points[1], t);
    if (m_decorPoints.size() == 4) {
        r += lineBand(m_decorPoints[0], m_decorPoints[1], t);
        r += lineBand(m_decorPoints[2], m_decorPoints[3], t);
    }
    return r;
}

QString KvCalibrationShape::lengthText() const
{
    return QString::number(length(), 'f', 2) + QStringLiteral(" px");
}

void KvCalibrationShape::paint(QPainter* painter)
{
    if (!painter || m_points.size() != 2)
        return;
    const QPointF o = paintOffset();
    painter->drawLine(m_points[0] + o, m_points[1] + o);
    if (m_decorPoints.size() == 4) {
        // Copying the current pen keeps its colour and width for the bars.
        QPen dashed = painter->pen();
        dashed.setStyle(Qt::DashLine);
        painter->setPen(dashed);
        painter->drawLine(m_decorPoints[0] + o, m_decorPoints[1] + o);
        painter->drawLine(m_decorPoints[2] + o, m_decorPoints[3] + o);
    }
    painter->setPen(QPen(QColor(Qt::red)));
    const QString t = lengthText();
    drawLabelText(painter, labelLineRect(t, 0), t);
}

QRectF KvCalibrationShape::drawnLabelBox() const
{
    // This is the rectangle paint() uses for the label, so box and drawing agree.
    return m_points.size() == 2 ? labelLineRect(lengthText(), 0) : QRectF();
}
