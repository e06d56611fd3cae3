// Measured values of every shape kind, each checked against the same
// figure worked out here in closed form, for ordinary and degenerate cases.
#include <QtTest>
#include <cmath>

#include "measure/kvellipse.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "support_measurehost.h"

namespace {
// The shapes' own constant for pi (stored files were made with it).
constexpr double kPi = 3.1415926;

double dist(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
// Divides by the shortened kPi, so a straight angle comes out about 3e-6 above 180, well within
// the tolerance that values() allows.
double degrees(double radians) { return radians / kPi * 180; }

// Every measure a shape answers; -1 is "not applicable".
struct Values
{
    // Because each field starts at -1, a plain Values() as the expected result says that the shape
    // must answer "not applicable" to every measure, and a row sets only the fields its shape has.
    double length = -1, height = -1, angle = -1, major = -1, minor = -1, diameter = -1, diameter2 = -1,
           perimeter = -1, area = -1, second = -1, distance = -1;
};

Values measured(const KvShape* s)
{
    Values v;
    v.length = s->length();
    v.height = s->height();
    v.angle = s->angle();
    v.major = s->majorAxis();
    v.minor = s->minorAxis();
    v.diameter = s->diameter();
    v.diameter2 = s->diameter2();
    v.perimeter = s->perimeter();
    v.area = s->area();
    v.second = s->secondDistance();
    v.distance = s->distance();
    return v;
}

// Sets the points in index order from 0. A list shorter than the shape needs leaves it unfinished,
// which the "of one point" rows rely on. The caller owns the result.
KvShape* shapeOf(int type, const QList<QPointF>& points)
{
    KvShape* s = KvMeasureManager::createShape(type);
    for (int i = 0; i < points.size(); ++i)
        s->setPoint(i, points[i]);
    return s;
}

// Ramanujan's second approximation, as the literature states it.
double ramanujan(double a, double b)
{
    // For a circle h is 0 and the result is 2 pi a. With both half axes 0 this divides 0 by 0, so
    // the ellipse of no size states its perimeter by hand.
    const double h = std::pow((a - b) / (a + b), 2);
    return kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

// The true perimeter of an ellipse with half axes a >= b: 4a E(e), the
// complete elliptic integral of the second kind by the arithmetic-geometric
// mean (exact to rounding), with the full double pi.
double truePerimeter(double a, double b)
{
    // x and y close in on the mean of 1 and b/a. The sum starts at 1 less half the squared
    // eccentricity, and each pass takes off power * c * c with power doubled: 1, 2, 4 and so on.
    // For a circle x equals y at once, the loop is skipped and the result is 2 pi a.
    double x = 1, y = b / a, sum = 1 - (1 - (b / a) * (b / a)) / 2, power = 0.5;
    while (std::abs(x - y) > 1e-15) {
        const double c = (x - y) / 2;
        const double nx = (x + y) / 2;
        // y needs the old x, so the new mean waits in nx until y is worked out.
        y = std::sqrt(x * y);
        x = nx;
        power *= 2;
        sum -= power * c * c;
    }
    return 4 * a * (M_PI / (2 * x)) * sum;
}
} // namespace

// Lets a QVariant carry Values, which the test table's column and QFETCH need. The macro has to
// stand at global scope, hence its place after the namespace.
Q_DECLARE_METATYPE(Values)

class TestShapeValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installEnglishTexts(); }
    // Runs before every data row as well as every test function. The bounds are static, shared by
    // all shapes, so each row starts from the same ones.
    void init() { KvShape::setImageBounds(QSizeF(640, 480)); }

    void values_data();
    void values();
    void ellipsePerimeterStaysTrue_data();
    void ellipsePerimeterStaysTrue();
    void notApplicableLabels();
};

