// The one-push white balance's measurement and steps, without a device:
// the background of made-up frames (the brightest quarter, or a region),
// and the gains it works out against pictures that answer the gains as a
// display-encoded camera, a linear one, or not at all.
#include <QtTest>

#include <cmath>
#include <vector>

#include "camera/kvonepushbalance.h"

using B = KvOnePushBalance;

namespace {

// A top-down R,G,B frame with padded rows: a specimen colour over three
// quarters of it (the top rows) and a background below.
struct Frame
{
    int width = 64, height = 40;
    int stride = (3 * 64 + 3) & ~3;
    std::vector<uchar> bytes;

    void fill(const int specimen[3], const int background[3])
    {
        bytes.assign(size_t(stride) * height, 0xEE); // padding that must not count
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    bytes[size_t(y) * stride + 3 * x + c] = uchar(y < height * 3 / 4 ? specimen[c] : background[c]);
    }
    B::Means measure(const QRect& region = QRect()) const
    {
        return B::measure(bytes.data(), width, height, stride, region);
    }
};

// A camera under a warm lamp: each channel's background is
// level x (lamp x gain / unity)^response, clipped at 255.
struct Camera
{
    double response = 1.0 / 2.2;
    double lamp[3] = {1.3, 1.0, 0.8};
    double unity[3] = {128, 64, 128};
    double level = 170;

    B::Means background(const B::Gain gains[3]) const
    {
        Frame f;
        const int specimen[3] = {60, 20, 70};
        int bg[3];
        for (int c = 0; c < 3; ++c) {
            const double linear = lamp[c] * (gains[c].used ? gains[c].value / unity[c] : 1.0);
            bg[c] = int(std::lround(std::min(255.0, level * std::pow(linear, response))));
        }
        f.fill(specimen, bg);
        return f.measure();
    }
};

B::Gain gain(int value, int min, int max, bool used = true)
{
    B::Gain g;
    g.value = value;
    g.min = min;
    g.max = max;
    g.used = used;
    return g;
}

// Runs a balance to its end against the camera; the gains it left and the
// number of steps it wrote.
int balance(const Camera& cam, B::Gain gains[3])
{
    B b;
    b.begin(gains);
    while (b.isRunning()) {
        B::Gain now[3] = {b.gain(0), b.gain(1), b.gain(2)};
        if (b.measured(cam.background(now)))
            b.written();
    }
    for (int c = 0; c < 3; ++c)
        gains[c] = b.gain(c);
    return b.steps();
}

} // namespace

class TestOnePushBalance : public QObject
{
    Q_OBJECT

private slots:
    void brightestQuarterIsTheBackground();
    void regionIsMeasuredWhole();
    void nothingToMeasure();
    void neutralWithinTwoPerCent_data();
    void neutralWithinTwoPerCent();
    void alreadyNeutralWritesNothing();
    void redPastItsMaximumLowersGreenToo();
    void withoutGreenRedAndBlueStopAtTheirLimits();
    void aPictureThatDoesNotFollowStopsAfterThreeSteps();
};

void TestOnePushBalance::brightestQuarterIsTheBackground()
{
    Frame f;
    const int specimen[3] = {120, 40, 130};
    const int background[3] = {200, 180, 150};
    f.fill(specimen, background);
    const B::Means m = f.measure();
    QVERIFY(m.valid);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(m.rgb[c], double(background[c]));
    QCOMPARE(m.ratio(B::Red), 200.0 / 180.0);
    QCOMPARE(m.ratio(B::Blue), 150.0 / 180.0);
}

void TestOnePushBalance::regionIsMeasuredWhole()
{
    Frame f;
    const int specimen[3] = {120, 40, 130};
    const int background[3] = {200, 180, 150};
    f.fill(specimen, background);
    // All of the specimen rows: their colour, dark as it is.
    QCOMPARE(f.measure(QRect(0, 0, f.width, f.height * 3 / 4)).rgb[B::Green], 40.0);
    // Half specimen, half background, and clipped to the frame.
    const B::Means half = f.measure(QRect(0, f.height / 2, f.width * 2, f.height));
    QVERIFY(half.valid);
    QCOMPARE(half.rgb[B::Red], 160.0);
    QCOMPARE(half.rgb[B::Blue], 140.0);
}

void TestOnePushBalance::nothingToMeasure()
{
    Frame f;
    const int c[3] = {10, 10, 10};
    f.fill(c, c);
    QVERIFY(!f.measure(QRect(f.width + 5, 0, 10, 10)).valid);
    QVERIFY(!B::measure(nullptr, f.width, f.height, f.stride).valid);
    QVERIFY(!B::measure(f.bytes.data(), f.width, f.height, 2 * f.width).valid);
    // A black picture has no green to balance against: the balance ends.
    const int black[3] = {0, 0, 0};
    f.fill(black, black);
    B b;
    B::Gain gains[3] = {gain(128, 0, 255), gain(64, 0, 255), gain(128, 0, 255)};
    b.begin(gains);
    QVERIFY(!b.measured(f.measure()));
    QVERIFY(!b.isRunning());
}

