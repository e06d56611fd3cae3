// Unit conversions of the sCMOS models with extension units, and the
// device ids: the documented cases, and reading as the exact inverse of
// writing.
#include <gtest/gtest.h>

#include "camera/scmos/scmosdeviceids.h"
#include "camera/scmos/sensorconversions.h"

using M = eSensorModel;
using namespace SensorMath;

namespace {

struct GainCase
{
    M model;
    int percent;
    int code; // as the registers hold it
};

class GainWrite : public ::testing::TestWithParam<GainCase>
{
};

TEST_P(GainWrite, WritesTheRegistersAndReadsBack)
{
    const GainCase c = GetParam();
    EXPECT_EQ(gainToCode(c.model, c.percent), c.code);
    EXPECT_EQ(gainFromCode(c.model, c.code), c.percent);
}

INSTANTIATE_TEST_SUITE_P(Models, GainWrite,
                         ::testing::Values(GainCase {M::A, 150, 0x18},             // 1 x 16 + 8
                                           GainCase {M::B, 100, 3 << 8 | 32},      // coarse 3, fine 32
                                           GainCase {M::B, 800, 31 << 8 | 32},     // coarse 31, fine 32
                                           GainCase {M::D, 100, 3 << 8 | 32},
                                           GainCase {M::C, 100, 0},
                                           GainCase {M::E, 150, 0x2008},
                                           GainCase {M::F, 150, 0x2008},
                                           GainCase {M::H, 200, 0x04 << 8 | 0x00}, // x = 1024
                                           GainCase {M::G, 100, 0},
                                           GainCase {M::J, 200, 0x02 << 8 | 0x00}));

class GainInverse : public ::testing::TestWithParam<M>
{
};

// Every percent the model reads, written again, gives the same registers;
// and every percent in range, written and read, comes back as a value that
// writes the same registers.
TEST_P(GainInverse, ReadIsTheInverseOfWrite)
{
    const M m = GetParam();
    const ModelRanges r = rangesOf(m);
    for (int g = r.gainMin; g <= r.gainMax; ++g) {
        const int code = gainToCode(m, g);
        const int back = gainFromCode(m, code);
        ASSERT_GE(back, 0) << "gain " << g;
        EXPECT_EQ(gainToCode(m, back), code) << "gain " << g << " read as " << back;
        EXPECT_EQ(gainFromCode(m, gainToCode(m, back)), back);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, GainInverse, ::testing::Values(M::A, M::B, M::C, M::E, M::G, M::H, M::J));

TEST(GainRead, UnknownCoarseValueReadsAsNothing)
{
    EXPECT_EQ(gainFromCode(M::B, 5 << 8 | 40), -1);
}

TEST(GainWriteRange, OutOfRangePercentIsClamped)
{
    EXPECT_EQ(gainToCode(M::A, 5000), gainToCode(M::A, 1500));
    EXPECT_EQ(gainToCode(M::C, 10), gainToCode(M::C, 100));
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

struct TimingCase
{
    M model;
    int microseconds;
    QByteArray timing;
    int readBack;
};

class ExposureTiming : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(ExposureTiming, EncodesAndReadsBack)
{
    const TimingCase c = GetParam();
    EXPECT_EQ(exposureToTiming(c.model, c.microseconds).toHex(), c.timing.toHex());
    EXPECT_EQ(exposureFromTiming(c.model, c.timing), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ExposureTiming,
    ::testing::Values(
        // 0 us: F = 802, E = 1; 1478 us: 36 lines (F stays 802)
        TimingCase {M::A, 0, bytes({802 & 0xFF, 802 >> 8, 1, 0}), 41},
        TimingCase {M::A, 1478, bytes({802 & 0xFF, 802 >> 8, 36, 0}), 1478},
        // 10 000 us: 436 lines, C = 688, F = 1125; read back as the shortest
        // time that writes 436 lines again (9982 us)
        TimingCase {M::C, 10000, bytes({688 & 0xFF, 688 >> 8, 0, 1125 & 0xFF, 1125 >> 8, 0}), 9982},
        // 3 bytes of L = int(t x 74.25 x 2 / 2200)
        TimingCase {M::B, 10000, bytes({0, 675 >> 4, (675 << 4) & 0xFF}), 10000},
        TimingCase {M::J, 0, bytes({3100 & 0xFF, 3100 >> 8, 1, 0}), 16}));

class ExposureInverse : public ::testing::TestWithParam<M>
{
};

TEST_P(ExposureInverse, ReadIsTheInverseOfWrite)
{
    const M m = GetParam();
    for (int t = 100; t <= 2000000; t = t * 5 / 4 + 7) {
        const QByteArray timing = exposureToTiming(m, t);
        const int back = exposureFromTiming(m, timing);
        EXPECT_EQ(exposureToTiming(m, back).toHex(), timing.toHex()) << "time " << t << " read as " << back;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ExposureInverse, ::testing::Values(M::A, M::B, M::C, M::G, M::H, M::J));

TEST(ExposureLimit, TimesPastTheRegisterAreClampedNotCut)
{
    // Models B and D hold 16 bits of lines: about 0.97 s, not the 2 s of the line.
    const int most = exposureMax(M::B, 0);
    EXPECT_LT(most, 2000000);
    EXPECT_EQ(exposureToTiming(M::B, 2000000).toHex(), exposureToTiming(M::B, most).toHex());
    EXPECT_EQ(exposureFromTiming(M::B, exposureToTiming(M::B, 2000000)), exposureFromTiming(M::B, exposureToTiming(M::B, most)));
    // Models E and F: the line count register, at their line length.
    EXPECT_EQ(exposureToLines(1000000, 2200), exposureToLines(exposureMax(M::E, 2200), 2200));
    EXPECT_LE(exposureToLines(1000000, 2200), 0xFFFF);
    EXPECT_EQ(exposureMax(M::A, 0), 2000000);
}

TEST(ExposureLines, LineCountReadsBackExactly)
{
    for (int t = 100; t < 370000; t += 997) {
        const int lines = exposureToLines(t, 2200);
        EXPECT_EQ(exposureToLines(exposureFromLines(lines, 2200), 2200), lines) << t;
    }
}

// The exposure table of the models with a timing setting, written out:
// the line count from the time (exact: the table's constants as fractions),
// then the bytes of the control unit's exposure timing.
QByteArray tableTiming(M m, qint64 t)
{
    QByteArray b;
    auto put = [&b](qint64 v, int bytes, int topMask) {
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & (i == bytes - 1 && topMask ? topMask : 0xFF)));
    };
    switch (m) {
    case M::A:
    case M::J: {
        const bool a = m == M::A;
        // A: lines = int(t x 36 / 1478), frame 802, E below 798, margin 4;
        // J: lines = int(t x 840 / 13500), frame 3100, E below 3078, margin 22.
        const qint64 lines = a ? t * 36 / 1478 : t * 840 / 13500;
        const qint64 frame = a ? 802 : 3100, below = a ? 798 : 3078, margin = a ? 4 : 22;
        qint64 e = 0, f = 0;
        if (lines == 0) {
            e = 1;
            f = frame;
        } else if (lines < below) {
            e = lines;
            f = frame;
        } else if (lines + margin > 0xFFFF) {
            e = a ? 0xFFFB : 0xFFE9;
            f = 0xFFFF;
        } else {
            e = lines;
            f = lines + margin;
        }
        put(f, 2, 0);
        put(e, 2, 0);
        break;
    }
    case M::B:
    case M::D: {
        // L = int(t x 74.25 x 2 / 2200), 1 when 0
        qint64 l = t * 7425 * 2 / 220000;
        if (l == 0)
            l = 1;
        b.append(char((l >> 12) & 0xF));
        b.append(char((l >> 4) & 0xFF));
        b.append(char((l << 4) & 0xFF));
        break;
    }
    case M::C: {
        // lines = int(t x 96.098 / 2200)
        const qint64 lines = t * 96098 / 2200000;
        qint64 c = 0, f = 0;
        if (lines == 0) {
            c = 1123;
            f = 1125;
        } else if (lines > 1117) {
            c = 8;
            f = lines >= 0xFFFFFFF7LL ? 0x3FFFF : lines + 8;
        } else {
            c = 1124 - lines;
            f = 1125;
        }
        put(c, 3, 0x3);
        put(f, 3, 0x3);
        break;
    }
    case M::G: {
        // lines = int(t x 66 / 550)
        const qint64 lines = t * 66 / 550;
        qint64 c = 0, f = 0;
        if (lines == 0) {
            c = 4499;
            f = 4500;
        } else if (lines > 4490) {
            c = 9;
            f = lines >= 0xFFFF6 ? 0xFFFFF : lines + 9;
        } else {
            c = 4500 - lines;
            f = 4500;
        }
        put(c, 3, 0xF);
        put(f, 3, 0xF);
        break;
    }
    case M::H: {
        // lines = int(t x 36 / 264)
        const qint64 lines = t * 36 / 264;
        qint64 c = 0, f = 0;
        if (lines == 0) {
            c = 4549;
            f = 4550;
        } else if (lines > 4537) {
            c = 12;
            f = lines >= 0xFFFF3 ? 0xFFFFF : lines + 12;
        } else {
            c = 4550 - lines;
            f = 4550;
        }
        put(c, 2, 0);
        put(f, 3, 0xF);
        break;
    }
    default:
        break;
    }
    return b;
}

struct TableRange
{
    M model;
    int expMax; // the longest time the model's registers hold
};

void PrintTo(const TableRange& r, std::ostream* os)
{
    *os << "model " << int(r.model) << " to " << r.expMax << " us";
}

class ExposureTable : public ::testing::TestWithParam<TableRange>
{
};

// Every time from 0 to the end of the range writes the table's bytes; the
// first time of each later register value reads back as itself (the
// shortest time that writes those registers), so reading and writing again
// keeps the registers.
TEST_P(ExposureTable, EveryTimeOfTheRangeAsTheTableGives)
{
    const M m = GetParam().model;
    const int most = GetParam().expMax;
    EXPECT_EQ(exposureMax(m, 0), most);
    EXPECT_EQ(rangesOf(m).expMin, 100);
    QByteArray previous;
    int failures = 0;
    for (int t = 0; t <= most && failures < 5; ++t) {
        const QByteArray table = tableTiming(m, t);
        const QByteArray written = exposureToTiming(m, t);
        if (written != table) {
            ADD_FAILURE() << "time " << t << " writes " << written.toHex().constData() << ", the table "
                          << table.toHex().constData();
            ++failures;
        }
        if (table != previous) {
            // The zero-line case shares its registers with one line: it
            // reads as a time that writes them again.
            const int back = exposureFromTiming(m, table);
            if (tableTiming(m, back) != table || (t > 0 && back != t)) {
                ADD_FAILURE() << "time " << t << " (" << table.toHex().constData() << ") reads back as " << back;
                ++failures;
            }
            previous = table;
        }
    }
    // Longer times are held at the longest, not cut.
    EXPECT_EQ(exposureToTiming(m, 2000000).toHex(), tableTiming(m, most).toHex());
    EXPECT_EQ(exposureToTiming(m, most + 1).toHex(), tableTiming(m, most).toHex());
}

INSTANTIATE_TEST_SUITE_P(Models, ExposureTable,
                         ::testing::Values(TableRange {M::A, 2000000}, TableRange {M::C, 2000000},
                                           TableRange {M::G, 2000000}, TableRange {M::H, 2000000},
                                           // E = 0xFFFF - 22 lines: int(65513 x 13500 / 840) rounded up
                                           TableRange {M::J, 1052888}));

// Models B and D: the 16-bit line count ends the range below the line's 2 s.
TEST(ExposureTable, ModelsBAndDEveryTimeAsTheTableGives)
{
    for (M m : {M::B, M::D}) {
        const int most = exposureMax(m, 0);
        for (int t = 0; t <= most; ++t)
            ASSERT_EQ(exposureToTiming(m, t).toHex(), tableTiming(m, t).toHex()) << "time " << t;
    }
}

// Registers that no write gives (the power-on zeros) read as the zero-line
// case, the shortest time: never a negative time.
TEST(ExposureTable, ZeroedRegistersReadAsTheShortestTime)
{
    for (M m : {M::A, M::B, M::C, M::D, M::G, M::H, M::J}) {
        const QByteArray zeros(timingLength(m), '\0');
        EXPECT_EQ(exposureFromTiming(m, zeros), exposureFromTiming(m, tableTiming(m, 0))) << int(m);
        EXPECT_GE(exposureFromTiming(m, zeros), 0) << int(m);
    }
}

// Models E and F: the line count register, int(t x 191.325 / h) with h the
// line length register halved, for every time of the range.
TEST(ExposureTable, LineCountRegisterEveryTime)
{
    for (int lineLength : {2200, 3000}) {
        const qint64 h = lineLength >> 1;
        const int most = exposureMax(M::E, lineLength);
        EXPECT_EQ(most, qMin<qint64>(1000000, qint64(0xFFFF) * h * 1000 / 191325));
        int previous = -1;
        for (int t = 0; t <= most; ++t) {
            const int table = int(qint64(t) * 191325 / (h * 1000));
            ASSERT_EQ(exposureToLines(t, lineLength), table) << "time " << t;
            if (table != previous) {
                ASSERT_EQ(exposureFromLines(table, lineLength), t) << "lines " << table;
                previous = table;
            }
        }
    }
}

struct PathCase
{
    const char* path;
    bool maker;
    eCameraKind kind;
    M model;
    char edition;
};

class DevicePath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(DevicePath, Classifies)
{
    const PathCase c = GetParam();
    const QString path = QString::fromLatin1(c.path);
    EXPECT_EQ(isMakerDevice(path), c.maker);
    EXPECT_EQ(scmosKindOfPath(path), c.kind);
    EXPECT_EQ(sensorModelOfPath(path), c.model);
    EXPECT_EQ(editionModelOfPath(path), c.edition);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, DevicePath,
    ::testing::Values(PathCase {"\\\\?\\usb#vid_2ca7&pid_1200&mi_00#x", true, eScmosStandard, M::None, 0},
                      PathCase {"\\\\?\\usb#vid_2ca7&pid_1410&mi_00#x", true, eScmosSelector, M::None, 'C'},
                      PathCase {"\\\\?\\usb#vid_2ca7&pid_1510&mi_00#x", true, eScmosRegister5, M::None, 'B'},
                      PathCase {"\\\\?\\usb#vid_2ca7&pid_1511&mi_00#x", true, eScmosRegister5, M::None, 'A'},
                      PathCase {"\\\\?\\usb#vid_2ca7&pid_161d&mi_00#x", true, eScmosRegister6, M::None, 0},
                      PathCase {"\\\\?\\usb#vid_2ca7&pid_1306&mi_00#x", true, eScmosStandard, M::C, 0},
                      PathCase {"\\\\?\\usb#vid_2ca7&pid_130e&mi_00#x", true, eScmosStandard, M::B, 0},
                      PathCase {"\\\\?\\usb#vid_2ca7&pid_1303&mi_00#x", true, eScmosStandard, M::G, 0},
                      // upper-case hex is not the maker's form
                      PathCase {"\\\\?\\usb#VID_2CA7&PID_1306&mi_00#x", false, eScmosStandard, M::None, 0},
                      PathCase {"\\\\?\\usb#vid_1d6b&pid_0102&mi_00#x", false, eScmosStandard, M::None, 0}));

TEST(DevicePathText, FourLowerCaseDigits)
{
    EXPECT_EQ(usbIdText(0x2ca7, 0x0a1), QStringLiteral("vid_2ca7&pid_00a1"));
    EXPECT_TRUE(dropsLastResolution(QStringLiteral("vid_2ca7&pid_1302")));
    EXPECT_FALSE(dropsLastResolution(QStringLiteral("vid_2ca7&pid_1306")));
}

} // namespace