// Each row copies v as it is streamed, so v can be changed for the next row. A fresh Values()
// between groups clears the measures of the shape before. The int() casts match the column's
// declared type, which the table checks.
void TestShapeValues::values_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<Values>("expected");
    Values v;

    // Rectangles: width, height, perimeter, area, in either drawing order.
    v = Values();
    v.length = 50, v.height = 20, v.perimeter = 2 * (50 + 20), v.area = 50 * 20;
    QTest::newRow("rect") << int(eShapeRect) << QList<QPointF>{{10, 10}, {60, 30}} << v;
    QTest::newRow("rect drawn backwards") << int(eShapeRect) << QList<QPointF>{{60, 30}, {10, 10}} << v;
    v = Values();
    // Two equal points make a complete rectangle whose measures are 0. A single point makes none,
    // so the row after it expects -1 throughout.
    v.length = v.height = v.perimeter = v.area = 0;
    QTest::newRow("rect of no size") << int(eShapeRect) << QList<QPointF>{{5, 5}, {5, 5}} << v;
    QTest::newRow("rect of one point") << int(eShapeRect) << QList<QPointF>{{5, 5}} << Values();

    // Ellipses: axes, area pi a b, perimeter by Ramanujan's formula.
    const double boxes[4][2] = {{200, 100}, {100, 100}, {200, 20}, {200, 2}};
    // The boxes run from a circle to an ellipse a hundred times longer than wide, since the
    // perimeter formula is hardest pressed by flat ones.
    for (const auto& b : boxes) {
        v = Values();
        v.major = std::max(b[0], b[1]);
        v.minor = std::min(b[0], b[1]);
        v.area = kPi * v.major / 2 * v.minor / 2;
        v.perimeter = ramanujan(v.major / 2, v.minor / 2);
        QTest::addRow("ellipse %gx%g", b[0], b[1]) << int(eShapeEllipse)
                                                   << QList<QPointF>{{20, 30}, {20 + b[0], 30 + b[1]}} << v;
    }
    v = Values();
    // The box is 40 wide and 300 high and is drawn upwards. The major axis is the longer side
    // whichever way it lies.
    v.major = 300, v.minor = 40, v.area = kPi * 150 * 20, v.perimeter = ramanujan(150, 20);
    QTest::newRow("ellipse taller than wide") << int(eShapeEllipse) << QList<QPointF>{{100, 400}, {140, 100}} << v;
    v = Values();
    v.major = v.minor = v.area = v.perimeter = 0;
    QTest::newRow("ellipse of no size") << int(eShapeEllipse) << QList<QPointF>{{7, 7}, {7, 7}} << v;

    // Polygons: the closing edge counts; area by the shoelace sum.
    v = Values();
    v.perimeter = 40, v.area = 100;
    QTest::newRow("square polygon") << int(eShapePolygon) << QList<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}} << v;
    v = Values();
    v.perimeter = 3 + 4 + 5, v.area = 3 * 4 / 2.0;
    QTest::newRow("right triangle") << int(eShapePolygon) << QList<QPointF>{{0, 0}, {3, 0}, {3, 4}} << v;
    v = Values();
    // Out and back along the same edge: 10 + 10 = 20, with no area between.
    v.perimeter = 20, v.area = 0;
    QTest::newRow("polygon of two points") << int(eShapePolygon) << QList<QPointF>{{0, 0}, {10, 0}} << v;
    QTest::newRow("polygon of one point") << int(eShapePolygon) << QList<QPointF>{{0, 0}} << Values();

    // Curves: the sum of their segments, not closed.
    v = Values();
    // The segments are 5 and 6 long. Closing the curve would add the way back from (3, 10) and
    // break the sum of 11.
    v.length = 5 + 6;
    QTest::newRow("curve") << int(eShapeCurve) << QList<QPointF>{{0, 0}, {3, 4}, {3, 10}} << v;
    v = Values();
    // A curve of one point already has a length, 0, unlike the polygon of one point above, which
    // has no measures.
    v.length = 0;
    QTest::newRow("curve of one point") << int(eShapeCurve) << QList<QPointF>{{3, 3}} << v;

    // Lines.
    v = Values();
    v.length = 50;
    QTest::newRow("free line") << int(eShapeArbLine) << QList<QPointF>{{0, 0}, {30, 40}} << v;
    QTest::newRow("arrow") << int(eShapeArrow) << QList<QPointF>{{0, 0}, {30, 40}} << v;

    // Angles at a vertex.
    v = Values();
    // The second point is the vertex. Here the legs run from (0, 0) to (10, 0) and to (0, 10).
    v.angle = degrees(std::atan2(1, 0));
    QTest::newRow("right angle") << int(eShapeAngle) << QList<QPointF>{{10, 0}, {0, 0}, {0, 10}} << v;
    v.angle = degrees(std::atan2(1, 1));
    QTest::newRow("45 degrees") << int(eShapeAngle) << QList<QPointF>{{10, 0}, {0, 0}, {10, 10}} << v;
    v.angle = degrees(std::atan2(0, -1));
    QTest::newRow("straight angle") << int(eShapeAngle) << QList<QPointF>{{0, 0}, {5, 0}, {10, 0}} << v;
    // Rounding puts this cosine just below -1.
    QTest::newRow("collinear whole pixels") << int(eShapeAngle) << QList<QPointF>{{0, 0}, {1, 1}, {4, 4}} << v;
    v.angle = 0;
    QTest::newRow("legs on each other") << int(eShapeAngle) << QList<QPointF>{{10, 0}, {0, 0}, {20, 0}} << v;
    // A leg whose ends coincide has no direction, so the angle is not applicable rather than 0.
    QTest::newRow("leg of no length") << int(eShapeAngle) << QList<QPointF>{{0, 0}, {0, 0}, {10, 0}} << Values();
    QTest::newRow("angle of two points") << int(eShapeAngle) << QList<QPointF>{{10, 0}, {0, 0}} << Values();

    // Angles between two arrows.
    v = Values();
    // Points 0 and 1 give one direction, points 2 and 3 the other. Here they are (1, 1) and (3,
    // 3); where the arrows lie does not matter.
    v.angle = 0;
    QTest::newRow("arrows the same way") << int(eShape4PtAngle) << QList<QPointF>{{0, 0}, {1, 1}, {5, 0}, {8, 3}} << v;
    // The directions (10, 0) and (-10, 0) give 180 and not 0: the arrows' sense counts, not just
    // the slope of their lines.
    v.angle = degrees(std::atan2(0, -1));
    QTest::newRow("arrows opposite") << int(eShape4PtAngle) << QList<QPointF>{{0, 0}, {10, 0}, {0, 5}, {-10, 5}} << v;
    v.angle = degrees(std::atan2(1, 0));
    QTest::newRow("arrows across") << int(eShape4PtAngle) << QList<QPointF>{{0, 0}, {10, 0}, {3, -4}, {3, 9}} << v;
    v.angle = degrees(std::atan2(4, 3));
    QTest::newRow("arrows at atan(4/3)") << int(eShape4PtAngle) << QList<QPointF>{{0, 0}, {10, 0}, {0, 0}, {3, 4}} << v;
    QTest::newRow("arrow of no length") << int(eShape4PtAngle) << QList<QPointF>{{0, 0}, {0, 0}, {0, 5}, {9, 5}}
                                        << Values();

    // Perpendicular distance of a point to a line.
    v = Values();
    // The first two points span the line and the third is measured against it.
    v.distance = 7;
    QTest::newRow("perpendicular") << int(eShapeVertical) << QList<QPointF>{{0, 0}, {10, 0}, {5, 7}} << v;
    v.distance = 5;
    QTest::newRow("perpendicular to vertical") << int(eShapeVertical) << QList<QPointF>{{3, 0}, {3, 10}, {8, 4}} << v;
    v.distance = 10 / std::sqrt(2.0);
    QTest::newRow("perpendicular to diagonal") << int(eShapeVertical) << QList<QPointF>{{0, 0}, {10, 10}, {0, 10}} << v;
    v.distance = 0;
    QTest::newRow("point on the line") << int(eShapeVertical) << QList<QPointF>{{0, 0}, {10, 10}, {4, 4}} << v;
    // The distance goes to the endless line, not to the segment: (20, 17) is 3 / sqrt(2), about
    // 2.12, from y = x, though nearly 25 from the segment's nearer end.
    v.distance = 3 / std::sqrt(2.0);
    QTest::newRow("foot beyond the segment") << int(eShapeVertical) << QList<QPointF>{{0, 0}, {1, 1}, {20, 17}} << v;

    // Two segments held perpendicular: twice each length.
    v = Values();
    // The first segment is 10 long. Of the second, from (4, 0) to (9, 6), only the 6 across the
    // first counts, not its slanted length of about 7.8.
    v.length = 2 * 10, v.second = 2 * 6;
    QTest::newRow("four-point perpendicular") << int(eShape4PtVertical) << QList<QPointF>{{0, 0}, {10, 0}, {4, 0}, {9, 6}}
                                              << v;
    v = Values();
    // Three points complete the first segment only: its length is 2 * 10 = 20 and the second
    // distance stays -1.
    v.length = 2 * dist({0, 0}, {6, 8});
    QTest::newRow("four-point perpendicular of 3 points") << int(eShape4PtVertical)
                                                          << QList<QPointF>{{0, 0}, {6, 8}, {1, 1}} << v;

    // Parallels.
    v = Values();
    // The third point alone sets the distance. The fourth, (30, 99), lies far off the parallel and
    // must not change the 5.
    v.distance = 5;
    QTest::newRow("parallel") << int(eShapeParallel) << QList<QPointF>{{0, 0}, {10, 0}, {0, 5}, {30, 99}} << v;
    v.distance = 2 * std::sqrt(2.0);
    QTest::newRow("diagonal parallel") << int(eShapeParallel) << QList<QPointF>{{0, 0}, {10, 10}, {4, 0}, {9, 9}} << v;
    v.distance = 0;
    QTest::newRow("parallel on the first line") << int(eShapeParallel) << QList<QPointF>{{0, 0}, {10, 0}, {3, 0}, {8, 0}}
                                                << v;
    v = Values();
    // Measured between the middle lines of the two pairs: y = 0 and 10 give 5, y = 30 and 50 give
    // 40. Drawing one line of a pair the other way round must leave that middle where it is, as
    // the next row checks.
    v.distance = 40 - 5;
    QTest::newRow("two parallels")
        << int(eShapeTwoParallels)
        << QList<QPointF>{{0, 0}, {10, 0}, {0, 10}, {10, 10}, {0, 30}, {10, 30}, {0, 50}, {10, 50}} << v;
    QTest::newRow("two parallels, lines drawn opposite")
        << int(eShapeTwoParallels)
        << QList<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 30}, {10, 30}, {10, 50}, {0, 50}} << v;
    QTest::newRow("two parallels of 7 points")
        << int(eShapeTwoParallels)
        << QList<QPointF>{{0, 0}, {10, 0}, {0, 10}, {10, 10}, {0, 30}, {10, 30}, {0, 50}} << Values();

    // Circles: diameter d, perimeter pi d, area pi d^2 / 4.
    auto circle = [](double d) {
        // Height, angle and the other measures stay at -1, so a circle that answers one of them
        // fails its row.
        Values c;
        c.diameter = d, c.perimeter = kPi * d, c.area = kPi * d * d / 4;
        return c;
    };
    QTest::newRow("circle") << int(eShapeCircle) << QList<QPointF>{{3, 4}, {0, 0}} << circle(10);
    QTest::newRow("circle of no size") << int(eShapeCircle) << QList<QPointF>{{3, 4}, {3, 4}} << circle(0);
    QTest::newRow("circle of one point") << int(eShapeCircle) << QList<QPointF>{{3, 4}} << Values();
    // The two points are the ends of a diameter here, whereas in the plain circle above they are 5
    // apart and make a diameter of 10.
    QTest::newRow("two-point circle") << int(eShape2PtCircle) << QList<QPointF>{{0, 0}, {10, 0}} << circle(10);
    QTest::newRow("three-point circle") << int(eShape3PtCircle) << QList<QPointF>{{0, 0}, {10, 0}, {5, 5}} << circle(10);
    // The corner at (10, 70) is a right angle, so the side facing it, 50 long, is the circle's
    // diameter.
    QTest::newRow("three-point circle off axis")
        << int(eShape3PtCircle) << QList<QPointF>{{10, 30}, {40, 70}, {10, 70}} << circle(dist({10, 30}, {40, 70}));
    // Three points on a line count as a circle of size 0, not as "not applicable". The collinear
    // arc further down answers the other way.
    QTest::newRow("three collinear points") << int(eShape3PtCircle) << QList<QPointF>{{0, 0}, {5, 5}, {9, 9}}
                                            << circle(0);
    QTest::newRow("three-point circle of 2 points") << int(eShape3PtCircle) << QList<QPointF>{{0, 0}, {5, 5}}
                                                    << Values();

    // Annulus: both diameters, the ring width and the ring area.
    v = Values();
    // The radii from (50, 50) are 10 and 20. The first diameter belongs to the rim point set
    // first, so swapping those points swaps the diameters, while ring width and area stay
    // positive.
    v.diameter = 20, v.diameter2 = 40, v.distance = 10, v.area = kPi * 20 * 20 - kPi * 10 * 10;
    QTest::newRow("annulus") << int(eShapeAnnulus) << QList<QPointF>{{50, 50}, {60, 50}, {50, 70}} << v;
    std::swap(v.diameter, v.diameter2);
    QTest::newRow("annulus drawn outside in") << int(eShapeAnnulus) << QList<QPointF>{{50, 50}, {50, 70}, {60, 50}} << v;
    v = Values();
    // With one rim point the first diameter is known, but there is no ring yet, so width and area
    // stay -1.
    v.diameter = 20;
    QTest::newRow("annulus of 2 points") << int(eShapeAnnulus) << QList<QPointF>{{50, 50}, {60, 50}} << v;

    // Two circles: the distance of their centres and their diameters.
    v = Values();
    v.distance = 50, v.diameter = 2 * 5, v.diameter2 = 2 * 7;
    QTest::newRow("two circles") << int(eShapeTwoCircles) << QList<QPointF>{{0, 0}, {3, 4}, {30, 40}, {30, 47}} << v;
    QTest::newRow("two circles of 3 points") << int(eShapeTwoCircles) << QList<QPointF>{{0, 0}, {3, 4}, {30, 40}}
                                             << Values();
    v = Values();
    // Each circle's centre is worked out from its three points: (5, 0) and (45, 40), about 56.57
    // apart.
    v.distance = dist({5, 0}, {45, 40}), v.diameter = 10, v.diameter2 = 10;
    QTest::newRow("three-point two circles")
        << int(eShape3PtTwoCircles) << QList<QPointF>{{0, 0}, {10, 0}, {5, 5}, {40, 40}, {50, 40}, {45, 45}} << v;
    v = Values();
    // The second triple lies on a line, so its diameter is 0 and its first point, (40, 40), stands
    // in for the centre.
    v.distance = dist({5, 0}, {40, 40}), v.diameter = 10, v.diameter2 = 0;
    QTest::newRow("second circle collinear")
        << int(eShape3PtTwoCircles) << QList<QPointF>{{0, 0}, {10, 0}, {5, 5}, {40, 40}, {50, 50}, {45, 45}} << v;
    QTest::newRow("three-point two circles of 5 points")
        << int(eShape3PtTwoCircles) << QList<QPointF>{{0, 0}, {10, 0}, {5, 5}, {40, 40}, {50, 40}} << Values();

    // Arcs: angle, diameter and arc length d pi angle / 360.
    v = Values();
    // All these arcs lie on the circle of radius 10 around (20, 20). The middle point tells which
    // way round the arc runs; for a half circle both ways give 180 and a length of about 31.4.
    v.angle = 180, v.diameter = 20, v.length = 20 * kPi * 180 / 360;
    QTest::newRow("half arc over the top") << int(eShapeArc) << QList<QPointF>{{30, 20}, {20, 10}, {10, 20}} << v;
    QTest::newRow("half arc through the bottom") << int(eShapeArc) << QList<QPointF>{{30, 20}, {20, 30}, {10, 20}} << v;
    v = Values();
    // Offset of a point at 45 degrees on that circle, about 7.07 along each axis.
    const double s = 10 / std::sqrt(2.0);
    v.angle = 90, v.diameter = 20, v.length = 20 * kPi * 90 / 360;
    QTest::newRow("quarter arc") << int(eShapeArc) << QList<QPointF>{{30, 20}, {20 + s, 20 - s}, {20, 10}} << v;
    // From the top through the lower right to the left the arc takes the long way round. The
    // diameter of 20 is still set from the row before.
    v.angle = 270, v.length = 20 * kPi * 270 / 360;
    QTest::newRow("three-quarter arc through 0 degrees")
        << int(eShapeArc) << QList<QPointF>{{20, 10}, {20 + s, 20 + s}, {10, 20}} << v;
    QTest::newRow("collinear arc") << int(eShapeArc) << QList<QPointF>{{0, 0}, {5, 5}, {10, 10}} << Values();
    QTest::newRow("arc of 2 points") << int(eShapeArc) << QList<QPointF>{{0, 0}, {5, 5}} << Values();
}

