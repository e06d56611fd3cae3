#include "measure/kvpaintmemo.h"

#include <cstring>

namespace {
bool g_enabled = true;

// Bit for bit: 0 and -0 print differently ("-0.00"), and a value that
// differs in its last bit may round to another last decimal.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

bool sameBits(const QPointF& a, const QPointF& b)
{
    return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y());
}
} // namespace

bool KvPaintMemo::enabled() { return g_enabled; }
void KvPaintMemo::setEnabled(bool on) { g_enabled = on; }

bool KvPaintMemo::samePoints(const QList<QPointF>& a, const QList<QPointF>& b)
{
    if (a.size() != b.size())
        return false;
    // A list that was not written to since it was kept still shares its
    // data with the kept copy.
    if (a.isEmpty() || a.constBegin() == b.constBegin())
        return true;
    for (int i = 0; i < a.size(); ++i) {
        if (!sameBits(a[i], b[i]))
            return false;
    }
    return true;
}

bool KvPaintMemo::sameState(const State& a, const State& b)
{
    return a.shownItems == b.shownItems && a.supportedItems == b.supportedItems && a.penWidth == b.penWidth
        && a.unit == b.unit && a.fontPixels == b.fontPixels && sameBits(a.scale, b.scale)
        && sameBits(a.unitFactor, b.unitFactor) && sameBits(a.fontPoints, b.fontPoints)
        && sameBits(a.extra, b.extra) && sameBits(a.labelOffset, b.labelOffset)
        && samePoints(a.points, b.points) && samePoints(a.derived, b.derived)
        && samePoints(a.decor, b.decor);
}

void KvPaintMemo::follow(const State& state)
{
    if (!g_enabled) {
        if (m_hasState)
            clear();
        return;
    }
    if (m_hasState && sameState(state, m_state))
        return;
    clear();
    m_state = state;
    m_hasState = true;
}

void KvPaintMemo::clear()
{
    m_hasState = false;
    m_state = State();
    m_texts.clear();
    m_widths.clear();
    m_lineHeight = -1;
    m_hasBounds = false;
    m_bounds = QRectF();
}

bool KvPaintMemo::findText(int item, int index, QString* text) const
{
    for (const Text& t : m_texts) {
        if (t.item == item && t.index == index) {
            *text = t.text;
            return true;
        }
    }
    return false;
}

void KvPaintMemo::keepText(int item, int index, const QString& text)
{
    if (g_enabled && m_hasState && m_texts.size() < 16)
        m_texts.append(Text{item, index, text});
}

bool KvPaintMemo::findWidth(const QString& text, double* width) const
{
    for (const Width& w : m_widths) {
        if (w.text == text) {
            *width = w.width;
            return true;
        }
    }
    return false;
}

void KvPaintMemo::keepWidth(const QString& text, double width)
{
    // A shape writes a few label lines: a text the memo has not seen among
    // the first few is measured each time instead of growing the list.
    if (g_enabled && m_hasState && m_widths.size() < 16)
        m_widths.append(Width{text, width});
}

bool KvPaintMemo::findLineHeight(double* height) const
{
    if (m_lineHeight < 0)
        return false;
    *height = m_lineHeight;
    return true;
}

void KvPaintMemo::keepLineHeight(double height)
{
    if (g_enabled && m_hasState)
        m_lineHeight = height;
}

bool KvPaintMemo::findBounds(QRectF* bounds) const
{
    if (!m_hasBounds)
        return false;
    *bounds = m_bounds;
    return true;
}

void KvPaintMemo::keepBounds(const QRectF& bounds)
{
    if (!g_enabled || !m_hasState)
        return;
    m_bounds = bounds;
    m_hasBounds = true;
}