void TestOnePushBalance::neutralWithinTwoPerCent_data()
{
    QTest::addColumn<double>("response");
    QTest::addColumn<int>("mostSteps");
    // Display-encoded: the first step lands; linear or steeper ones are
    // found from the first step and land on the second.
    QTest::newRow("display-encoded") << 1.0 / 2.2 << 1;
    QTest::newRow("linear") << 1.0 << 2;
    QTest::newRow("between") << 0.7 << 2;
}

void TestOnePushBalance::neutralWithinTwoPerCent()
{
    QFETCH(double, response);
    QFETCH(int, mostSteps);
    Camera cam;
    cam.response = response;
    B::Gain gains[3] = {gain(128, 0, 255), gain(64, 0, 255), gain(128, 0, 255)};
    QVERIFY(!B::isNeutral(cam.background(gains), gains));
    const int steps = balance(cam, gains);
    QVERIFY2(steps >= 1 && steps <= mostSteps, qPrintable(QString::number(steps)));
    const B::Means after = cam.background(gains);
    QVERIFY2(B::isNeutral(after, gains), qPrintable(QStringLiteral("R/G %1 B/G %2 at %3 %4 %5")
                                                          .arg(after.ratio(B::Red))
                                                          .arg(after.ratio(B::Blue))
                                                          .arg(gains[0].value)
                                                          .arg(gains[1].value)
                                                          .arg(gains[2].value)));
    QCOMPARE(gains[B::Green].value, 64); // red and blue follow green
    QVERIFY(gains[B::Red].value < 128 && gains[B::Blue].value > 128);
}

void TestOnePushBalance::alreadyNeutralWritesNothing()
{
    Camera cam;
    cam.lamp[0] = 1.01;
    cam.lamp[2] = 0.99;
    B::Gain gains[3] = {gain(128, 0, 255), gain(64, 0, 255), gain(128, 0, 255)};
    QCOMPARE(balance(cam, gains), 0);
    QCOMPARE(gains[B::Red].value, 128);
    QCOMPARE(gains[B::Blue].value, 128);
}

void TestOnePushBalance::redPastItsMaximumLowersGreenToo()
{
    // A cold lamp: red would have to rise past its top, so green and blue
    // come down with it.
    Camera cam;
    cam.lamp[0] = 0.45;
    cam.lamp[2] = 1.0;
    B::Gain gains[3] = {gain(128, 0, 255), gain(64, 0, 255), gain(128, 0, 255)};
    balance(cam, gains);
    QCOMPARE(gains[B::Red].value, 255);
    QVERIFY(gains[B::Green].value < 64);
    QVERIFY(B::isNeutral(cam.background(gains), gains));
}

void TestOnePushBalance::withoutGreenRedAndBlueStopAtTheirLimits()
{
    // Red and blue gains of 0 to 63 (unity 18 and 20) and no green gain.
    Camera cam;
    cam.unity[0] = 18;
    cam.unity[2] = 20;
    cam.lamp[0] = 0.25; // red needs more than the range gives
    B::Gain gains[3] = {gain(18, 0, 63), gain(0, 0, 0, false), gain(20, 0, 63)};
    balance(cam, gains);
    QCOMPARE(gains[B::Red].value, 63);
    QCOMPARE(gains[B::Green].value, 0);
    // Blue, which it could reach, is balanced.
    QVERIFY(std::fabs(cam.background(gains).ratio(B::Blue) - 1) <= B::kTolerance);
}

void TestOnePushBalance::aPictureThatDoesNotFollowStopsAfterThreeSteps()
{
    // The frames keep their cast whatever the gains: three writes, then the end.
    Camera cam;
    B b;
    B::Gain gains[3] = {gain(128, 0, 255), gain(64, 0, 255), gain(128, 0, 255)};
    const B::Means cast = cam.background(gains);
    b.begin(gains);
    int writes = 0;
    while (b.isRunning() && writes < 10) {
        if (b.measured(cast)) {
            b.written();
            ++writes;
        }
    }
    QCOMPARE(writes, B::kMaxSteps);
    QCOMPARE(b.steps(), B::kMaxSteps);
    QVERIFY(!b.isRunning());
    // Cancelled, a balance writes nothing more.
    b.begin(gains);
    b.cancel();
    QVERIFY(!b.measured(cast));
}

QTEST_GUILESS_MAIN(TestOnePushBalance)
#include "tst_onepushbalance.moc"