void TestShapeValues::values()
{
    QFETCH(int, type);
    QFETCH(QList<QPointF>, points);
    QFETCH(Values, expected);
    // Scoped, because a failed QVERIFY returns from the function at once and the shape must still
    // be deleted.
    QScopedPointer<KvShape> shape(shapeOf(type, points));
    QVERIFY(shape);
    const Values got = measured(shape.data());
    // The names and the two arrays below are matched by index, so a new measure has to go into the
    // same place in all three, and the 11 with it.
    const char* names[11] = {"length", "height", "angle", "major axis", "minor axis", "diameter",
                             "diameter 2", "perimeter", "area", "second distance", "distance"};
    const double a[11] = {got.length, got.height, got.angle, got.major, got.minor, got.diameter,
                          got.diameter2, got.perimeter, got.area, got.second, got.distance};
    const double e[11] = {expected.length, expected.height, expected.angle, expected.major, expected.minor,
                          expected.diameter, expected.diameter2, expected.perimeter, expected.area,
                          expected.second, expected.distance};
    // The tolerance is 1e-5 up to an expected size of 1 and grows with the value beyond it: an
    // area of 15708 may be off by about 0.16. A -1 can never pass for an expected 0.
    for (int i = 0; i < 11; ++i) {
        QVERIFY2(std::isfinite(a[i]), names[i]);
        // acos near 0 and 180 degrees leaves about 1e-6 degrees of rounding.
        QVERIFY2(std::abs(a[i] - e[i]) <= 1e-5 * std::max(1.0, std::abs(e[i])),
                 qPrintable(QStringLiteral("%1: %2, expected %3").arg(names[i]).arg(a[i], 0, 'g', 12).arg(e[i], 0, 'g', 12)));
    }
}

