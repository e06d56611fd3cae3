/*
 * Supplies what the measuring shapes share: control points, a cached hit region, handles, moving
 * within the image and the layout of label lines. Subclasses override the measures and the
 * geometry hooks, and the base calls these when it formats a label or rebuilds a region. After
 * points change, decoration and derived points must be recomputed and the hit region marked dirty.
 * Label text passes from labelValue() through composeLabelLine() into a memo, and labelLineRect()
 * stacks the lines upwards from the anchor. Image bounds and paint offset are common to all
 * shapes.
 */
#include "measure/kvshape.h"

#include <QGuiApplication>
#include <cmath>

#include <QFontMetricsF>

#include "base/unithelpers.h"
#include "base/valuetext.h"
#include "measure/kvmeasurehost.h"

namespace {
// One image size and one offset serve all shapes, so they must suit the current image before
// shapes are moved, mirrored or painted.
QSizeF g_imageBounds(0, 0);
QPointF g_paintOffset(0, 0);
// Not an owner; the destructor resets it when that shape dies.
KvShape* g_lastCreated = nullptr;

QFont makeLabelFont()
{
    // Without a GUI application there is no application font to ask for, so a default font is
    // used. The pixel size keeps the label height independent of screen resolution.
    QFont font = qGuiApp ? QGuiApplication::font() : QFont();
    font.setPixelSize(20);
    return font;
}
} // namespace

KvShape::KvShape(int type)
    : m_type(type)
    , m_labelFont(makeLabelFont())
{
    const DefaultProperty pen = KvMeasureHost::defaultPen(type);
    m_penColor = pen.color;
    m_penWidth = pen.width;
    m_penStyle = pen.style;
    g_lastCreated = this;
}

// The hit region is copied together with its dirty flag, so a region that was out of date is still
// rebuilt in the copy. The points saved for editing are not taken over, and the copy becomes the
// last created shape.
KvShape::KvShape(const KvShape& other)
    : m_type(other.m_type)
    , m_labelFont(makeLabelFont())
    , m_labelOffset(other.m_labelOffset)
    , m_hitRegion(other.m_hitRegion)
    , m_name(other.m_name)
    , m_penStyle(other.m_penStyle)
    , m_dirty(other.m_dirty)
    , m_visible(other.m_visible)
    , m_locked(other.m_locked)
    , m_selected(other.m_selected)
    , m_penWidth(other.m_penWidth)
    , m_points(other.m_points)
    , m_derivedPoints(other.m_derivedPoints)
    , m_decorPoints(other.m_decorPoints)
    , m_handleRects(other.m_handleRects)
    , m_supportedItems(other.m_supportedItems)
    , m_shownItems(other.m_shownItems)
    , m_penColor(other.m_penColor)
{
    g_lastCreated = this;
}

KvShape::~KvShape()
{
    // Prevents lastCreated() from returning a dead shape; an earlier shape is not put back in its
    // place.
    if (g_lastCreated == this)
        g_lastCreated = nullptr;
}

QSizeF KvShape::imageBounds() { return g_imageBounds; }
void KvShape::setImageBounds(const QSizeF& bounds) { g_imageBounds = bounds; }
QPointF KvShape::paintOffset() { return g_paintOffset; }
void KvShape::setPaintOffset(const QPointF& offset) { g_paintOffset = offset; }
KvShape* KvShape::lastCreated() { return g_lastCreated; }

bool KvShape::hitTest(const QPointF& p)
{
    if (!m_visible || m_locked)
        return false;
    // The region is built only when a test needs it, with a tolerance of 5 image pixels. Code that
    // changes the geometry must set m_dirty, or the old region goes on answering.
    if (m_dirty) {
        m_hitRegion = hitRegion(5);
        m_dirty = false;
    }
    // Rounds to the nearest whole pixel with halves going up, also below zero: 10.5 becomes 11 and
    // -2.5 becomes -2.
    return m_hitRegion.contains(QPointF(std::floor(p.x() + 0.5), std::floor(p.y() + 0.5)));
}

bool KvShape::hitHandle(const QPointF& p) const
{
    if (!m_visible || m_locked)
        return false;
    // Tests the squares from the last handleRects() call, so that must have run since the points
    // or the scale changed.
    for (const QRectF& r : m_handleRects) {
        if (r.contains(p))
            return true;
    }
    return false;
}

