#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "measure/kvhitarea.h"
#include "measure/kvpaintmemo.h"
#include "measure/measuretypes.h"
#include "measure/shapeinfo.h"

class QPainter;

// Base of the measurement shapes. Shapes live in image pixel coordinates
// (doubles, origin at the top-left pixel, y downwards). A shape in a
// manager's list is owned by that manager; a shape taken out by an undo
// command is owned by that command.
class KvShape
{
public:
    explicit KvShape(int type);
    // Copies everything but the saved points; the label font is made anew.
    KvShape(const KvShape& other);
    KvShape& operator=(const KvShape&) = delete;

    virtual ~KvShape();
    virtual bool hitTest(const QPointF& p);
    virtual bool hitHandle(const QPointF& p) const;
    virtual void moveBy(const QPointF& delta);
    virtual void setPoint(int index, const QPointF& p);
    virtual QRectF boundingRect() const;
    virtual QList<QRectF> handleRects();
    virtual QRectF labelRect() const;
    virtual QPointF labelAnchor() const;
    virtual QPointF derivedPoint(int index) const;
    virtual KvHitArea hitRegion(int tolerance) const = 0;
    virtual double length() const;
    virtual double height() const;
    virtual QPointF startPoint() const;
    virtual QPointF endPoint() const;
    virtual QPointF center() const;
    virtual QString text() const;
    virtual void setText(const QString& text);
    virtual void updateDecorPoints();
    virtual void updateDerivedPoints();
    virtual double angle() const;
    virtual double majorAxis() const;
    virtual double minorAxis() const;
    virtual double diameter() const;
    virtual double diameter2() const;
    virtual double perimeter() const;
    virtual double area() const;
    virtual double secondDistance() const;
    virtual double distance() const;
    virtual void paint(QPainter* painter) = 0;
    virtual QPointF position() const;

    // What a measure (length, angle, area ...) answers when it does not
    // apply to the shape; isValue is false for that answer only (and for a
    // figure that gives no number at all), so any other answer is a value.
    static constexpr double kNoValue = -1;
    static bool isValue(double answer);

    // Process-wide values: the current image bounds (width, height) that
    // moves, labels and mirrors respect, and the paint offset added to every
    // coordinate a shape draws.
    static QSizeF imageBounds();
    static void setImageBounds(const QSizeF& bounds);
    static QPointF paintOffset();
    static void setPaintOffset(const QPointF& offset);
    // The shape most recently constructed (null after it was deleted).
    static KvShape* lastCreated();

