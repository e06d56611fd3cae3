// Reading the measurement block. Every length is checked against the bytes
// present: a record that does not fit its kind is skipped, a record size
// that cannot be followed ends the reading, nothing is read out of bounds.
#include "measure/kvmeasureio.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

namespace {
// A bounds-checked little-endian view of some bytes.
class ByteView
{
public:
    ByteView(const char* data, qint64 size)
        : m_data(data)
        , m_size(size)
    {
    }
    qint64 size() const { return m_size; }
    bool has(qint64 offset, qint64 n) const { return offset >= 0 && n >= 0 && offset <= m_size - n; }
    qint32 i32(qint64 offset) const
    {
        return has(offset, 4) ? qFromLittleEndian<qint32>(m_data + offset) : 0;
    }
    quint16 u16(qint64 offset) const
    {
        return has(offset, 2) ? qFromLittleEndian<quint16>(m_data + offset) : 0;
    }
    quint8 u8(qint64 offset) const { return has(offset, 1) ? quint8(m_data[offset]) : 0; }
    double f64(qint64 offset) const
    {
        if (!has(offset, 8))
            return 0.0;
        const quint64 bits = qFromLittleEndian<quint64>(m_data + offset);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    // Stored points lie within a million pixels of the image origin; a
    // value beyond is held there, so that no shape of a damaged file costs
    // more than an image of that size to hit-test or draw.
    QPointF point(qint64 offset) const
    {
        constexpr qint32 kLimit = 1000000;
        return QPointF(qBound(-kLimit, i32(offset), kLimit), qBound(-kLimit, i32(offset + 4), kLimit));
    }
    ByteView sub(qint64 offset, qint64 n) const { return ByteView(m_data + offset, n); }

private:
    const char* m_data;
    qint64 m_size;
};

QColor colorAt(const ByteView& v, qint64 offset)
{
    const quint32 c = quint32(v.i32(offset));
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The shape type and control points of one record; type -1 when the record
// does not describe a shape that is known.
struct Parsed
{
    int type = -1;
    QList<QPointF> points;
    QString text;
    QColor textColor;
    double barLength = -1;
};

Parsed parseRecord(const ByteView& rec, double resolution)
{
    using Io = KvMeasureIo;
    Parsed out;
    const qint64 s = rec.size() - Io::kRecordHeader;
    const ByteView body = rec.sub(Io::kRecordHeader, s);
    const QPointF a = rec.point(8);
    const QPointF b = rec.point(16);
    auto readSlots = [&](qint64 from, int n) {
        for (int i = 0; i < n; ++i)
            out.points.append(body.point(from + 8 * i));
    };
    const qint32 kind = rec.i32(4);
    switch (kind) {
    case Io::eRecordPoint:
        if (s == 4) {
            out.type = eShapePoint;
            out.points << a;
        }
        break;
    case Io::eRecordAngle:
        if (s == 24) {
            out.type = eShapeAngle;
            readSlots(0, 3);
        } else if (s == 33) {
            out.type = eShape4PtAngle;
            readSlots(0, 3);
            out.points << body.point(25);
        }
        break;
    case Io::eRecordBox:
        if (s == 28) {
            switch (body.i32(0)) {
            case Io::eFormRect: out.type = eShapeRect; break;
            case Io::eFormEllipse: out.type = eShapeEllipse; break;
            case Io::eFormLine: out.type = body.i32(8) == 1 ? eShapeArrow : eShapeArbLine; break;
            case Io::eFormVLine: out.type = eShapeVLine; break;
            case Io::eFormHLine: out.type = eShapeHLine; break;
            default: break;
            }
            if (out.type >= 0)
                out.points << a << b;
        }
        break;
    case Io::eRecordPolygon:
    case Io::eRecordCurve: {
        // Both need two points at least: fewer draw and measure nothing.
        const qint64 n = body.i32(0);
        if (n >= 2 && s == 4 + 8 * n) {
            out.type = kind == Io::eRecordPolygon ? eShapePolygon : eShapeCurve;
            readSlots(4, int(n));
        }
        break;
    }
    case Io::eRecordText: {
        const qint64 m = body.i32(100);
        if (m >= 0 && s == 104 + 2 * m) {
            out.type = eShapeText;
            out.points << a << b;
            out.textColor = colorAt(body, 92);
            for (qint64 i = 0; i < m; ++i) {
                const quint16 unit = body.u16(104 + 2 * i);
                if (unit == 0)
                    break;
                out.text.append(QChar(unit));
            }
        }
        break;
    }
    case Io::eRecordParallels:
        if (s == 100) {
            // The slots used are those of the form: eight for two parallels,
            // four for the others (the perpendicular's fourth is its foot,
            // which is no control point). Any other count does not fit.
            const int used = body.i32(4);
            int type = -1;
            switch (body.i32(0)) {
            case Io::eFormParallel: type = eShapeParallel; break;
            case Io::eForm4PtVertical: type = eShape4PtVertical; break;
            case Io::eFormVertical: type = eShapeVertical; break;
            case Io::eFormTwoParallels: type = eShapeTwoParallels; break;
            default: break;
            }
            if (type < 0 || used != (type == eShapeTwoParallels ? 8 : 4))
                break;
            out.type = type;
            readSlots(8, type == eShapeVertical ? 3 : used);
        }
        break;
    case Io::eRecordCircle:
        if (s == 72) {
            switch (body.i32(0)) {
            case Io::eFormCircle: out.type = eShapeCircle; readSlots(4, 2); break;
            case Io::eForm2PtCircle: out.type = eShape2PtCircle; readSlots(4, 2); break;
            case Io::eForm3PtCircle: out.type = eShape3PtCircle; readSlots(4, 3); break;
            default: break;
            }
        }
        break;
    case Io::eRecordArc:
        if (s == 72) {
            out.type = eShapeArc;
            readSlots(4, 3);
        }
        break;
    case Io::eRecordAnnulus:
        if (s == 72) {
            out.type = eShapeAnnulus;
            readSlots(4, 3);
        }
        break;
    case Io::eRecordTwoCircles:
        if (s == 72) {
            if (body.i32(0) == Io::eFormTwoCircles) {
                out.type = eShapeTwoCircles;
                readSlots(4, 2);
                readSlots(32, 2);
            } else if (body.i32(0) == Io::eForm3PtTwoCircles) {
                out.type = eShape3PtTwoCircles;
                readSlots(4, 3);
                readSlots(32, 3);
            }
        }
        break;
    case Io::eRecordScaleBar:
        if (s == 32) {
            const qint32 px = body.i32(20);
            const double len = px > 0 ? double(px) : body.f64(12) * resolution;
            if (std::isfinite(len) && len >= 0) {
                out.type = eShapeScaleBar;
                out.points << a;
                out.barLength = len;
            }
        }
        break;
    default:
        break;
    }
    return out;
}

KvShape* makeShape(const ByteView& rec, const Parsed& p)
{
    KvShape* shape = KvMeasureManager::createShape(p.type);
    if (!shape)
        return nullptr; // a type whose class is not built: skipped
    if (p.type == eShapeScaleBar && !KvMeasureManager::setScaleBarLength(shape, p.barLength)) {
        delete shape;
        return nullptr;
    }
    for (int i = 0; i < p.points.size(); ++i)
        shape->setPoint(i, p.points[i]);
    shape->updateDecorPoints();
    shape->updateDerivedPoints();
    shape->setLabelOffset(rec.point(61));
    shape->setPenWidth(qBound(0, int(rec.i32(32)), 8));
    QString name;
    for (int i = 0; i < KvMeasureIo::kNameUnits; ++i) {
        const quint16 unit = rec.u16(KvMeasureIo::kNameOffset + 2 * i);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    shape->setName(name);
    if (p.type == eShapeText) {
        shape->setText(p.text);
        shape->setPenColor(p.textColor);
    } else {
        shape->setPenColor(colorAt(rec, 40));
    }
    shape->setDirty();
    return shape;
}

// How many records the bytes from offset on hold: those whose sizes can be
// followed, then as many as the bytes left could hold (at least one when
// any are left).
qint64 recordsHeld(const ByteView& body, qint64 offset)
{
    qint64 n = 0;
    while (body.has(offset, 4)) {
        const qint64 size = body.i32(offset);
        if (size < KvMeasureIo::kRecordHeader || !body.has(offset, size))
            break;
        ++n;
        offset += size;
    }
    if (offset < body.size())
        n += std::max<qint64>(1, (body.size() - offset) / KvMeasureIo::kRecordHeader);
    return n;
}
} // namespace

bool KvMeasureIo::parseBlock(const QByteArray& block, double* resolution, QList<KvShape*>* shapes, int* skipped,
                             bool* refusedResolution)
{
    if (skipped)
        *skipped = 0;
    if (refusedResolution)
        *refusedResolution = false;
    if (block.size() < kBlockHeader + kBodyHeader)
        return false;
    const ByteView body(block.constData() + kBlockHeader, block.size() - kBlockHeader);
    double res = body.f64(12);
    if (!std::isfinite(res) || res < 0) {
        res = 0; // read as uncalibrated, and said
        if (refusedResolution)
            *refusedResolution = true;
    }
    if (resolution)
        *resolution = res;

    const qint32 count = body.i32(20);
    qint64 offset = kBodyHeader;
    if (count < 0) {
        // A count that no writer makes: the records cannot be told from
        // what follows them, so none is read, and all that are there count
        // as not shown.
        if (skipped)
            *skipped = int(std::min<qint64>(recordsHeld(body, offset), std::numeric_limits<int>::max()));
        return true;
    }
    int lost = 0;
    for (qint32 r = 0; r < count; ++r) {
        const qint64 size = body.has(offset, 4) ? body.i32(offset) : -1;
        if (size < kRecordHeader || !body.has(offset, size)) {
            // Fewer records than counted, or a size that cannot be followed:
            // the block ends here. The records left count as lost, as many
            // as the bytes left could hold (at least the one that broke).
            const qint64 room = std::max<qint64>(1, (body.size() - offset) / kRecordHeader);
            lost += int(std::min<qint64>(qint64(count) - r, room));
            break;
        }
        const ByteView rec = body.sub(offset, size);
        const Parsed p = parseRecord(rec, res);
        KvShape* s = p.type >= 0 ? makeShape(rec, p) : nullptr;
        if (!s)
            ++lost; // a kind, form or point count this reader does not take
        else if (shapes)
            shapes->append(s);
        else
            delete s;
        offset += size;
    }
    if (skipped)
        *skipped = lost;
    return true;
}