void KvShape::moveBy(const QPointF& d)
{
    // Taken once before any point moves, so all points receive the same corrected delta. A shape
    // from x = 10 to 30 in an image 100 wide moves by -10 when asked for -15, and by 70 when asked
    // for 80.
    const QRectF b = boundingRect();
    const double w = g_imageBounds.width();
    const double h = g_imageBounds.height();
    // Both limits test the asked delta; the right (bottom) one wins, so a
    // shape larger than the image sticks to that edge.
    double dx = d.x();
    double dy = d.y();
    if (b.x() + d.x() < 0)
        dx = -b.x();
    if (b.x() + b.width() + d.x() > w)
        dx = w - (b.x() + b.width());
    if (b.y() + d.y() < 0)
        dy = -b.y();
    if (b.y() + b.height() + d.y() > h)
        dy = h - (b.y() + b.height());
    for (QPointF& pt : m_points)
        pt += QPointF(dx, dy);
    updateDecorPoints();
    updateDerivedPoints();
    // Comes last because the label's place follows from the points just moved.
    clampLabel();
}

void KvShape::setPoint(int index, const QPointF& p)
{
    if (index < 0 || index > m_points.size())
        return;
    // An index equal to the count appends; larger ones were refused above, so the list cannot get
    // gaps.
    if (index == m_points.size())
        m_points.append(p);
    else
        m_points[index] = p;
}