    int type() const { return m_type; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    int penStyle() const { return m_penStyle; }
    void setPenStyle(int style) { m_penStyle = style; }
    int penWidth() const { return m_penWidth; }
    void setPenWidth(int width) { m_penWidth = width; }
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor& color) { m_penColor = color; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    bool isLocked() const { return m_locked; }
    void setLocked(bool on) { m_locked = on; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool on) { m_selected = on; }
    bool isDirty() const { return m_dirty; }
    void setDirty(bool on = true) { m_dirty = on; }
    QPointF labelOffset() const { return m_labelOffset; }
    void setLabelOffset(const QPointF& offset) { m_labelOffset = offset; }
    int supportedItems() const { return m_supportedItems; }
    void setSupportedItems(int mask) { m_supportedItems = mask; }
    int shownItems() const { return m_shownItems; }
    void setShownItems(int mask) { m_shownItems = mask; }
    QFont labelFont() const { return m_labelFont; }

    const QList<QPointF>& points() const { return m_points; }
    int pointCount() const { return m_points.size(); }
    const QList<QPointF>& derivedPoints() const { return m_derivedPoints; }
    const QList<QPointF>& decorPoints() const { return m_decorPoints; }
    const QList<QPointF>& savedPoints() const { return m_savedPoints; }

    QPointF point(int index) const;
    QPointF controlPoint(int index) const { return point(index); }
    QPointF decorPoint(int index) const;
    void saveEditPoints();
    void savePoints() { saveEditPoints(); }
    void removeLastPoint();
    // Replaces the control points by exactly this list (undo of edits).
    void setControlPoints(const QList<QPointF>& points);
    int handleIndexAt(const QPointF& p) const;
    static QRectF handleSquare(const QPointF& centre);
    bool labelHit(const QPointF& p) const;
    void clampLabel();
    void keepLabelInside() { clampLabel(); }
    static KvHitArea lineBand(const QPointF& a, const QPointF& b, int tolerance);
    // The elliptic ring around the ellipse inscribed in box: the ellipse of
    // the box grown by the tolerance without that of the box shrunk by it.
    static KvHitArea ellipseRing(const QRectF& box, int tolerance);
    QString labelLine(int item, int index) const;
    QString labelValue(int item, int index) const;
    QRectF labelLineRect(const QString& text, int line) const;
    QPen pen() const;
    void draw(QPainter* painter);
    // The box in image pixels that holds everything draw can put on the
    // screen at the current zoom: outline with its pen, label lines,
    // handles and label box. Worked out once while the shape stays the same.
    QRectF paintBounds() const;
    // The part of the image (image pixels, before the paint offset) that
    // painter can show, grown by a few device pixels for antialiasing and
    // one-pixel pens; null when it cannot be told, and then everything is
    // drawn.
    static QRectF shownArea(QPainter* painter);
    // draw when the paint bounds meet area (shownArea of the painter);
    // otherwise only what drawing leaves in the shape (the label font at
    // this zoom, the handle squares of a selected shape), so that hit tests
    // after a culled paint answer as after a full one. draw also leaves the
    // label font on the painter; a culled shape does not, and the caller
    // sets it when the last shape drawn was culled. False when nothing was
    // drawn.
    bool drawWithin(QPainter* painter, const QRectF& area);
    void mirrorHorizontal();
    void mirrorVertical();

protected:
    // Draws the label lines of the shown items (item, index) in order,
    // line 0 lowest, in red (without antialiasing unless asked).
    void paintLabelLines(QPainter* painter, const QList<QPair<int, int>>& lines, bool antialiased = false);
    // Writes text into box (image coordinates) aligned left and vertically
    // centred, unless the box lies outside what painter shows.
    static void drawLabelText(QPainter* painter, const QRectF& box, const QString& text);
    // The eight handles of a box given by points 0 and 1 (corners, edge
    // midpoints) in the order of eBoxHandle; none without both points.
    QList<QRectF> boxHandleRects();
    // The middle of the top edge of the box of points 0 and 1.
    QPointF boxTopMiddle() const;
    // The painter's current pen turned to dashes (guide lines).
    static void setDashed(QPainter* painter);
    // Draws the segment a-b shifted by the paint offset, cut to the part
    // that can be seen (the painter's clip, else the image and a margin), so
    // that a guide running far off the image costs no more than one across it.
    static void drawClippedLine(QPainter* painter, const QPointF& a, const QPointF& b);
    // False when nothing drawn inside box (image coordinates) can be seen.
    static bool mayShow(QPainter* painter, const QRectF& box);
    // False when the outline of the ellipse inscribed in box (image
    // coordinates), drawn with the painter's pen, cannot be seen: what the
    // painter shows lies wholly inside the ellipse or wholly outside it, as
    // a view inside a large circle does.
    static bool ellipseMayShow(QPainter* painter, const QRectF& box);
    // Draws the ellipse inscribed in box (image coordinates) shifted by the
    // paint offset, unless ellipseMayShow says it cannot be seen.
    static void drawEllipseOutline(QPainter* painter, const QRectF& box);
    // The label stack of the two-circle kinds, from line 0 upwards: the
    // distance of the centres, then the second and above it the first
    // diameter, as far as shown.
    static QList<QPair<int, int>> twoCircleLabelLines(int shownItems);
    // The bounding box of the label line boxes.
    QRectF labelLinesRect(const QList<QPair<int, int>>& lines) const;

    // The box in image pixels through which paint draws, before the pen's
    // width and without the labels; noExtent() when paint draws nothing.
    // The base takes the bounding rectangle and every control, derived and
    // decoration point; a class that draws beyond them adds what it draws.
    virtual QRectF drawnExtent() const;
    // The boxes paint writes label text into; the label rectangle unless
    // the class writes its text elsewhere.
    virtual QRectF drawnLabelBox() const;
    // A value of the class's own that its label values or extent read
    // beyond the points (the scale bar's length); 0 for none. A class with
    // such a field must report it here, or a kept layout would outlive a
    // change of it.
    virtual double ownPaintState() const;
    static QRectF noExtent() { return QRectF(0, 0, -1, -1); }
    static bool hasExtent(const QRectF& r) { return r.width() >= 0 && r.height() >= 0; }
    // extent grown to hold p, or the box r (normalised; a null box adds
    // nothing).
    static QRectF extentWith(const QRectF& extent, const QPointF& p);
    static QRectF extentWith(const QRectF& extent, const QRectF& r);

    int m_type = 0;
    QFont m_labelFont;
    QList<QPointF> m_savedPoints;
    QPointF m_labelOffset;
    KvHitArea m_hitRegion;
    QString m_name;
    int m_penStyle = 0;
    bool m_dirty = true;
    bool m_visible = true;
    bool m_locked = false;
    bool m_selected = true;
    int m_penWidth = 0;
    QList<QPointF> m_points;
    QList<QPointF> m_derivedPoints;
    QList<QPointF> m_decorPoints;
    QList<QRectF> m_handleRects;
    int m_supportedItems = 0;
    int m_shownItems = 0;
    QColor m_penColor;

private:
    // The label font at the zoom in force.
    void followZoom();
    // The memo brought up to the shape's present state.
    KvPaintMemo& memo() const;
    // The text of a label line, composed anew.
    QString composeLabelLine(int item, int index) const;

    mutable KvPaintMemo m_memo;
};
