#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QVector>

// Where a shape can be hit: a union of a few geometric pieces (bands around
// segments, filled boxes, rectangular frames, elliptic rings), each tested by
// arithmetic. Unlike a pixel region its size and the cost of a test do not
// grow with the shape's extent, so a line across a whole stitched mosaic is
// as cheap to hit-test as a short one.
class KvHitArea
{
public:
    KvHitArea() = default;

    // The band of a segment with tolerance t: the axis-parallel box grown by
    // t for a horizontal or vertical segment, else a rectangle 2t wide around
    // the segment and lengthened by t at both ends.
    static KvHitArea band(const QPointF& a, const QPointF& b, double t);
    // The filled box.
    static KvHitArea box(const QRectF& r);
    // The box outer without the inside of the box inner (a rectangular frame);
    // an inner box of no or negative size leaves nothing out.
    static KvHitArea frame(const QRectF& outer, const QRectF& inner);
    // The ellipse inscribed in outer without the inside of the ellipse
    // inscribed in inner (an elliptic ring).
    static KvHitArea ring(const QRectF& outer, const QRectF& inner);

    KvHitArea united(const KvHitArea& other) const;
    KvHitArea& operator+=(const KvHitArea& other);
    KvHitArea operator+(const KvHitArea& other) const { return united(other); }

    bool contains(const QPointF& p) const;
    bool contains(const QPoint& p) const { return contains(QPointF(p)); }
    bool isEmpty() const { return m_pieces.isEmpty(); }
    // The number of pieces: what one test costs at most.
    int rectCount() const { return m_pieces.size(); }
    // The whole-pixel box around every piece.
    QRect boundingRect() const;

private:
    enum Kind { Band, Box, Frame, Ring };
    struct Piece
    {
        Kind kind;
        QRectF bounds; // every point of the piece lies inside
        QPointF origin; // band: start, lengthened backwards by t
        QPointF along;  // band: unit vector along the segment
        double length;  // band: lengthened length
        double half;    // band: half width
        QRectF inner;   // frame and ring: the part left out
    };
    static bool pieceContains(const Piece& piece, const QPointF& p);
    void add(const Piece& piece);

    QVector<Piece> m_pieces;
    QRectF m_bounds;
};
