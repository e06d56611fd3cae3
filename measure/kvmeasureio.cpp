// The measurement block: layout of the shapes and the resolution, and the
// Exif tag that carries it.
#include "measure/kvmeasureio.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

#include "measure/kvshape.h"

// Serializes shapes and the resolution into the little-endian measurement block, and checks the
// outer marker of a tag value before parseBlock reads the rest. buildTagValue puts that marker
// before the result of buildBlock, which filters the shapes and then appends a header and a body
// for each one kept. Sizes are computed by bodySize before a body is written, so bodySize and
// writeBody must agree to the byte for each type. A new stored type needs a case in both of them
// and in kindOf.
const unsigned char KvMeasureIo::kOuterMarker[16] = {0x0d, 0x78, 0xf9, 0x54, 0x9a, 0x0a, 0xc0, 0x49,
                                                     0x88, 0x88, 0x1f, 0xe8, 0xe5, 0x70, 0x87, 0x4a};
const unsigned char KvMeasureIo::kInnerMarker[16] = {0xe1, 0x02, 0xa1, 0x2e, 0xcf, 0x6b, 0xae, 0x4f,
                                                     0x90, 0xa7, 0x72, 0x08, 0x80, 0x5e, 0xad, 0xe6};

namespace {
// Coordinates are stored truncated toward zero; values beyond the int32
// range are held at its ends and a NaN is stored as 0.
qint32 truncated(double v)
{
    if (!std::isfinite(v))
        return std::isnan(v) ? 0 : (v > 0 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min());
    if (v >= 2147483647.0)
        return std::numeric_limits<qint32>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<qint32>::min();
    return qint32(v);
}

void putInt(QByteArray* out, qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    out->append(b, 4);
}

void putDouble(QByteArray* out, double v)
{
    quint64 bits;
    // The bits are copied into an integer so that the byte order can be fixed as for the other
    // numbers.
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToLittleEndian<quint64>(bits, b);
    out->append(b, 8);
}

void putZeros(QByteArray* out, int n) { out->append(QByteArray(n, '\0')); }

void putPoint(QByteArray* out, const QPointF& p)
{
    putInt(out, truncated(p.x()));
    putInt(out, truncated(p.y()));
}

// Red takes the lowest byte: red 255, green 128, blue 0 gives 255 + 32768 = 33023. Alpha is not
// kept.
qint32 colorCode(const QColor& c)
{
    return qint32(c.red() + c.green() * 256 + c.blue() * 65536);
}

// Counts UTF-16 code units, not visible characters: a character outside the basic plane counts as
// 2, matching what writeBody stores.
int textUnits(const KvShape* s) { return s->text().size(); }

bool stored(const KvShape* s)
{
    // A range test, so it depends on the order of the eShapeType values: a type placed between
    // these two ends counts as stored and must be known to the switches below.
    return s && s->type() >= eShapeRect && s->type() <= eShapeScaleBar;
}

// Record body size of a stored shape.
int bodySize(const KvShape* s)
{
    switch (eShapeType(s->type())) {
    case eShapeRect: case eShapeEllipse:
    case eShapeHLine: case eShapeVLine: case eShapeArbLine: case eShapeArrow:
        return 28;
    case eShapePolygon: case eShapeCurve:
        // A point takes two 4-byte integers, so a polygon of 5 points has a body of 4 + 40 = 44
        // bytes.
        return 4 + 8 * s->pointCount();
    case eShapePoint:
        return 4;
    case eShapeAngle:
        return 24;
    case eShape4PtAngle:
        return 33;
    case eShapeParallel: case eShapeTwoParallels: case eShapeVertical: case eShape4PtVertical:
        return 100;
    case eShapeCircle: case eShape2PtCircle: case eShape3PtCircle: case eShapeAnnulus:
    case eShapeTwoCircles: case eShape3PtTwoCircles: case eShapeArc:
        return 72;
    case eShapeText:
        // 104 fixed bytes, then the text and its terminating 0: "ab" gives 104 + 2 * 3 = 110.
        return 104 + 2 * (textUnits(s) + 1);
    case eShapeScaleBar:
        return 32;
    default:
        return -1;
    }
}

struct KindInfo
{
    int kind;
    int subKind;
    // Whether the record header stores point 1 as its second point; otherwise point 0 is written
    // twice.
    bool twoPointBox;
};

KindInfo kindOf(int type)
{
    switch (eShapeType(type)) {
    case eShapeRect: return {KvMeasureIo::eRecordBox, 3, true};
    case eShapeEllipse: return {KvMeasureIo::eRecordBox, 5, true};
    // The four line types share kind and sub-kind here; lineForm and the arrow flag in the body
    // tell them apart.
    case eShapeHLine: case eShapeVLine: case eShapeArbLine: case eShapeArrow: return {KvMeasureIo::eRecordBox, 2, true};
    case eShapePolygon: return {KvMeasureIo::eRecordPolygon, 3, false};
    case eShapeCurve: return {KvMeasureIo::eRecordCurve, 2, false};
    case eShapePoint: return {KvMeasureIo::eRecordPoint, 1, false};
    case eShapeAngle: case eShape4PtAngle: return {KvMeasureIo::eRecordAngle, 8, false};
    case eShapeParallel: case eShapeTwoParallels: case eShapeVertical: case eShape4PtVertical:
        return {KvMeasureIo::eRecordParallels, 4, false};
    case eShapeCircle: case eShape2PtCircle: case eShape3PtCircle: return {KvMeasureIo::eRecordCircle, 7, false};
    case eShapeAnnulus: return {KvMeasureIo::eRecordAnnulus, 7, false};
    case eShapeTwoCircles: case eShape3PtTwoCircles: return {KvMeasureIo::eRecordTwoCircles, 4, false};
    case eShapeArc: return {KvMeasureIo::eRecordArc, 2, false};
    case eShapeText: return {KvMeasureIo::eRecordText, 0, true};
    case eShapeScaleBar: return {KvMeasureIo::eRecordScaleBar, 0, false};
    default: return {-1, 0, false};
    }
}

// The line form of a rectangle, ellipse, line or arrow record.
int lineForm(eShapeType t)
{
    switch (t) {
    case eShapeEllipse: return KvMeasureIo::eFormEllipse;
    // A line and an arrow get the same form; the third number of the body is 1 for the arrow only.
    case eShapeArbLine: case eShapeArrow: return KvMeasureIo::eFormLine;
    case eShapeVLine: return KvMeasureIo::eFormVLine;
    case eShapeHLine: return KvMeasureIo::eFormHLine;
    default: return KvMeasureIo::eFormRect;
    }
}

// The form of a parallels and perpendiculars record.
int parallelsForm(eShapeType t)
{
    switch (t) {
    case eShape4PtVertical: return KvMeasureIo::eForm4PtVertical;
    case eShapeVertical: return KvMeasureIo::eFormVertical;
    case eShapeTwoParallels: return KvMeasureIo::eFormTwoParallels;
    default: return KvMeasureIo::eFormParallel;
    }
}

// The form of a circle or annulus record, and the number after its slots.
int circleForm(eShapeType t)
{
    switch (t) {
    case eShape2PtCircle: return KvMeasureIo::eForm2PtCircle;
    case eShape3PtCircle: return KvMeasureIo::eForm3PtCircle;
    case eShapeAnnulus: return KvMeasureIo::eFormAnnulus;
    default: return KvMeasureIo::eFormCircle;
    }
}

int circleTail(eShapeType t)
{
    switch (t) {
    case eShapeCircle: return 0;
    case eShape2PtCircle: return 2;
    default: return 3; // three-point circle, annulus
    }
}

// Appends exactly bodySize(s) bytes. Unused slots are filled with zeros rather than left out, so
// that the fields after them keep their offsets.
void writeBody(QByteArray* out, const KvShape* s, double resolution)
{
    const eShapeType t = eShapeType(s->type());
    switch (t) {
    case eShapeRect: case eShapeEllipse:
    case eShapeHLine: case eShapeVLine: case eShapeArbLine: case eShapeArrow:
        putInt(out, lineForm(t));
        putInt(out, 0);
        putInt(out, t == eShapeArrow ? 1 : 0);
        putZeros(out, 16);
        break;
    case eShapePolygon: case eShapeCurve:
        putInt(out, s->pointCount());
        for (const QPointF& p : s->points())
            putPoint(out, p);
        break;
    case eShapePoint:
        putInt(out, 12);
        break;
    case eShapeAngle:
        for (int i = 0; i < 3; ++i)
            putPoint(out, s->point(i));
        break;
    case eShape4PtAngle:
        for (int i = 0; i < 3; ++i)
            putPoint(out, s->point(i));
        // This single byte makes the body 33 bytes, so the fourth point, and whatever follows in
        // the block, is not aligned to 4 bytes.
        out->append(char(1));
        putPoint(out, s->point(3));
        break;
    case eShapeParallel: case eShapeTwoParallels: case eShapeVertical: case eShape4PtVertical:
        putInt(out, parallelsForm(t));
        putInt(out, t == eShapeTwoParallels ? 8 : 4);
        // Eight slots of 8 bytes are written whatever the point count. A perpendicular fills slots
        // 0 to 2 with its points and slot 3 with the foot, and leaves 4 to 7 zero; a shape of four
        // points also leaves the last four zero.
        for (int i = 0; i < 8; ++i) {
            // The perpendicular's fourth slot holds the foot of it.
            if (t == eShapeVertical && i == 3)
                putPoint(out, s->derivedPoint(0));
            else if (i < s->pointCount() && !(t == eShapeVertical && i > 3))
                putPoint(out, s->point(i));
            else
                putZeros(out, 8);
        }
        putInt(out, t == eShapeParallel ? 0 : 1);
        putInt(out, 2);
        putInt(out, s->penWidth());
        putInt(out, 1);
        putInt(out, colorCode(s->penColor()));
        putZeros(out, 8);
        break;
    case eShapeCircle: case eShape2PtCircle: case eShape3PtCircle: case eShapeAnnulus:
        putInt(out, circleForm(t));
        for (int i = 0; i < 3; ++i) {
            if (i < s->pointCount())
                putPoint(out, s->point(i));
            else
                putZeros(out, 8);
        }
        putInt(out, circleTail(t));
        putZeros(out, 40);
        break;
    case eShapeTwoCircles:
        putInt(out, KvMeasureIo::eFormTwoCircles);
        putPoint(out, s->point(0));
        putPoint(out, s->point(1));
        // The empty third slot keeps the second circle's points at body offset 32, where the
        // three-point form below has them too.
        putZeros(out, 8);
        putInt(out, 4);
        putPoint(out, s->point(2));
        putPoint(out, s->point(3));
        putZeros(out, 24);
        break;
    case eShape3PtTwoCircles:
        putInt(out, KvMeasureIo::eForm3PtTwoCircles);
        for (int i = 0; i < 3; ++i)
            putPoint(out, s->point(i));
        putInt(out, 6);
        for (int i = 3; i < 6; ++i)
            putPoint(out, s->point(i));
        // The two derived points take 16 of the 24 bytes behind the second circle's first two
        // points, its third point the other 8, so both two-circle forms come to 72 bytes.
        putPoint(out, s->derivedPoint(0));
        putPoint(out, s->derivedPoint(1));
        break;
    case eShapeArc:
        putInt(out, 3);
        for (int i = 0; i < 3; ++i)
            putPoint(out, s->point(i));
        putInt(out, 3);
        putZeros(out, 40);
        break;
    case eShapeText: {
        putZeros(out, 92);
        putInt(out, colorCode(s->penColor()));
        putInt(out, 1);
        const QString text = s->text();
        // The stored length includes the terminating 0: "ab" writes 3 and then 6 bytes.
        putInt(out, text.size() + 1);
        for (const QChar c : text) {
            char b[2];
            qToLittleEndian<quint16>(c.unicode(), b);
            out->append(b, 2);
        }
        putZeros(out, 2);
        break;
    }
    case eShapeScaleBar: {
        const double px = s->length();
        putInt(out, 20);
        putInt(out, colorCode(s->penColor()));
        putInt(out, 0xFFFFFF);
        // With a usable resolution the bar is stored as a length divided by it, and the pixel
        // field is -1: 200 pixels at 4 give 50.0 and -1. Without one the length is 0.0 and the
        // pixel field holds 200.
        putDouble(out, resolution > 0 ? px / resolution : 0.0);
        putInt(out, resolution > 0 ? -1 : truncated(px));
        putInt(out, 3);
        putInt(out, 0);
        break;
    }
    default:
        break;
    }
}

// Keeps the list order and drops null pointers and types that are not stored. The result holds the
// same pointers, so ownership does not change.
QList<KvShape*> storedShapes(const QList<KvShape*>& shapes)
{
    QList<KvShape*> out;
    for (KvShape* s : shapes) {
        if (stored(s))
            out.append(s);
    }
    return out;
}
} // namespace

