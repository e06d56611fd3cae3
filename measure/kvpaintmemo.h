#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

// What drawing one shape works out from the shape's state and keeps while
// that state stays exactly the same: the texts of its label lines, their
// widths in the label font and the box the whole drawing covers. A page that
// repaints every frame (a live picture, a growing mosaic) then lays out each
// label once instead of once a frame.
//
// The state is everything those results are made of: the control, derived
// and decoration points, the label offset and items, the pen width, the
// zoom, the calibration factor and unit, the label font's size and one value
// of the shape's own class. Any difference in it, however small, drops what
// was kept; points are compared exactly, not within a tolerance.
class KvPaintMemo
{
public:
    struct State
    {
        QList<QPointF> points;
        QList<QPointF> derived;
        QList<QPointF> decor;
        QPointF labelOffset;
        int shownItems = 0;
        int supportedItems = 0;
        int penWidth = 0;
        double scale = 0;
        double unitFactor = 1;
        int unit = 0;
        double fontPoints = 0;
        int fontPixels = 0;
        double extra = 0;
    };

    // Keeps what was worked out while state is the one it was worked out
    // from; drops it all and takes state as the new one otherwise.
    void follow(const State& state);
    // Drops everything (a shape copied from another starts empty).
    void clear();

    bool findText(int item, int index, QString* text) const;
    void keepText(int item, int index, const QString& text);
    bool findWidth(const QString& text, double* width) const;
    void keepWidth(const QString& text, double width);
    bool findLineHeight(double* height) const;
    void keepLineHeight(double height);
    bool findBounds(QRectF* bounds) const;
    void keepBounds(const QRectF& bounds);

    // While off, nothing is kept and every shape is drawn in full: the
    // picture that a kept and culled paint must equal.
    static bool enabled();
    static void setEnabled(bool on);

private:
    static bool samePoints(const QList<QPointF>& a, const QList<QPointF>& b);
    static bool sameState(const State& a, const State& b);

    struct Text
    {
        int item;
        int index;
        QString text;
    };
    struct Width
    {
        QString text;
        double width;
    };

    bool m_hasState = false;
    State m_state;
    QVector<Text> m_texts;
    QVector<Width> m_widths;
    double m_lineHeight = -1;
    bool m_hasBounds = false;
    QRectF m_bounds;
};
