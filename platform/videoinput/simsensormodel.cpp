/*
 * Converts between an exposure time and the bytes or registers in which a sensor model holds it,
 * and decodes the analogue gain. Reading goes from raw fields to a line count to microseconds, and
 * writing goes the other way. Both directions share the line period and, for C, G and H, one frame
 * table, so they must change together. The class keeps just the model letter; timing bytes and
 * registers belong to the caller, and absent ones read as zero.
 */
#include "simsensormodel.h"

#include <algorithm>
#include <cmath>

namespace kvvin {

namespace {

unsigned byteOf(const std::vector<uint8_t>& b, size_t i)
{
    return i < b.size() ? b[i] : 0u;
}

// Little-endian field of `count` bytes from `first`, of `bits` bits.
long long field(const std::vector<uint8_t>& b, size_t first, size_t count, int bits)
{
    long long v = 0;
    for (size_t i = 0; i < count; ++i)
        v |= static_cast<long long>(byteOf(b, first + i)) << (8 * i);
    // Bits above the field are dropped: an 18-bit field in three bytes ignores the top six bits of
    // the last one.
    return v & ((1LL << bits) - 1);
}

void putField(std::vector<uint8_t>* b, size_t first, size_t count, long long v)
{
    // A short setting grows with zeros, while bytes beyond the field keep their values.
    if (b->size() < first + count)
        b->resize(first + count, 0);
    for (size_t i = 0; i < count; ++i)
        (*b)[first + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

uint16_t reg(const SimSensorModel::Registers& regs, unsigned address)
{
    const auto it = regs.find(address);
    return it == regs.end() ? 0 : it->second;
}

// Sensors that count the exposure from a start line within the frame:
// their normal frame length, the most lines it holds, the margin of a
// grown frame and the width of the frame field.
struct StartLineFrame
{
    long long frame, most, margin;
    int bits;
    long long extra; // C counts one line more than the frame less the start
};

StartLineFrame startLineFrameOf(char model)
{
    switch (model) {
    case 'C': return {1125, 1117, 8, 18, 1};
    case 'G': return {4500, 4490, 9, 20, 0};
    default: return {4550, 4537, 12, 20, 0}; // H
    }
}

} // namespace

double SimSensorModel::linePeriod(const Registers& regs) const
{
    switch (m_model) {
    case 'A': return 1478.0 / 36.0;
    case 'J': return 13500.0 / 840.0;
    case 'B':
    case 'D': return 2200.0 / 148.5;
    case 'C': return 2200.0 / 96.098;
    case 'G': return 550.0 / 66.0;
    case 'H': return 264.0 / 36.0;
    case 'E':
    case 'F': return reg(regs, 0x300C) * 0.5 / 191.325;
    default: return 0;
    }
}

long long SimSensorModel::lines(const std::vector<uint8_t>& t, const Registers& regs) const
{
    switch (m_model) {
    case 'A':
    case 'J': return field(t, 2, 2, 16);
    case 'B':
    // Sixteen bits spread over three bytes as 4, 8 and 4: 870 lines (0x366) are stored as 00 36
    // 60.
    case 'D': return (byteOf(t, 0) & 0xF) << 12 | byteOf(t, 1) << 4 | byteOf(t, 2) >> 4;
    case 'C':
    case 'G': {
        const StartLineFrame f = startLineFrameOf(m_model);
        const long long start = field(t, 0, 3, f.bits), frame = field(t, 3, 3, f.bits);
        // The extra line counts at the normal frame length but not in a grown frame, matching the
        // writer. For C, 1000 lines are start 124 in frame 1125 (1125 - 124 - 1), and 1200 lines
        // are start 8 in frame 1208.
        return frame > f.frame ? frame - start : frame - start - f.extra;
    }
    case 'H': return field(t, 2, 3, 20) - field(t, 0, 2, 16);
    case 'E':
    case 'F': return reg(regs, 0x3012);
    default: return 0;
    }
}

double SimSensorModel::exposureMicros(const std::vector<uint8_t>& timing, const Registers& regs) const
{
    // All-zero timing gives -1 lines for C, and a start beyond the frame is negative too, hence
    // the floor of one.
    return double(std::max(1LL, lines(timing, regs))) * linePeriod(regs);
}

void SimSensorModel::setExposureMicros(double micros, std::vector<uint8_t>* t, Registers* regs) const
{
    const double period = linePeriod(*regs);
    // An unknown model, or E and F with a line length of 0, has no period to divide by, so the
    // setting stays as it was.
    if (period <= 0)
        return;
    long long n = std::max(1LL, static_cast<long long>(std::llround(micros / period)));
    switch (m_model) {
    case 'A':
    case 'J': {
        const bool a = m_model == 'A';
        const long long frame = a ? 802 : 3100, below = a ? 798 : 3078, margin = a ? 4 : 22;
        // The limit leaves room for the margin, so the frame length still fits in 16 bits. The two
        // frame cases meet without a jump: for A, 798 + 4 = 802.
        n = std::min(n, 0xFFFF - margin);
        putField(t, 0, 2, n < below ? frame : n + margin);
        putField(t, 2, 2, n);
        break;
    }
    case 'B':
    case 'D':
        n = std::min(n, 0xFFFFLL);
        putField(t, 0, 1, (n >> 12) & 0xF);
        putField(t, 1, 1, (n >> 4) & 0xFF);
        putField(t, 2, 1, (n << 4) & 0xFF);
        break;
    case 'C':
    case 'G':
    case 'H': {
        const StartLineFrame f = startLineFrameOf(m_model);
        // Keeps the grown frame, n plus margin, inside its field: for C at most 262135 lines.
        n = std::min(n, (1LL << f.bits) - 1 - f.margin);
        const bool fits = n <= f.most;
        const long long start = fits ? f.frame - f.extra - n : f.margin;
        const long long frame = fits ? f.frame : n + f.margin;
        const size_t startBytes = m_model == 'H' ? 2 : 3;
        putField(t, 0, startBytes, start);
        putField(t, startBytes, 3, frame);
        break;
    }
    case 'E':
    case 'F':
        (*regs)[0x3012] = static_cast<uint16_t>(std::min(n, 0xFFFFLL));
        break;
    default:
        break;
    }
}

double SimSensorModel::gain(const Registers& regs) const
{
    switch (m_model) {
    case 'A': return reg(regs, 0x350B) / 16.0;
    case 'B':
    case 'D': // coarse 3, 7, 15, 31 doubles, the fine step is 1/32
        // For example, coarse 7 and fine 48 give 2 * 1.5 = 3.
        return (reg(regs, 0x3E08) + 1) / 4.0 * (reg(regs, 0x3E09) & 0xFF) / 32.0;
    case 'C': return std::pow(10.0, (reg(regs, 0x3014) & 0xFF) * 0.015);
    case 'E':
    case 'F': {
        const unsigned v = reg(regs, 0x305E);
        // Whole steps sit in bits 4 to 6 and sixteenths in bits 0 to 3: 0x25 is 2 + 1 + 5/16 =
        // 3.3125.
        return ((v >> 4) & 7) + 1 + (v & 0xF) / 16.0;
    }
    case 'G': return std::pow(10.0, ((reg(regs, 0x30E9) & 0xFF) << 8 | (reg(regs, 0x30E8) & 0xFF)) * 0.015);
    case 'H': {
        const unsigned u = (reg(regs, 0x300B) & 0xFF) << 8 | (reg(regs, 0x300A) & 0xFF);
        // 1024 gives a factor of 2; from 2048 on the divisor would be zero or negative, so the
        // gain falls back to unity.
        return u < 2048 ? 2048.0 / (2048 - u) : 1.0;
    }
    case 'J': {
        const unsigned u = (reg(regs, 0x204) & 0xFF) << 8 | (reg(regs, 0x205) & 0xFF);
        return u < 1024 ? 1024.0 / (1024 - u) : 1.0;
    }
    default: return 1.0;
    }
}

} // namespace kvvin