// The perimeter stays within 0.1 % of the true one at every eccentricity;
// a circle is pi d.
void TestShapeValues::ellipsePerimeterStaysTrue_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("200x100") << 200.0 << 100.0;
    QTest::newRow("200x20") << 200.0 << 20.0;
    QTest::newRow("200x2") << 200.0 << 2.0;
    // Close to the flat limit, where Ramanujan's formula gives 14/11 * pi * a, about 3.9984 a,
    // against the true 4 a: 0.04 % off and so within the limit.
    QTest::newRow("5000x1") << 5000.0 << 1.0;
    QTest::newRow("100x100") << 100.0 << 100.0;
}

void TestShapeValues::ellipsePerimeterStaysTrue()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QScopedPointer<KvShape> e(shapeOf(eShapeEllipse, {{0, 0}, {width, height}}));
    // truePerimeter needs the larger half axis first, whichever way the box lies.
    const double truth = truePerimeter(std::max(width, height) / 2, std::min(width, height) / 2);
    QVERIFY2(std::abs(e->perimeter() - truth) < 1e-3 * truth,
             qPrintable(QStringLiteral("%1 against %2").arg(e->perimeter()).arg(truth)));
    // Five decimals tell the two constants apart: kPi gives 314.15926 for the circle of 100, the
    // full pi 314.15927.
    if (width == height)
        QCOMPARE(QString::number(e->perimeter(), 'f', 5), QString::number(kPi * width, 'f', 5));
    // Traced for half axes 100 and 50: h = 1/9, the correction factor is about 1.02798, and 150 *
    // kPi times that is 484.42.
    if (width == 200 && height == 100)
        QCOMPARE(e->labelLine(eLinePerimeter, 0), QStringLiteral(" P = 484.42 px "));
}

