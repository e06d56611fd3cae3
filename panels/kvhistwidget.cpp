/*
 * Draws the 256-bin histogram of the selected channel and lets the user drag its low and high
 * level handles. setHistogram scales the bins to 0..1, setChannel selects the curves and the level
 * pair, and setLevels loads the pairs from outside. A press near a handle sets a drag flag, each
 * move then writes the level and emits levelChanged, and a release clears the flags. Hit tests,
 * dragging and painting all take their pair from editedPair(), so they agree on which handles are
 * live.
 */
#include "panels/kvhistwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {
// The alpha of 100 keeps overlapping curves visible through one another when the three colours are
// drawn together.
const QColor kCurveColour[4] = { QColor(255, 0, 0, 100), QColor(0, 255, 0, 100), QColor(0, 0, 255, 100),
                                 QColor(192, 192, 192, 100) };

// Largest value of the bins, floored at the smallest normal float.
float scaleOf(const float* first, const float* last)
{
    float m = 0.0f;
    for (const float* p = first; p != last; ++p)
        m = std::max(m, *p);
    // All-zero data would otherwise give a scale of 0; with this floor an empty histogram divides
    // to 0 and draws as a flat line.
    return m < FLT_MIN ? FLT_MIN : m;
}
} // namespace

KvHistWidget::KvHistWidget(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    // Without tracking, moves would arrive only with a button held and the cursor could not change
    // over a handle.
    setMouseTracking(true);
}

// Channel numbers are not pair indices: Rgb (3) uses pair 2 and Grey (4) uses pair 3. Any other
// unlisted value also falls to pair 3.
int KvHistWidget::editedPair() const
{
    switch (m_channel) {
    case Red: return 0;
    case Green: return 1;
    case Blue:
    case Rgb: return 2;
    default: return 3;
    }
}

// The data must hold 4 * kBins floats. Colour peaks of 50, 200 and 100 become 0.25, 1 and 0.5, so
// the colours stay comparable with each other.
void KvHistWidget::setHistogram(const float* data)
{
    std::memcpy(m_bins, data, sizeof m_bins);
    // Taken before the loop, because the loop overwrites the bins it is computed from.
    const float colour = scaleOf(m_bins, m_bins + 3 * kBins);
    for (int i = 0; i < 3 * kBins; ++i)
        m_bins[i] = float(double(m_bins[i]) / double(colour));
    float* grey = m_bins + 3 * kBins;
    const float g = scaleOf(grey, grey + kBins);
    for (int i = 0; i < kBins; ++i)
        grey[i] = float(double(grey[i]) / double(g));
    update();
}

void KvHistWidget::setChannel(uint8_t channel)
{
    m_channel = channel;
    if (channel == Rgb) {
        // The merged pair spans all three: lows 10, 20, 5 and highs 200, 180, 250 become 5 and
        // 250. The grey pair is left alone.
        const ushort low = std::min({ m_low[0], m_low[1], m_low[2] }) & 0xff;
        const ushort high = std::max({ m_high[0], m_high[1], m_high[2] }) & 0xff;
        for (int p = 0; p < 3; ++p) {
            m_low[p] = low;
            m_high[p] = high;
        }
        emitLevels();
    }
    update();
}

void KvHistWidget::setLevels(const ushort* low, const ushort* high)
{
    std::copy(low, low + 4, m_low);
    std::copy(high, high + 4, m_high);
    update();
}

void KvHistWidget::emitLevels()
{
    // The signal carries non-const pointers, so receivers get copies and cannot write into the
    // members. The copies end with this call, so a receiver must read them during the emit.
    ushort low[4];
    ushort high[4];
    std::copy(m_low, m_low + 4, low);
    std::copy(m_high, m_high + 4, high);
    emit levelChanged(low, high);
}

bool KvHistWidget::lowHit(int x) const
{
    // At width 510 a level of 100 sits at pixel 200, so x from 198 to 202 hits.
    return std::fabs(width() * m_low[editedPair()] / 255.0 - x) < 3.0;
}

bool KvHistWidget::highHit(int x) const
{
    return std::fabs(width() * m_high[editedPair()] / 255.0 - x) < 3.0;
}

void KvHistWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = qRound(event->localPos().x());
    // The low handle wins when both are within reach; dragging it past the high one hands the drag
    // over in mouseMoveEvent.
    if (lowHit(x)) {
        m_dragLow = true;
        m_dragHigh = false;
    } else if (highHit(x)) {
        m_dragHigh = true;
        m_dragLow = false;
    }
}

void KvHistWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragLow = false;
        m_dragHigh = false;
    }
}

void KvHistWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int w = width();
    const int x = qRound(event->localPos().x());
    // Outside the widget the level keeps its last value. The check also bounds x * 255 / w to
    // 0..255 and prevents a division by zero.
    if (x < 0 || x > w || w <= 0)
        return;
    setCursor((lowHit(x) || highHit(x)) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    const int p = editedPair();
    for (int handle = 0; handle < 2; ++handle) {
        const bool dragging = handle == 0 ? m_dragLow : m_dragHigh;
        if (!dragging)
            continue;
        (handle == 0 ? m_low[p] : m_high[p]) = ushort(x * 255 / w);
        // Keeps low <= high when the handles cross. With high at 120, dragging low to 150 gives
        // low 120 and high 150, and the drag flag moves along so the pointer keeps hold of the
        // same line.
        if (m_low[p] > m_high[p]) {
            std::swap(m_low[p], m_high[p]);
            std::swap(m_dragLow, m_dragHigh);
        }
        // editedPair() is the blue pair here, so its values are copied to red and green to keep
        // the three equal.
        if (m_channel == Rgb) {
            for (int q = 0; q < 3; ++q) {
                m_low[q] = m_low[p];
                m_high[q] = m_high[p];
            }
        }
        update();
        emitLevels();
    }
    QWidget::mouseMoveEvent(event);
}

void KvHistWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    const int f = painter.fontMetrics().height();
    // The bottom strip, one text line high, is kept for the tick numbers; curves end at this line.
    const int axis = h - f;
    painter.fillRect(rect(), Qt::white);
    painter.drawLine(0, axis, w, axis);

    static const int ticks[] = { 0, 50, 100, 150, 200, 255 };
    for (int value : ticks) {
        const double exact = value * double(w) / 255.0;
        const int x = value * w / 255;
        painter.drawLine(x, axis, x, h - (2 * f) / 3);
        const QString text = QString::number(value);
        const int tw = painter.fontMetrics().horizontalAdvance(text);
        // Numbers are centred on their tick, except 0 and 255, which would be cut off at the
        // widget's edges.
        double left = exact - tw / 2.0;
        if (value == 0)
            left = 0;
        else if (value == 255)
            left = w - tw;
        painter.drawText(QRectF(left, axis, tw, f), Qt::AlignLeft | Qt::AlignTop, text);
    }

    auto drawCurve = [&](int c) {
        QPolygonF poly;
        poly.reserve(kBins + 2);
        for (int i = 0; i < kBins; ++i)
            poly << QPointF(i * w / 255.0, (1.0 - bin(c, i)) * axis);
        // The two bottom corners close the outline along the axis, hence the kBins + 2 points
        // reserved.
        poly << QPointF(w, axis) << QPointF(0, axis);
        painter.setPen(kCurveColour[c]);
        painter.setBrush(kCurveColour[c]);
        painter.drawPolygon(poly, Qt::OddEvenFill);
    };
    if (m_channel <= Blue) {
        drawCurve(m_channel);
    } else if (m_channel == Rgb) {
        for (int c = 0; c < 3; ++c)
            drawCurve(c);
    } else {
        drawCurve(3);
    }

    const int p = editedPair();
    painter.setBrush(Qt::NoBrush);
    const double xl = w * m_low[p] / 255.0;
    painter.setPen(QPen(QColor(255, 0, 255), 2));
    painter.drawLine(QPointF(xl, 0), QPointF(xl, h - f / 2.0));
    const QString lowText = QString::number(m_low[p]);
    const int lw = painter.fontMetrics().horizontalAdvance(lowText);
    // The low number stands right of its line and the high one left, so at 0 and 255 both stay
    // inside the widget.
    painter.drawText(QRectF(xl + 2, (h - f) / 2.0, lw, f), Qt::AlignLeft, lowText);
    const double xh = w * m_high[p] / 255.0;
    painter.setPen(QPen(QColor(0, 255, 255), 2));
    painter.drawLine(QPointF(xh, 0), QPointF(xh, h - f / 2.0));
    const QString highText = QString::number(m_high[p]);
    const int hw = painter.fontMetrics().horizontalAdvance(highText);
    painter.drawText(QRectF(xh - 2 - hw, (h - f) / 2.0, hw, f), Qt::AlignRight, highText);
}
