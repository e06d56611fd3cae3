// The flips of every simulated sCMOS model through the side dock's flip
// panel, with the live picture compared: each box mirrors the picture its
// way, both together turn it by half a turn, unticking one keeps the other,
// the camera opened again with both stored shows both, and a recording
// takes the orientation of the live picture.
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/edition.h"
#include "camera/cameraparam.h"
#include "camera/kvcamera.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvflippanel.h"
#include "support_simrig.h"
#include "tests/support/programsettings.h"

using C = CameraParam;

namespace {

// How one picture lies against another of the same field.
enum class Turn { Same, MirroredLeftRight, MirroredUpDown, HalfTurn, Unclear };

const char* turnName(Turn t)
{
    switch (t) {
    case Turn::Same: return "same";
    case Turn::MirroredLeftRight: return "mirrored left to right";
    case Turn::MirroredUpDown: return "mirrored top to bottom";
    case Turn::HalfTurn: return "half a turn";
    default: return "unclear";
    }
}

// A coarse grey copy of a picture, about 96 samples wide, with its mean
// taken out and scaled to unit deviation (a picture a little brighter or
// darker lies the same way).
struct Grid
{
    int w = 0, h = 0;
    std::vector<float> v;
    float at(int x, int y) const { return v[size_t(y) * size_t(w) + size_t(x)]; }
};

Grid gridOf(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB888);
    const int f = qMax(1, img.width() / 96);
    Grid g;
    g.w = img.width() / f;
    g.h = img.height() / f;
    g.v.assign(size_t(g.w) * size_t(g.h), 0.f);
    for (int y = 0; y < g.h * f; ++y) {
        const uchar* p = img.constScanLine(y);
        for (int x = 0; x < g.w * f; ++x, p += 3)
            g.v[size_t(y / f) * size_t(g.w) + size_t(x / f)] += float(p[0] + p[1] + p[2]) / float(3 * f * f);
    }
    double sum = 0, squares = 0;
    for (float v : g.v) {
        sum += v;
        squares += double(v) * v;
    }
    const double n = double(qMax<size_t>(1, g.v.size()));
    const double mean = sum / n;
    const double deviation = std::sqrt(qMax(1e-6, squares / n - mean * mean));
    for (float& v : g.v)
        v = float((v - mean) / deviation);
    return g;
}

// The smallest mean difference of b against a over shifts of up to s
// samples each way (the specimen drifts slowly under the camera).
double shiftedDifference(const Grid& a, const Grid& b, int s)
{
    double best = 1e9;
    for (int dy = -s; dy <= s; ++dy) {
        for (int dx = -s; dx <= s; ++dx) {
            double sum = 0;
            long n = 0;
            for (int y = s; y < a.h - s; ++y)
                for (int x = s; x < a.w - s; ++x, ++n)
                    sum += std::fabs(a.at(x, y) - b.at(x + dx, y + dy));
            best = qMin(best, sum / double(qMax(1L, n)));
        }
    }
    return best;
}

// The way picture lies against reference: the orientation of the
// reference that matches it, when it matches clearly better than the others.
Turn turnOf(const QImage& picture, const QImage& reference)
{
    if (picture.isNull() || picture.size() != reference.size())
        return Turn::Unclear;
    const Grid p = gridOf(picture);
    const Turn turns[4] = {Turn::Same, Turn::MirroredLeftRight, Turn::MirroredUpDown, Turn::HalfTurn};
    double d[4];
    for (int i = 0; i < 4; ++i) {
        const bool lr = turns[i] == Turn::MirroredLeftRight || turns[i] == Turn::HalfTurn;
        const bool ud = turns[i] == Turn::MirroredUpDown || turns[i] == Turn::HalfTurn;
        d[i] = shiftedDifference(p, gridOf(reference.mirrored(lr, ud)), 10);
    }
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (d[i] < d[best])
            best = i;

    for (int i = 0; i < 4; ++i)
        if (i != best && d[best] > 0.5 * d[i])
            return Turn::Unclear;
    return turns[best];
}

// The first frame of a SER file (frames top-down), as R,G,B.
QImage firstSerFrame(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray head = f.read(178);
    if (head.size() != 178)
        return QImage();
    auto int32 = [&](int at) {
        return int(quint8(head[at]) | quint8(head[at + 1]) << 8 | quint8(head[at + 2]) << 16
                   | quint32(quint8(head[at + 3])) << 24);
    };
    const int colour = int32(18), width = int32(26), height = int32(30), depth = int32(34);
    if (width <= 0 || height <= 0 || depth != 8 || (colour != 100 && colour != 101))
        return QImage();
    const QByteArray bytes = f.read(qint64(width) * height * 3);
    if (bytes.size() != width * height * 3)
        return QImage();
    QImage img(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        memcpy(img.scanLine(y), bytes.constData() + qsizetype(y) * width * 3, size_t(width) * 3);
    return colour == 101 ? img.rgbSwapped() : img;
}

} // namespace

class TestScmosFlips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bothFlipsTurnByHalf_data();
    void bothFlipsTurnByHalf();

private:
    QTemporaryDir m_dir;
};

