#include "camera/scmos/sensorconversions.h"

#include <QtGlobal>

#include <cmath>
#include <functional>

namespace SensorMath {

namespace {

// The coarse gain register of models B and D: one value per doubling of the
// gain, the fine register steps within it.
enum CoarseGain : int
{
    kCoarse1x = 3,  // 100 to 199 percent
    kCoarse2x = 7,  // 200 to 399 percent
    kCoarse4x = 15, // 400 to 799 percent
    kCoarse8x = 31, // 800 percent and up
};

// Rounding of the read direction that makes it the inverse of the write
// direction: of the values next to the estimate, the first one that writes
// the same registers again.
template <typename Code>
int inverseNear(int estimate, int lo, int hi, const Code& code, const std::function<Code(int)>& write)
{
    static const int order[] = {0, 1, 2, 3, -1, -2, -3};
    for (int d : order) {
        const qint64 v = qint64(estimate) + d;
        if (v < lo || v > hi)
            continue;
        if (write(int(v)) == code)
            return int(v);
    }
    return estimate;
}

int gainCodeRaw(eSensorModel m, int g)
{
    switch (m) {
    case eSensorModel::A:
        return (g / 100) * 16 + ((g % 100) * 16) / 100;
    case eSensorModel::B:
    case eSensorModel::D: {
        int coarse = 0, fine = 0;
        if (g <= 199) {
            coarse = kCoarse1x;
            fine = int((g - 100) / 3.1 + 32);
        } else if (g <= 399) {
            coarse = kCoarse2x;
            fine = int((g - 200) / 6.3 + 32);
        } else if (g <= 799) {
            coarse = kCoarse4x;
            fine = int((g - 400) / 13.0 + 32);
        } else {
            coarse = kCoarse8x;
            fine = int((g - 800) / 25.0 + 32);
        }
        return coarse << 8 | (fine & 0xFF);
    }
    case eSensorModel::C:
        return int(std::log10(g / 100.0) * 200.0 / 3.0);
    case eSensorModel::E:
    case eSensorModel::F: {
        const double x = g / 100.0 - 1.0;
        return 0x2000 | (int(x) << 4) | int((x - int(x)) * 16.0);
    }
    case eSensorModel::G: {
        const int x = int(std::log10(g / 100.0) * 200.0 / 3.0);
        return ((x >> 8) & 7) << 8 | (x & 0xFF);
    }
    case eSensorModel::H: {
        const int x = int((1.0 - 100.0 / g) * 2048.0);
        return ((x >> 8) & 7) << 8 | (x & 0xFF);
    }
    case eSensorModel::J: {
        const int x = int(quint16(int((1.0 - 100.0 / g) * 1024.0)));
        return ((x >> 8) & 3) << 8 | (x & 0xFF);
    }
    case eSensorModel::None:
        break;
    }
    return 0;
}

int gainEstimate(eSensorModel m, int v)
{
    switch (m) {
    case eSensorModel::A:
        return (v / 16) * 100 + ((v & 0xF) * 100) / 16;
    case eSensorModel::B:
    case eSensorModel::D: {
        const int coarse = v >> 8, f = v & 0xFF;
        switch (coarse) {
        case kCoarse1x: return int((f - 32) * 3.1 + 100);
        case kCoarse2x: return int((f - 32) * 6.3 + 200);
        case kCoarse4x: return int((f - 32) * 13.0 + 400);
        case kCoarse8x: return int((f - 32) * 25.0 + 800);
        default: return -1;
        }
    }
    case eSensorModel::C:
        return int(std::pow(10.0, (v & 0xFF) * 3.0 / 200.0) * 100.0);
    case eSensorModel::E:
    case eSensorModel::F:
        return int((((v >> 4) & 7) + 1 + (v & 0xF) * 0.0625) * 100.0);
    case eSensorModel::G:
        return int(std::pow(10.0, quint16(v) * 3.0 / 200.0) * 100.0);
    case eSensorModel::H:
        return quint16(v) >= 2048 ? -1 : int(204800.0 / (2048 - quint16(v)));
    case eSensorModel::J:
        return quint16(v) >= 1024 ? -1 : int(102400.0 / (1024 - quint16(v)));
    case eSensorModel::None:
        break;
    }
    return -1;
}

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

int byteAt(const QByteArray& b, int i) { return i < b.size() ? quint8(b.at(i)) : 0; }

// Line counts of the exposure-timing models, in integer arithmetic: the
// table's constants as exact fractions (lines per microsecond), so that a
// time whose ratio is whole is not a line short.
struct LineRate
{
    qint64 num, den;
};
LineRate lineRateOf(eSensorModel m)
{
    switch (m) {
    case eSensorModel::A: return {36, 1478};
    case eSensorModel::B:
    case eSensorModel::D: return {7425 * 2, 220000}; // t x 74.25 x 2 / 2200
    case eSensorModel::C: return {96098, 2200000};   // t x 96.098 / 2200
    case eSensorModel::G: return {66, 550};
    case eSensorModel::H: return {36, 264};
    case eSensorModel::J: return {840, 13500};
    default: return {0, 1};
    }
}

qint64 linesOf(eSensorModel m, qint64 t)
{
    const LineRate r = lineRateOf(m);
    return t * r.num / r.den;
}

int timeOfLines(eSensorModel m, qint64 lines)
{
    const LineRate r = lineRateOf(m);
    return r.num > 0 ? int(lines * r.den / r.num) : 0;
}

// Frame length and start-line rule of the models that send a start line
// (C, G, H): the zero-line case, the normal frame, the line count past
// which the frame grows, the margin then, and where the grown frame is
// all ones.
struct StartLineRule
{
    qint64 zeroStart, frame, limit, margin, cap, full;
    int sub; // lines taken off the normal frame: C = F - 1 - lines
};
StartLineRule startLineRuleOf(eSensorModel m)
{
    switch (m) {
    case eSensorModel::C: return {1123, 1125, 1117, 8, 0xFFFFFFF7LL, 0x3FFFF, 1};
    case eSensorModel::G: return {4499, 4500, 4490, 9, 0xFFFF6, 0xFFFFF, 0};
    default: return {4549, 4550, 4537, 12, 0xFFFF3, 0xFFFFF, 0};
    }
}

QByteArray timingRaw(eSensorModel m, int t)
{
    QByteArray b;
    const qint64 lines = linesOf(m, t);
    switch (m) {
    case eSensorModel::A:
    case eSensorModel::J: {
        const bool a = m == eSensorModel::A;
        const qint64 frame = a ? 802 : 3100, margin = a ? 4 : 22, limit = a ? 798 : 3078;
        qint64 e = lines, f = frame;
        if (lines == 0) {
            e = 1;
        } else if (lines < limit) {
            f = frame;
        } else if (lines + margin > 0xFFFF) {
            e = 0xFFFF - margin;
            f = 0xFFFF;
        } else {
            f = lines + margin;
        }
        put16(b, int(f));
        put16(b, int(e));
        break;
    }
    case eSensorModel::B:
    case eSensorModel::D: {
        const qint64 l = lines == 0 ? 1 : lines;
        b.append(char((l >> 12) & 0xF));
        b.append(char((l >> 4) & 0xFF));
        b.append(char((l << 4) & 0xFF));
        break;
    }
    case eSensorModel::C:
    case eSensorModel::G:
    case eSensorModel::H: {
        const StartLineRule p = startLineRuleOf(m);
        qint64 c = 0, f = p.frame;
        if (lines == 0) {
            c = p.zeroStart;
        } else if (lines > p.limit) {
            c = p.margin;
            f = lines >= p.cap ? p.full : lines + p.margin;
        } else {
            c = p.frame - p.sub - lines;
        }
        const int top = m == eSensorModel::C ? 0x3 : 0xF;
        if (m == eSensorModel::H) {
            put16(b, int(c));
        } else {
            b.append(char(c & 0xFF));
            b.append(char((c >> 8) & 0xFF));
            b.append(char((c >> 16) & top));
        }
        b.append(char(f & 0xFF));
        b.append(char((f >> 8) & 0xFF));
        b.append(char((f >> 16) & top));
        break;
    }
    default:
        break;
    }
    return b;
}

// The line count the registers hold; fewer lines than any write gives (a
// zeroed register) count as the zero-line case.
qint64 timingLines(eSensorModel m, const QByteArray& b)
{
    qint64 lines = 0;
    switch (m) {
    case eSensorModel::A:
    case eSensorModel::J:
        lines = byteAt(b, 2) | byteAt(b, 3) << 8;
        break;
    case eSensorModel::B:
    case eSensorModel::D:
        lines = (byteAt(b, 0) & 0xF) * 4096 + byteAt(b, 1) * 16 + (byteAt(b, 2) >> 4);
        break;
    case eSensorModel::C: {
        const qint64 c = byteAt(b, 0) | byteAt(b, 1) << 8 | (byteAt(b, 2) & 3) << 16;
        const qint64 f = byteAt(b, 3) | byteAt(b, 4) << 8 | (byteAt(b, 5) & 3) << 16;
        // Past the normal frame length the start line is the margin and the
        // frame length is lines + margin: no line to take off then.
        lines = f > 1125 ? f - c : f - c - 1;
        break;
    }
    case eSensorModel::G: {
        const qint64 c = byteAt(b, 0) | byteAt(b, 1) << 8 | (byteAt(b, 2) & 0xF) << 16;
        const qint64 f = byteAt(b, 3) | byteAt(b, 4) << 8 | (byteAt(b, 5) & 0xF) << 16;
        lines = f - c;
        break;
    }
    case eSensorModel::H: {
        const qint64 c = byteAt(b, 0) | byteAt(b, 1) << 8;
        const qint64 f = byteAt(b, 2) | byteAt(b, 3) << 8 | (byteAt(b, 4) & 0xF) << 16;
        lines = f - c;
        break;
    }
    default:
        return 0;
    }
    return qMax<qint64>(1, lines);
}

int timingEstimate(eSensorModel m, const QByteArray& b)
{
    return timeOfLines(m, timingLines(m, b));
}

} // namespace

ModelRanges rangesOf(eSensorModel m)
{
    switch (m) {
    case eSensorModel::A:
    case eSensorModel::B:
    case eSensorModel::D: return {100, 2000000, 10000, 100, 1500, 100};
    case eSensorModel::C: return {100, 2000000, 10000, 100, 3000, 100};
    case eSensorModel::E:
    case eSensorModel::F: return {100, 1000000, 10000, 100, 500, 100};
    case eSensorModel::G:
    case eSensorModel::H:
    case eSensorModel::J: return {100, 2000000, 10000, 100, 5000, 100};
    case eSensorModel::None: break;
    }
    return {0, 0, 0, 0, 0, 0};
}

int exposureMax(eSensorModel model, int lineLength)
{
    const ModelRanges r = rangesOf(model);
    switch (model) {
    case eSensorModel::B:
    case eSensorModel::D:
        // The line count has 16 bits.
        return qMin(r.expMax, int(0xFFFF * 2200.0 / (74.25 * 2.0)));
    case eSensorModel::E:
    case eSensorModel::F: {
        // So does the line count register; its time depends on the line length.
        const int h = lineLength >> 1;
        return h > 0 ? qMin(r.expMax, int(qint64(0xFFFF) * h * 1000 / 191325)) : r.expMax;
    }
    case eSensorModel::J: {
        // The exposure line count stops at 0xFFFF less the margin of 22:
        // the shortest time that writes it is the longest the registers hold.
        const LineRate k = lineRateOf(model);
        const qint64 lines = 0xFFFF - 22;
        return qMin(r.expMax, int((lines * k.den + k.num - 1) / k.num));
    }
    default:
        return r.expMax;
    }
}

int clampExposure(eSensorModel model, int microseconds, int lineLength)
{
    return qBound(0, microseconds, exposureMax(model, lineLength));
}

int gainToCode(eSensorModel model, int percent)
{
    const ModelRanges r = rangesOf(model);
    return gainCodeRaw(model, qBound(r.gainMin, percent, r.gainMax));
}

int gainFromCode(eSensorModel model, int code)
{
    const int estimate = gainEstimate(model, code);
    if (estimate < 0)
        return -1;
    const ModelRanges r = rangesOf(model);
    return inverseNear<int>(estimate, r.gainMin, r.gainMax, code, [model](int g) { return gainCodeRaw(model, g); });
}

int timingLength(eSensorModel model)
{
    return timingRaw(model, 10000).size();
}

QByteArray exposureToTiming(eSensorModel model, int microseconds)
{
    return timingRaw(model, clampExposure(model, microseconds, 0));
}

int exposureFromTiming(eSensorModel model, const QByteArray& timing)
{
    return inverseNear<QByteArray>(timingEstimate(model, timing), 0, exposureMax(model, 0), timing,
                                   [model](int t) { return timingRaw(model, t); });
}

int exposureToLines(int microseconds, int lineLength)
{
    const int h = lineLength >> 1;
    const int t = clampExposure(eSensorModel::E, microseconds, lineLength);
    return h > 0 ? int(qint64(t) * 191325 / (qint64(h) * 1000)) : 0;
}

int exposureFromLines(int lines, int lineLength)
{
    const int estimate = int(qint64(lines) * lineLength * 500 / 191325);
    return inverseNear<int>(estimate, 0, exposureMax(eSensorModel::E, lineLength), lines,
                            [lineLength](int t) { return exposureToLines(t, lineLength); });
}

} // namespace SensorMath