KvMeasureIo& KvMeasureIo::instance()
{
    static KvMeasureIo io;
    return io;
}

// Counts the body only, without the 36 bytes of marker, digest and total size. One rectangle gives
// 156 + 197 + 28 = 381.
int KvMeasureIo::blockSize(const QList<KvShape*>& shapes)
{
    int size = kBodyHeader;
    for (const KvShape* s : storedShapes(shapes))
        size += kRecordHeader + bodySize(s);
    return size;
}

// Appends exactly kRecordHeader bytes: 69 up to the name and 128 for it. recordSize covers header
// and body together, so a rectangle's record says 225.
void KvMeasureIo::writeRecordHeader(QByteArray* out, const KvShape* s, int recordSize)
{
    const KindInfo k = kindOf(s->type());
    const bool text = s->type() == eShapeText;
    putInt(out, recordSize);
    putInt(out, k.kind);
    const QPointF p0 = s->point(0);
    const QPointF p1 = k.twoPointBox ? s->point(1) : p0;
    putPoint(out, p0);
    putPoint(out, p1);
    putInt(out, text ? 0 : 1);
    putInt(out, 0);
    putInt(out, s->penWidth());
    putInt(out, 1);
    putInt(out, colorCode(s->penColor()));
    putInt(out, 0);
    putZeros(out, 8);
    putInt(out, 0);
    out->append(char(k.subKind));
    // A text shape stores its first point here instead of a label offset.
    const QPointF label = text ? p0 : s->labelOffset();
    putPoint(out, label);
    // The free 128 bytes hold the name: UTF-16 code units ending in 0, all
    // zero for a shape without one (as files of older writers have them).
    const QString name = s->name().left(kNameUnits - 1);
    for (const QChar c : name) {
        char b[2];
        qToLittleEndian<quint16>(c.unicode(), b);
        out->append(b, 2);
    }
    putZeros(out, 128 - 2 * name.size());
}

