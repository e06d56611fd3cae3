#pragma once

#include <QColor>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>

#include "measure/kvviewtypes.h"

class KvPresentWidget;
class QPainter;

// One of the camera's rectangles over the live picture (white balance or
// auto exposure), in image pixels: drawn with its name and eight handles,
// hit-tested for the cursor, moved and resized by dragging within limits.
class KvAuxRect : public QObject
{
    Q_OBJECT

public:
    // Hit regions of the rectangle: its interior and its eight handles.
    enum class Region : int {
        Outside = -1, // not on the rectangle (or it is hidden)
        Inside = 0,
        TopLeft = 1,
        Top = 2,
        TopRight = 3,
        Left = 4,
        Right = 5,
        BottomLeft = 6,
        Bottom = 7,
        BottomRight = 8,
    };
    Q_ENUM(Region)

    KvAuxRect(const QString& name, const QColor& colour, eAuxRectType type, KvPresentWidget* canvas);

    static Region hitRegion(const QPointF& p, const QRect& r);

    bool contains(const QPointF& p);
    Region regionAt(const QPointF& p) const;
    void startDrag(const QPointF& p);
    void dragTo(const QPointF& p);
    void endDrag();
    void paint(QPainter* painter, const QPoint& imageOffset);

    eAuxRectType type() const { return m_type; }
    QString name() const { return m_name; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    QRect rect() const { return m_rect; }
    void setRect(const QRect& rect) { m_rect = rect; }
    Region storedRegion() const { return m_region; }

signals:
    void sizeChanged(QRect newRect, eAuxRectType type);
    void sizeChangedFini(QRect newRect, eAuxRectType type);

private:
    eAuxRectType m_type;
    QString m_name;
    Region m_region = Region::Outside;
    bool m_hidden = true;
    QRect m_rect;
    QPointF m_dragPoint;
    QPen m_pen;
    KvPresentWidget* m_canvas = nullptr;
};