// A degenerate figure labels "--", never a number of nothing.
void TestShapeValues::notApplicableLabels()
{
    QScopedPointer<KvShape> arc(shapeOf(eShapeArc, {{0, 0}, {5, 5}, {10, 10}}));
    // Asks for three items that the collinear arc cannot answer. The diameter line keeps its
    // prefix and unit around the dashes, the angle line shows dashes alone, and the label still
    // takes up room.
    arc->setShownItems(eLabelLength | eLabelAngle | eLabelDiameter);
    QCOMPARE(arc->labelLine(eLineDiameter, 0), QStringLiteral(" d = -- px "));
    QCOMPARE(arc->labelLine(eLineAngle, 0), QStringLiteral(" -- "));
    QVERIFY(!arc->labelRect().isEmpty());
    QScopedPointer<KvShape> angle(shapeOf(eShapeAngle, {{0, 0}, {0, 0}, {10, 0}}));
    QCOMPARE(angle->labelLine(eLineAngle, 0), QStringLiteral(" -- "));
    QScopedPointer<KvShape> right(shapeOf(eShapeAngle, {{10, 0}, {0, 0}, {0, 10}}));
    // Dividing by the shortened kPi leaves the angle slightly above 90, which two decimals hide.
    // The degree sign is given by its code, so the source file's encoding does not matter.
    QCOMPARE(right->labelLine(eLineAngle, 0), QStringLiteral(" 90.00") + QChar(0x00B0) + QStringLiteral(" "));
}

QTEST_MAIN(TestShapeValues)
#include "tst_shapevalues.moc"