QByteArray KvMeasureIo::buildBlock(const QList<KvShape*>& shapes, double resolution)
{
    // A resolution that is not finite or is negative is written as 0, which also makes scale bars
    // fall back to their pixel length.
    if (!std::isfinite(resolution) || resolution < 0)
        resolution = 0;
    const QList<KvShape*> list = storedShapes(shapes);
    QByteArray body;
    body.reserve(blockSize(list));
    putInt(&body, 1);
    putInt(&body, -1);
    putInt(&body, 0);
    putDouble(&body, resolution);
    // The count is taken from the filtered list, so it matches the records that follow even when
    // shapes were left out.
    putInt(&body, list.size());
    putInt(&body, 1);
    putZeros(&body, 128);
    for (const KvShape* s : list) {
        writeRecordHeader(&body, s, kRecordHeader + bodySize(s));
        writeBody(&body, s, resolution);
    }

    QByteArray sized;
    // The 36 is for the inner marker, the digest and this number itself: a body of 381 bytes is
    // recorded as 417, the full length of the returned block.
    putInt(&sized, body.size() + 36);
    sized.append(body);
    // The digest covers the total size and the body but neither marker, so it has to be computed
    // after both are final.
    const QByteArray digest = QCryptographicHash::hash(sized, QCryptographicHash::Md5);

    QByteArray block(reinterpret_cast<const char*>(kInnerMarker), 16);
    block.append(digest);
    block.append(sized);
    return block;
}

QByteArray KvMeasureIo::buildTagValue(const QList<KvShape*>& shapes, double resolution)
{
    QByteArray value(reinterpret_cast<const char*>(kOuterMarker), 16);
    value.append(buildBlock(shapes, resolution));
    return value;
}

bool KvMeasureIo::parseTagValue(const QByteArray& value, double* resolution, QList<KvShape*>* shapes,
                                int* skipped, bool* refusedResolution)
{
    // The optional results are reset before the first return, so they are defined even when the
    // value is refused; resolution and shapes are not touched in that case.
    if (skipped)
        *skipped = 0;
    if (refusedResolution)
        *refusedResolution = false;
    // The length test comes first, as the comparison reads 16 bytes. A value that is only the
    // marker, with no block behind it, is refused as well.
    if (value.size() <= 16 || std::memcmp(value.constData(), kOuterMarker, 16) != 0)
        return false;
    return parseBlock(value.mid(16), resolution, shapes, skipped, refusedResolution);
}
