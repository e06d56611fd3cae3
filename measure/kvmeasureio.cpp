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

qint32 colorCode(const QColor& c)
{
    return qint32(c.red() + c.green() * 256 + c.blue() * 65536);
}

int textUnits(const KvShape* s) { return s->text().size(); }

bool stored(const KvShape* s)
{
    return s && s->type() >= 0 && s->type() <= eShapeScaleBar;
}

// Record body size of a stored shape.
int bodySize(const KvShape* s)
{
    switch (s->type()) {
    case 0: case 1: case 3: case 4: case 5: case 6: return 28;
    case 2: case 17: return 4 + 8 * s->pointCount();
    case 7: return 4;
    case 8: return 24;
    case 9: return 33;
    case 10: case 11: case 12: case 13: return 100;
    case 14: case 15: case 16: case 18: case 19: case 20: case 21: return 72;
    case 22: return 104 + 2 * (textUnits(s) + 1);
    case 23: return 32;
    default: return -1;
    }
}

struct KindInfo
{
    int kind;
    int subKind;
    bool twoPointBox;
};

KindInfo kindOf(int type)
{
    switch (type) {
    case 0: return {3, 3, true};
    case 1: return {3, 5, true};
    case 3: case 4: case 5: case 6: return {3, 2, true};
    case 2: return {6, 3, false};
    case 17: return {16, 2, false};
    case 7: return {0, 1, false};
    case 8: case 9: return {1, 8, false};
    case 10: case 11: case 12: case 13: return {8, 4, false};
    case 14: case 15: case 16: return {10, 7, false};
    case 18: return {12, 7, false};
    case 19: case 20: return {13, 4, false};
    case 21: return {11, 2, false};
    case 22: return {7, 0, true};
    case 23: return {15, 0, false};
    default: return {-1, 0, false};
    }
}

void writeBody(QByteArray* out, const KvShape* s, double resolution)
{
    const int t = s->type();
    switch (t) {
    case 0: case 1: case 3: case 4: case 5: case 6: {
        static const int forms[7] = {0, 2, 0, 5, 4, 3, 3};
        putInt(out, forms[t]);
        putInt(out, 0);
        putInt(out, t == 6 ? 1 : 0);
        putZeros(out, 16);
        break;
    }
    case 2: case 17:
        putInt(out, s->pointCount());
        for (const QPointF& p : s->points())
            putPoint(out, p);
        break;
    case 7:
        putInt(out, 12);
        break;
    case 8:
        for (int i = 0; i < 3; ++i)
            putPoint(out, s->point(i));
        break;
    case 9:
        for (int i = 0; i < 3; ++i)
            putPoint(out, s->point(i));
        out->append(char(1));
        putPoint(out, s->point(3));
        break;
    case 10: case 11: case 12: case 13: {
        static const int forms[4] = {0, 3, 2, 1};
        putInt(out, forms[t - 10]);
        putInt(out, t == 11 ? 8 : 4);
        for (int i = 0; i < 8; ++i) {
            if (t == 12 && i == 3)
                putPoint(out, s->derivedPoint(0));
            else if (i < s->pointCount() && !(t == 12 && i > 3))
                putPoint(out, s->point(i));
            else
                putZeros(out, 8);
        }
        putInt(out, t == 10 ? 0 : 1);
        putInt(out, 2);
        putInt(out, s->penWidth());
        putInt(out, 1);
        putInt(out, colorCode(s->penColor()));
        putZeros(out, 8);
        break;
    }
    case 14: case 15: case 16: case 18: {
        const int form = t == 14 ? 0 : t == 15 ? 1 : t == 16 ? 2 : 4;
        putInt(out, form);
        for (int i = 0; i < 3; ++i) {
            if (i < s->pointCount())
                putPoint(out, s->point(i));
            else
                putZeros(out, 8);
        }
        putInt(out, t == 14 ? 0 : t == 15 ? 2 : 3);
        putZeros(out, 40);
        break;
    }
    case 19:
        putInt(out, 5);
        putPoint(out, s->point(0));
        putPoint(out, s->point(1));
        putZeros(out, 8);
        putInt(out, 4);
        putPoint(out, s->point(2));
        putPoint(out, s->point(3));
        putZeros(out, 24);
        break;
    case 20:
        putInt(out, 6);
        for (int i = 0; i < 3; ++i)
            putPoint(out, s->point(i));
        putInt(out, 6);
        for (int i = 3; i < 6; ++i)
            putPoint(out, s->point(i));
        putPoint(out, s->derivedPoint(0));
        putPoint(out, s->derivedPoint(1));
        break;
    case 21:
        putInt(out, 3);
        for (int i = 0; i < 3; ++i)
            putPoint(out, s->point(i));
        putInt(out, 3);
        putZeros(out, 40);
        break;
    case 22: {
        putZeros(out, 92);
        putInt(out, colorCode(s->penColor()));
        putInt(out, 1);
        const QString text = s->text();
        putInt(out, text.size() + 1);
        for (const QChar c : text) {
            char b[2];
            qToLittleEndian<quint16>(c.unicode(), b);
            out->append(b, 2);
        }
        putZeros(out, 2);
        break;
    }
    case 23: {
        const double px = s->length();
        putInt(out, 20);
        putInt(out, colorCode(s->penColor()));
        putInt(out, 0xFFFFFF);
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

int KvMeasureIo::blockSize(const QList<KvShape*>& shapes)
{
    int size = kBodyHeader;
    for (const KvShape* s : storedShapes(shapes))
        size += kRecordHeader + bodySize(s);
    return size;
}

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
    if (!std::isfinite(resolution) || resolution < 0)
        resolution = 0;
    const QList<KvShape*> list = storedShapes(shapes);
    QByteArray body;
    body.reserve(blockSize(list));
    putInt(&body, 1);
    putInt(&body, -1);
    putInt(&body, 0);
    putDouble(&body, resolution);
    putInt(&body, list.size());
    putInt(&body, 1);
    putZeros(&body, 128);
    for (const KvShape* s : list) {
        writeRecordHeader(&body, s, kRecordHeader + bodySize(s));
        writeBody(&body, s, resolution);
    }

    QByteArray sized;
    putInt(&sized, body.size() + 36);
    sized.append(body);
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
                                int* skipped)
{
    if (skipped)
        *skipped = 0;
    if (value.size() <= 16 || std::memcmp(value.constData(), kOuterMarker, 16) != 0)
        return false;
    return parseBlock(value.mid(16), resolution, shapes, skipped);
}