QRectF KvShape::boundingRect() const
{
    if (m_points.isEmpty())
        return QRectF(0, 0, 0, 0);
    // Starting from the first point rather than from 0 keeps the origin out of the box; taking
    // minima and maxima makes the size non-negative in any drawing order.
    double x0 = m_points[0].x(), x1 = x0, y0 = m_points[0].y(), y1 = y0;
    for (const QPointF& pt : m_points) {
        x0 = std::min(x0, pt.x());
        x1 = std::max(x1, pt.x());
        y0 = std::min(y0, pt.y());
        y1 = std::max(y1, pt.y());
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

QList<QRectF> KvShape::handleRects()
{
    m_handleRects.clear();
    // One square for each point in the same order, so here handleIndexAt() yields the point's
    // index.
    for (const QPointF& pt : m_points)
        m_handleRects.append(handleSquare(pt));
    return m_handleRects;
}

QRectF KvShape::labelRect() const { return QRectF(); }
QPointF KvShape::labelAnchor() const { return QPointF(0, 0); }

QPointF KvShape::derivedPoint(int index) const
{
    return (index >= 0 && index < m_derivedPoints.size()) ? m_derivedPoints[index] : QPointF(0, 0);
}

// kNoValue marks a measure that does not apply to the shape; labelValue() turns it into "--".
double KvShape::length() const { return kNoValue; }
double KvShape::height() const { return kNoValue; }
QPointF KvShape::startPoint() const { return QPointF(0, 0); }
QPointF KvShape::endPoint() const { return QPointF(0, 0); }
QPointF KvShape::center() const { return boundingRect().center(); }
QString KvShape::text() const { return QString(); }
void KvShape::setText(const QString&) {}
void KvShape::updateDecorPoints() {}
void KvShape::updateDerivedPoints() {}
double KvShape::angle() const { return kNoValue; }
double KvShape::majorAxis() const { return kNoValue; }
double KvShape::minorAxis() const { return kNoValue; }
double KvShape::diameter() const { return kNoValue; }
double KvShape::diameter2() const { return kNoValue; }
double KvShape::perimeter() const { return kNoValue; }
double KvShape::area() const { return kNoValue; }
double KvShape::secondDistance() const { return kNoValue; }
double KvShape::distance() const { return kNoValue; }
QPointF KvShape::position() const { return QPointF(0, 0); }

QPointF KvShape::point(int index) const
{
    return (index >= 0 && index < m_points.size()) ? m_points[index] : QPointF(0, 0);
}

QPointF KvShape::decorPoint(int index) const
{
    return (index >= 0 && index < m_decorPoints.size()) ? m_decorPoints[index] : QPointF(0, 0);
}

void KvShape::saveEditPoints() { m_savedPoints = m_points; }

void KvShape::removeLastPoint()
{
    if (!m_points.isEmpty())
        m_points.removeLast();
}

void KvShape::setControlPoints(const QList<QPointF>& points)
{
    m_points = points;
    // Both are computed from the control points, so they are refreshed only after the new list is
    // in place.
    updateDecorPoints();
    updateDerivedPoints();
    m_dirty = true;
}

int KvShape::handleIndexAt(const QPointF& p) const
{
    // Where squares overlap, the lowest index wins.
    for (int i = 0; i < m_handleRects.size(); ++i) {
        if (m_handleRects[i].contains(p))
            return i;
    }
    return -1;
}

QRectF KvShape::handleSquare(const QPointF& c)
{
    const double scale = KvMeasureHost::scale();
    // Dividing by the scale keeps the square near 8 screen pixels: at scale 2 it is 4 image pixels
    // wide. The half size is an integer, so the square stays centred: scale 3 gives s = 2, h = 1
    // and a width of 2.
    const int s = scale > 0 ? int(8.0 / scale) : 8;
    const int h = s / 2;
    return QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h);
}

bool KvShape::labelHit(const QPointF& p) const
{
    if (!m_visible || m_locked)
        return false;
    // Shapes without a label return an empty rectangle and can't be hit here.
    const QRectF r = labelRect();
    if (r.isEmpty())
        return false;
    // Whole pixels, truncated as doubles: a label far off the image (a
    // circle through three almost collinear points) lies past any int.
    const double px = std::trunc(p.x()), py = std::trunc(p.y());
    const double left = std::trunc(r.left()), right = std::trunc(r.right());
    const double top = std::trunc(r.top()), bottom = std::trunc(r.bottom());
    if (px == left || px == right || py == top || py == bottom)
        return false;
    // The borders do not count: a label from x = 10.6 to 50.2 is truncated to 10 and 50, so pixels
    // 11 to 49 hit.
    return px > left && px < right && py > top && py < bottom;
}

void KvShape::clampLabel()
{
    const QRectF r = labelRect();
    // A rectangle without any size means there is no label, and the offset must stay as it is.
    if (r.width() == 0 && r.height() == 0)
        return;
    const double w = g_imageBounds.width();
    const double h = g_imageBounds.height();
    double ox = 0, oy = 0;
    if (r.x() < 0)
        ox = -r.x();
    // Tested after the left edge, so the right edge wins for a label wider than the image. A label
    // at x = 180 and 50 wide in a 200 wide image gets -30.
    if (r.x() + r.width() > w)
        ox = w - (r.x() + r.width());
    if (r.y() < 0)
        oy = -r.y();
    if (r.y() + r.height() > h)
        oy = h - (r.y() + r.height());
    // Added to the existing offset, because labelRect() already includes it; the correction
    // therefore persists in later layouts.
    m_labelOffset += QPointF(ox, oy);
}

KvHitArea KvShape::lineBand(const QPointF& p0, const QPointF& p1, int t)
{
    return KvHitArea::band(p0, p1, t);
}

KvHitArea KvShape::ellipseRing(const QRectF& box, int t)
{
    // Normalized first, since growing a box of negative width would move its edges the wrong way.
    const QRectF b = box.normalized();
    return KvHitArea::ring(b.adjusted(-t, -t, t, t), b.adjusted(t, t, -t, -t));
}

QList<QRectF> KvShape::boxHandleRects()
{
    // Cleared before the size check, so an unfinished box is left without old handles.
    m_handleRects.clear();
    if (m_points.size() < 2)
        return m_handleRects;
    const double x0 = m_points[0].x(), y0 = m_points[0].y();
    const double x1 = m_points[1].x(), y1 = m_points[1].y();
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    // The order fixes the handle indexes: 0 is the first drawn corner and 7 the second, wherever
    // they lie on screen. The box centre has no handle.
    const QPointF centres[8] = {{x0, y0}, {x0, ym}, {x0, y1}, {xm, y0},
                                {xm, y1}, {x1, y0}, {x1, ym}, {x1, y1}};
    for (const QPointF& c : centres)
        m_handleRects.append(handleSquare(c));
    return m_handleRects;
}

QPointF KvShape::boxTopMiddle() const
{
    const QPointF a = point(0), b = point(1);
    // The smaller y is the upper edge, as y grows downwards; this holds for either drawing order.
    return QPointF((a.x() + b.x()) / 2, std::min(a.y(), b.y()));
}

bool KvShape::isValue(double answer)
{
    // A figure that gives no number at all (a NaN) has no value either.
    return answer != kNoValue && answer == answer;
}

QString KvShape::labelValue(int item, int index) const
{
    // Lengths are multiplied by the factor and areas by its square: with 0.5, an area of 800
    // square pixels becomes 200.
    const double f = KvMeasureHost::unitFactor();
    // "--" only for a measure the shape says does not apply (a degenerate
    // figure); any other answer shows in the unit, whatever its sign.
    auto fix = [](double answer, double scale) {
        return isValue(answer) ? measuredValueText(answer * scale) : QStringLiteral("--");
    };
    switch (item) {
    case eLinePerimeter: return fix(perimeter(), f);
    case eLineArea: return fix(area(), f * f);
    case eLineMajorAxis: return fix(majorAxis(), f);
    case eLineMinorAxis: return fix(minorAxis(), f);
    case eLineLength: {
        const double answer = index == 2 ? secondDistance() : length();
        const double v = answer * f;
        // A scale bar shows a whole number without decimals. The tolerance absorbs rounding in the
        // product, so 99.9999999999 is printed as 100.
        if (m_type == eShapeScaleBar && isValue(answer) && std::abs(v - std::round(v)) < 1e-9)
            return QString::number(qint64(std::llround(v)));
        return fix(answer, f);
    }
    case eLinePosition: {
        const QPointF p = position();
        return QStringLiteral("(") + measuredValueText(p.x() * f) + QStringLiteral(",") + measuredValueText(p.y() * f)
            + QStringLiteral(")");
    }
    case eLineAngle: {
        const double a = angle();
        // An angle does not depend on the unit, so its scale is 1; the degree sign is left off
        // after "--".
        return isValue(a) ? fix(a, 1) + QChar(0x00B0) : fix(a, 1);
    }
    case eLineDistance: return fix(distance(), f);
    case eLineDiameter: return fix(index == 2 ? diameter2() : diameter(), f);
    case eLineWidth: return fix(height(), f);
    default: return QString();
    }
}

QString KvShape::labelLine(int item, int index) const
{
    KvPaintMemo& kept = memo();
    QString line;
    // Layout and painting ask for the same lines, so the text is composed only when the memo does
    // not hold it.
    if (kept.findText(item, index, &line))
        return line;
    line = composeLabelLine(item, index);
    kept.keepText(item, index, line);
    return line;
}

QString KvShape::composeLabelLine(int item, int index) const
{
    // Indexed by the item's value, so the order must follow the line item enumeration; an empty
    // string means no prefix. Letter "D" with index 2 gives " D2 = ".
    static const char* const letters[10] = {"P", "A", "a", "b", "L", "", "", "D", "d", "W"};
    QString prefix;
    if (m_type != eShapeScaleBar && m_type != eShapeCalibration && item >= 0 && item < 10 && *letters[item]) {
        prefix = QString::fromLatin1(letters[item]);
        if (index > 0)
            prefix += QString::number(index);
    }
    // The outer blanks act as side margins, because the label box is as wide as this text.
    QString line = QStringLiteral(" ") + prefix;
    if (!prefix.isEmpty())
        line += QStringLiteral(" = ");
    line += labelValue(item, index);
    // An angle already carries its degree sign and takes no length unit; an area gets the squared
    // sign after the unit.
    if (item != eLineAngle) {
        line += QStringLiteral(" ") + unitSuffix(eLengthUnit(KvMeasureHost::unit()));
        if (item == eLineArea)
            line += QChar(0x00B2);
    }
    return line + QStringLiteral(" ");
}

QRectF KvShape::labelLineRect(const QString& text, int line) const
{
    KvPaintMemo& kept = memo();
    double w = 0, lh = 0;
    const bool knownWidth = kept.findWidth(text, &w);
    const bool knownHeight = kept.findLineHeight(&lh);
    // Font metrics are built only when the memo lacks the width or the line height.
    if (!knownWidth || !knownHeight) {
        const QFontMetricsF fm(m_labelFont);
        if (!knownWidth) {
            w = fm.horizontalAdvance(text);
            kept.keepWidth(text, w);
        }
        if (!knownHeight) {
            lh = 1.2 * fm.height();
            kept.keepLineHeight(lh);
        }
    }
    const QPointF a = labelAnchor();
    return QRectF(a.x() - w / 2 + m_labelOffset.x(), a.y() - (line + 1) * lh + m_labelOffset.y(), w, lh);
}

QList<QPair<int, int>> KvShape::twoCircleLabelLines(int shown)
{
    QList<QPair<int, int>> lines;
    if (shown & eLabelDistance)
        lines << qMakePair(int(eLineDistance), 0);
    // Lines stack upwards, so index 2 is listed first to appear below index 1.
    if (shown & eLabelDiameter)
        lines << qMakePair(int(eLineDiameter), 2) << qMakePair(int(eLineDiameter), 1);
    return lines;
}

QRectF KvShape::labelLinesRect(const QList<QPair<int, int>>& lines) const
{
    // Starts as a null rectangle, which united() ignores; an empty list returns it, and
    // clampLabel() and labelHit() take that as no label.
    QRectF box;
    for (int i = 0; i < lines.size(); ++i)
        box = box.united(labelLineRect(labelLine(lines[i].first, lines[i].second), i));
    return box;
}

// A camera flip moves pixel x to W - 1 - x (and y to H - 1 - y); the shape
// follows, so it stays on the same image feature.
void KvShape::mirrorHorizontal()
{
    const double w = std::trunc(g_imageBounds.width());
    for (QPointF& pt : m_points)
        pt.setX(w - 1 - pt.x());
    // Recomputed from the mirrored control points instead of being mirrored themselves, so they
    // keep the order their shape expects.
    updateDecorPoints();
    updateDerivedPoints();
    m_dirty = true;
}

void KvShape::mirrorVertical()
{
    // With a height of 480, y = 0 becomes 479, and a second flip restores it.
    const double h = std::trunc(g_imageBounds.height());
    for (QPointF& pt : m_points)
        pt.setY(h - 1 - pt.y());
    updateDecorPoints();
    updateDerivedPoints();
    m_dirty = true;
}