void TestScmosFlips::initTestCase()
{
    QVERIFY(m_dir.isValid());
    kvsim::setUp("none", "none", "plain, camA, camB, camC, camD, camE, camF, camG, camH, camJ, k4, k5, k5b, k6");
    QSettings s = kvtest::programSettings();
    s.setValue("SavePath_Video", m_dir.path());
    s.setValue("SaveType_Video", 1); // SER: frames as they were recorded
    s.setValue("SaveRules_Video", 4);
}

void TestScmosFlips::bothFlipsTurnByHalf_data()
{
    QTest::addColumn<QString>("name");
    for (const char* n : {"Sim sCMOS S1", "Sim sCMOS XA", "Sim sCMOS XB", "Sim sCMOS XC", "Sim sCMOS XD",
                          "Sim sCMOS XE", "Sim sCMOS XF", "Sim sCMOS XG", "Sim sCMOS XH", "Sim sCMOS XJ",
                          "Sim sCMOS K6"})
        QTest::newRow(n) << QString::fromLatin1(n);
    QTest::newRow("K4") << QString::fromUtf8(oemCameraModelC());
    QTest::newRow("K5") << QString::fromUtf8(oemCameraModelB());
    QTest::newRow("K5B") << QString::fromUtf8(oemCameraModelA());
}

void TestScmosFlips::bothFlipsTurnByHalf()
{
    QFETCH(QString, name);
    kvsim::Rig rig;
    QVERIFY(rig.open(eScmosStandard, name));
    // The picture keeps its exposure, also when the camera is opened again.
    rig.switchAutoExposureOff();
    QCheckBox* vertical = rig.flip->vFlipBox();
    QCheckBox* horizontal = rig.flip->hFlipBox();
    QVERIFY(vertical->isEnabled() && horizontal->isEnabled());
    QVERIFY(!vertical->isChecked() && !horizontal->isChecked());
    // Frames already on their way show the orientation before a click;
    // the new one follows within a few.
    auto awaitTurn = [&](const QImage& reference, Turn turn) {
        Turn seen = Turn::Unclear;
        const QImage frame = rig.frameWhere([&](const QImage& f) { return (seen = turnOf(f, reference)) == turn; });
        return qMakePair(seen, frame);
    };
    // Each picture is compared with one taken just before the click (the
    // specimen drifts under the camera).
    const QImage upright = rig.nextFrame();
    vertical->click();
    auto got = awaitTurn(upright, Turn::MirroredUpDown);
    QVERIFY2(got.first == Turn::MirroredUpDown, turnName(got.first));

    // Horizontal too: from the vertical flip, a mirror left to right.
    horizontal->click();
    QVERIFY(vertical->isChecked() && horizontal->isChecked());
    got = awaitTurn(got.second, Turn::MirroredLeftRight);
    QVERIFY2(got.first == Turn::MirroredLeftRight, turnName(got.first));

    // Vertical unticked: the horizontal flip stays.
    vertical->click();
    got = awaitTurn(got.second, Turn::MirroredUpDown);
    QVERIFY2(got.first == Turn::MirroredUpDown, turnName(got.first));
    QCOMPARE(rig.cam->currentParams()[C::HFlip].value, 1);
    QCOMPARE(rig.cam->currentParams()[C::VFlip].value, 0);
    horizontal->click();
    got = awaitTurn(got.second, Turn::MirroredLeftRight);
    QVERIFY2(got.first == Turn::MirroredLeftRight, turnName(got.first));

    // From upright, both boxes: half a turn.
    const QImage upright2 = got.second;
    vertical->click();
    horizontal->click();
    got = awaitTurn(upright2, Turn::HalfTurn);
    QVERIFY2(got.first == Turn::HalfTurn, turnName(got.first));

    // A recording takes the live picture's orientation.
    QPushButton* record = rig.capture->recordButton();
    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(rig.cam->isRecording());
    const QImage live = rig.nextFrame(3);
    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(!rig.cam->isRecording());
    const QString path = rig.window->statusBar()->currentMessage();
    QVERIFY2(path.endsWith(QLatin1String(".ser")), qPrintable(path));
    const QImage recorded = firstSerFrame(path);
    QCOMPARE(recorded.size(), live.size());
    QCOMPARE(turnOf(recorded, live), Turn::Same);

    // Opened again with both stored: both boxes ticked, and unticking both
    // turns the picture by half a turn: both flips were in force.
    QVERIFY(kvtest::closeModalsDuring([&] { rig.window->tabWidget()->closeWidgetAt(0); }).isEmpty());
    QVERIFY(!rig.ctrl->isCameraOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(rig.reopen());
    QVERIFY(rig.flip->vFlipBox()->isChecked() && rig.flip->hFlipBox()->isChecked());
    QCOMPARE(rig.cam->currentParams()[C::HFlip].value, 1);
    QCOMPARE(rig.cam->currentParams()[C::VFlip].value, 1);
    const QImage reopened = rig.nextFrame();
    rig.flip->vFlipBox()->click();
    rig.flip->hFlipBox()->click();
    got = awaitTurn(reopened, Turn::HalfTurn);
    QVERIFY2(got.first == Turn::HalfTurn, turnName(got.first));
}

QTEST_MAIN(TestScmosFlips)
#include "tst_scmosflips.moc"
