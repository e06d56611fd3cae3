// The side dock's camera panels against simulated cameras opened in the
// program's main window, driven through their own widgets: each change
// goes through the control container to the camera, comes back as the
// camera's event into the panel, and shows in the live picture the way it
// should.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include "base/texttable.h"
#include "camera/cameraparam.h"
#include "camera/kvcamera.h"
#include "camera/kvdfc.h"
#include "camera/sdkentrytable.h"
#include "kovracam_api.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvdfcpanel.h"
#include "panels/kvexpcontrols.h"
#include "panels/kvflippanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvhistwidget.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvnexppanel.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvtwbpanel.h"
#include "support_panels.h"
#include "support_simrig.h"

using C = CameraParam;
using kvsim::channelMeans;

namespace {
// Drops the values and keeps the event codes in arrival order, duplicates included, for checks
// that only ask whether a kind of event came.
QList<int> codes(const QList<QPair<int, int>>& events)
{
    QList<int> c;
    for (const auto& e : events)
        c << e.first;
    return c;
}

// Code and value must match in the same event; where it stands in the list does not matter. A
// right code with a wrong value does not count.
bool hasEvent(const QList<QPair<int, int>>& events, int code, int value)
{
    return events.contains(qMakePair(code, value));
}

// Writes an option straight through the SDK table to the open device, past the panels and the
// control container. The call's result is dropped, so a refused option shows only in the checks
// that follow.
void putOption(KvCamera* cam, unsigned option, int value)
{
    sdkEntry<PKovracam_put_Option>(&SdkEntryTable::Kovracam_put_Option)(cam->deviceHandle(), option, value);
}

// Pixels of any channel above the limit.
int brightPixels(const QImage& img, int limit)
{
    // Expects three bytes per pixel. A pixel counts once however many of its channels pass the
    // limit, and a value equal to the limit does not count.
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* p = img.constScanLine(y);
        for (int x = 0; x < img.width() * 3; x += 3)
            if (p[x] > limit || p[x + 1] > limit || p[x + 2] > limit)
                ++n;
    }
    return n;
}

// Share of green values in the shadow band an 8-bit converter cannot give.
double shadowBandShare(const QImage& img)
{
    // Green is the middle byte, so the result is the same for RGB and BGR order. The band is 9 to
    // 16 inclusive; 250 such pixels in a 100 by 100 frame give 0.025.
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* p = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x)
            if (p[x * 3 + 1] >= 9 && p[x * 3 + 1] <= 16)
                ++n;
    }
    // An empty image gives 0.0 / 0.0, which is not a number and fails any greater-than check made
    // on it.
    return double(n) / (double(img.width()) * img.height());
}

// The cast gives null when the rig's white balance panel is of another class, so the tests verify
// the result before they use it.
KvTWBPanel* twb(const kvsim::Rig& rig)
{
    return qobject_cast<KvTWBPanel*>(rig.wb);
}

// The exposure time the camera takes for the slider's position.
qint64 timeOfSlider(const kvsim::Rig& rig)
{
    // The slider position is turned into a time and then quantized, because the camera's own value
    // is compared for equality and an unrounded time could miss it.
    return rig.ctrl->quantizeExpTime(rig.cam->sliderPosToExpTime(rig.exposure().time->value()));
}

// Reads the camera's parameters afresh on each call, so the polling checks see a value that
// arrives late.
qint64 expTime(const kvsim::Rig& rig)
{
    return rig.cam->currentParams()[C::ExposureTime].value;
}

// A camera per row: kind and a part of its listed name.
void cameraRows(const QList<eCameraKind>& kinds)
{
    // Rows come out in the fixed order below, whatever the order of the kinds in the list; a kind
    // not named here adds no row.
    QTest::addColumn<eCameraKind>("kind");
    QTest::addColumn<QString>("name");
    if (kinds.contains(eCameraUsb))
        QTest::newRow("usb colour") << eCameraUsb << QStringLiteral("Colour");
    if (kinds.contains(eCameraNet))
        QTest::newRow("network colour") << eCameraNet << QString();
    if (kinds.contains(eScmosStandard))
        QTest::newRow("scmos") << eScmosStandard << QString();
}
} // namespace

// Drives the panels of a simulated camera and checks each change at several places: the camera's
// parameters, its events, the panel's own texts and the picture. Each test opens its own rig, so
// no setting carries over to the next. A test mostly drops the collected events, acts on a widget,
// then compares. Pictures need more care, since frames made before a change can still arrive after
// it, so many checks wait for a frame that fits.
class TestPanelsLive : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, so the simulated cameras are set up before any rig
    // opens one.
    void initTestCase() { kvsim::setUp("colour, mono", "colour", "camC"); }

    void longerExposureBrightens_data() { cameraRows({ eCameraUsb, eCameraNet, eScmosStandard }); }
    void longerExposureBrightens();
    void exposureSliderStaysInRange();
    void gainBrightens();
    void whiteBalanceTemperatureShiftsRedAndBlue();
    void whiteBalanceRoundTripsWithoutDrift();
    void saturationZeroGreys_data() { cameraRows({ eCameraUsb, eCameraNet, eScmosStandard }); }
    void saturationZeroGreys();
    void chromaGreyGivesGreyFrame();
    void flipsMirror_data();
    void flipsMirror();
    void higherBitDepthFillsShadows();
    void histogramShowsAndLevelsChangePicture();
    void histogramChannelsFromTheCamera();
    void darkFieldCaptureCorrectsHotPixels();
    void coolerFollowsTarget();
    void miscDefaultsComeBack();
};

// Compares three slider positions, the shortest time, a quarter of the way and the longest, in
// that order, because each brightness limit is built from the positions before it.
void TestPanelsLive::longerExposureBrightens()
{
    QFETCH(eCameraKind, kind);
    QFETCH(QString, name);
    kvsim::Rig rig;
    QVERIFY(rig.open(kind, name));
    // With automatic exposure on, the camera could change the time by itself and the comparisons
    // with the slider would not hold.
    rig.switchAutoExposureOff();
    QSlider* s = rig.exposure().time;
    QVERIFY(s && s->isEnabled());
    // Shortest time by keyboard, then a drag to a quarter of the way, then
    // the longest time by keyboard.
    QTest::keyClick(s, Qt::Key_Home);
    QCOMPARE(s->value(), s->minimum());
    // Both sides are evaluated again on each poll, so the camera has time to take the value after
    // the key press.
    QTRY_COMPARE_WITH_TIMEOUT(expTime(rig), timeOfSlider(rig), kvtest::kFrameWaitMs);
    const qint64 shortest = expTime(rig);
    const double dark = channelMeans(rig.nextFrame()).luma();
    // Empties the event list, so the exposure event looked for below must come from the drag.
    rig.takeEvents();
    // The offset is taken from the minimum: a slider from 0 to 400 is dragged to 100.
    kvsim::dragSlider(s, s->minimum() + (s->maximum() - s->minimum()) / 4);
    const qint64 t = expTime(rig);
    QVERIFY2(t > shortest, qPrintable(QString("%1 -> %2").arg(shortest).arg(t)));
    const auto events = rig.takeEvents();
    QVERIFY(codes(events).contains(eEvtExposureTime));
    // Events carry int values, hence the narrowing from the 64-bit time.
    QVERIFY(hasEvent(events, eEvtExposureTime, int(t)));
    QCOMPARE(rig.exposure().timeButton->text(), rig.expTimeText(quint64(t)));
    // Frames exposed with the old time may come first, so this waits for one that is clearly
    // brighter. The check after it repeats the condition to report both levels.
    const double quarter =
        channelMeans(rig.frameWhere([&](const QImage& f) { return channelMeans(f).luma() > dark + 20; })).luma();
    QVERIFY2(quarter > dark + 20, qPrintable(QString("%1 -> %2").arg(dark).arg(quarter)));
    QTest::keyClick(s, Qt::Key_End);
    QCOMPARE(s->value(), s->maximum());
    QTRY_COMPARE_WITH_TIMEOUT(expTime(rig), timeOfSlider(rig), kvtest::kFrameWaitMs);
    QVERIFY(expTime(rig) > t);
    // The button's text is polled too, as it may follow the camera's value with a delay.
    QTRY_COMPARE_WITH_TIMEOUT(rig.exposure().timeButton->text(), rig.expTimeText(quint64(expTime(rig))),
                              kvtest::kFrameWaitMs);
    // Brighter than at the shortest time, and no darker than at a quarter
    // (which may already fill the sensor).
    const auto brightest = [&](const QImage& f) {
        // Both limits must hold. With dark 30 and quarter 250, a last frame of 249 passes because
        // it is above 50 and above 247, so a picture that is already full may vary a little.
        const double l = channelMeans(f).luma();
        return l > dark + 20 && l > quarter - 3;
    };
    const QImage last = rig.frameWhere(brightest);
    QVERIFY2(brightest(last),
             qPrintable(QString("%1 -> %2 -> %3").arg(dark).arg(quarter).arg(channelMeans(last).luma())));
}

void TestPanelsLive::exposureSliderStaysInRange()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    rig.switchAutoExposureOff();
    // A copy taken before the first key, so the limits stay the same throughout the test.
    const ParamItem range = rig.cam->currentParams()[C::ExposureTime];
    QSlider* s = rig.exposure().time;
    // The order matters: Page Down starts from the top end and Page Up from the bottom end, so the
    // steps next to both limits are tried as well as the limits.
    for (Qt::Key k : { Qt::Key_End, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_PageUp, Qt::Key_Right }) {
        QTest::keyClick(s, k);
        QCoreApplication::processEvents();
        // The second pass picks up work that was queued during the first, before the value is
        // read.
        QCoreApplication::processEvents();
        const qint64 v = rig.cam->currentParams()[C::ExposureTime].value;
        QVERIFY2(v >= range.min && v <= range.max, qPrintable(QString::number(v)));
    }
    // Every position of the slider maps inside the camera's range.
    for (int p = s->minimum() - 2; p <= s->maximum() + 2; ++p) {
        // The loop goes two positions past each end on purpose: for a slider from 0 to 400 it
        // tries -2 to 402, and the conversion must keep those in range too.
        const int t = rig.cam->sliderPosToExpTime(p);
        QVERIFY2(t >= range.min && t <= range.max, qPrintable(QString("%1 -> %2").arg(p).arg(t)));
    }
}

void TestPanelsLive::gainBrightens()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    // Taken while automatic exposure still runs; this is the reference that the darkened picture
    // has to fall below.
    const double autoLevel = channelMeans(rig.nextFrame()).luma();
    rig.switchAutoExposureOff();
    // The shortest time leaves room above the picture, so a higher gain can show as brightness
    // instead of being clipped.
    QTest::keyClick(rig.exposure().time, Qt::Key_Home);
    QTRY_COMPARE_WITH_TIMEOUT(expTime(rig), rig.cam->currentParams()[C::ExposureTime].min, kvtest::kFrameWaitMs);
    QSlider* g = rig.exposure().gain;
    QTest::keyClick(g, Qt::Key_Home);
    QCOMPARE(rig.cam->currentParams()[C::ExposureAGain].value, qint64(g->minimum()));
    // The shortest time at the lowest gain is well below the automatic
    // level; frames made before the change can still arrive on a slow run.
    const double low =
        channelMeans(rig.frameWhere([&](const QImage& f) { return channelMeans(f).luma() < autoLevel - 10; }))
            .luma();
    QVERIFY2(low < autoLevel - 10, qPrintable(QString("%1 -> %2").arg(autoLevel).arg(low)));
    rig.takeEvents();
    // A third of the way up: a range from 100 to 500 gives 100 + 400 / 3 = 233 in whole numbers.
    kvsim::dragSlider(g, g->minimum() + (g->maximum() - g->minimum()) / 3);
    // Reads back where the slider really landed; the camera, the event and the label are compared
    // with that and not with the requested position.
    const int gain = g->value();
    QVERIFY(gain > g->minimum());
    QCOMPARE(rig.cam->currentParams()[C::ExposureAGain].value, qint64(gain));
    QVERIFY(hasEvent(rig.takeEvents(), eEvtGainSet, gain));
    QCOMPARE(rig.exposure().gainValue->text(), rig.gainText(gain));
    const double high =
        channelMeans(rig.frameWhere([&](const QImage& f) { return channelMeans(f).luma() > low + 10; })).luma();
    QVERIFY2(high > low + 10, qPrintable(QString("%1 -> %2").arg(low).arg(high)));
}

void TestPanelsLive::whiteBalanceTemperatureShiftsRedAndBlue()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    QVERIFY(twb(rig));
    QSlider* t = twb(rig)->tempSlider();
    // The target is a slider value, here a temperature. What the slider ends on is read back,
    // since a drag need not hit 3000 exactly.
    kvsim::dragSlider(t, 3000);
    const int low = t->value();
    QCOMPARE(rig.cam->currentParams()[C::WhiteBalanceTemp].value, qint64(low));
    QVERIFY(hasEvent(rig.takeEvents(), eEvtTemperature, low));
    const kvsim::Means warm = channelMeans(rig.nextFrame());
    kvsim::dragSlider(t, 12000);
    const int high = t->value();
    // The drags ask for values 9000 apart; at least 5000 must remain, or the colour comparison
    // below would rest on too small a change.
    QVERIFY(high > low + 5000);
    QCOMPARE(twb(rig)->tempValue()->text(), QString::number(high));
    const kvsim::Means cold = channelMeans(rig.nextFrame());
    // A higher white-balance temperature lifts red against blue.
    QVERIFY2(cold.r / cold.b > 1.2 * (warm.r / warm.b),
             qPrintable(QString("r/b %1 -> %2").arg(warm.r / warm.b).arg(cold.r / cold.b)));
}

void TestPanelsLive::whiteBalanceRoundTripsWithoutDrift()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    KvTWBPanel* wb = twb(rig);
    QVERIFY(wb);
    QSlider* tint = wb->tintSlider();
    // The keys alternate, starting with Right, so five rounds end one step to the right. Slider,
    // camera and label must agree after each one, which would show a value altered on its way
    // back.
    for (int round = 0; round < 5; ++round) {
        QTest::keyClick(tint, round % 2 ? Qt::Key_Left : Qt::Key_Right);
        const int v = tint->value();
        QCOMPARE(rig.cam->currentParams()[C::WhiteBalanceTint].value, qint64(v));
        QCOMPARE(wb->tintValue()->text(), QString::number(v));
    }
    // The defaults come back as events and land where the camera says.
    rig.takeEvents();
    wb->defaultsButton()->click();
    const auto events = rig.takeEvents();
    const int defTemp = int(rig.cam->defaultParams()[C::WhiteBalanceTemp].value);
    const int defTint = int(rig.cam->defaultParams()[C::WhiteBalanceTint].value);
    QVERIFY(hasEvent(events, eEvtTint, defTint));
    QVERIFY(hasEvent(events, eEvtTemperature, defTemp));
    QCOMPARE(wb->temp(), defTemp);
    QCOMPARE(wb->tint(), defTint);
    int temp = 0, tnt = 0;
    // Asks the device itself and not the camera object's stored parameters, so a default that
    // reached only the panel would fail here.
    sdkEntry<PKovracam_get_TempTint>(&SdkEntryTable::Kovracam_get_TempTint)(rig.cam->deviceHandle(), &temp, &tnt);
    QCOMPARE(temp, defTemp);
    QCOMPARE(tnt, defTint);
}

void TestPanelsLive::saturationZeroGreys()
{
    QFETCH(eCameraKind, kind);
    QFETCH(QString, name);
    kvsim::Rig rig;
    QVERIFY(rig.open(kind, name));
    QVERIFY(!rig.color->isHidden());
    QSlider* sat = rig.color->slider(KvColorPanel::Saturation);
    QVERIFY(sat->isEnabled());
    const kvsim::Means before = channelMeans(rig.nextFrame());
    QTest::keyClick(sat, Qt::Key_Home);
    // The test uses the slider's minimum, whatever that value is, and expects the camera, the
    // event and the label to show it.
    const qint64 lowest = sat->minimum();
    QCOMPARE(rig.cam->currentParams()[C::Saturation].value, lowest);
    QVERIFY(hasEvent(rig.takeEvents(), eEvtSaturation, int(lowest)));
    QCOMPARE(rig.color->valueLabel(KvColorPanel::Saturation)->text(), QString::number(lowest));
    // Distance of red and blue from green, 0 for a grey mean: means of 120, 100 and 90 give 20 +
    // 10 = 30.
    const auto spread = [](const kvsim::Means& m) { return qAbs(m.r - m.g) + qAbs(m.b - m.g); };
    const kvsim::Means after =
        channelMeans(rig.frameWhere([&](const QImage& f) { return spread(channelMeans(f)) < 4; }));
    const double spreadBefore = spread(before);
    const double spreadAfter = spread(after);
    // Both limits are needed: from a spread of 30 the result must be below 4, while from 9 it must
    // be below 3.
    QVERIFY2(spreadAfter < spreadBefore / 3 && spreadAfter < 4,
             qPrintable(QString("%1 -> %2").arg(spreadBefore).arg(spreadAfter)));
}

void TestPanelsLive::chromaGreyGivesGreyFrame()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    rig.chroma->greyRadio()->click();
    QCOMPARE(rig.cam->currentParams()[C::MonochromeEnable].value, qint64(1));
    QVERIFY(hasEvent(rig.takeEvents(), eEvtColorMode, 1));
    // The histogram follows the camera: grey only.
    QCOMPARE(rig.hist->channelCombo()->count(), 1);
    // Counts pixels whose three bytes are not all equal, with no tolerance. The pointer is fetched
    // anew for each row, so padding at the row's end is not read as pixels.
    const auto colouredPixels = [](const QImage& frame) {
        int coloured = 0;
        for (int y = 0; y < frame.height(); ++y) {
            const uchar* p = frame.constScanLine(y);
            for (int x = 0; x < frame.width(); ++x, p += 3)
                if (p[0] != p[1] || p[1] != p[2])
                    ++coloured;
        }
        return coloured;
    };
    // Frames made before the switch may still be on their way (more of them
    // on a busy machine): a grey one must come, and every frame after it is
    // grey too.
    QCOMPARE(colouredPixels(rig.frameWhere([&](const QImage& f) { return colouredPixels(f) == 0; })), 0);
    QCOMPARE(colouredPixels(rig.nextFrame()), 0);
    rig.chroma->colorRadio()->click();
    QCOMPARE(rig.hist->channelCombo()->count(), 4);
    const kvsim::Means colour = channelMeans(rig.frameWhere([&](const QImage& f) { return colouredPixels(f) > 0; }));
    // One coloured pixel is enough to end the wait above, so the means must also differ by more
    // than 2 to show that colour is really back.
    QVERIFY(qAbs(colour.r - colour.b) > 2);
}

void TestPanelsLive::flipsMirror_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("horizontal") << true;
    QTest::newRow("vertical") << false;
}

void TestPanelsLive::flipsMirror()
{
    QFETCH(bool, horizontal);
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    // The comparisons below are exact, pixel by pixel, so they need a picture that stays equal
    // from frame to frame. It must be set before the reference frame is taken.
    putOption(rig.cam, KOVRACAM_OPTION_SIM_PATTERN, 1);
    const QImage before = rig.nextFrame();
    QCheckBox* box = horizontal ? rig.flip->hFlipBox() : rig.flip->vFlipBox();
    QVERIFY(box->isEnabled());
    box->click();
    QCOMPARE(rig.cam->currentParams()[horizontal ? C::HFlip : C::VFlip].value, qint64(1));
    // The two flags are opposites, so the reference is mirrored along exactly one axis, the one
    // whose box was clicked.
    const QImage mirrored = before.mirrored(horizontal, !horizontal);
    // Frames already on their way show the old orientation; the new one
    // follows within a few.
    QTRY_VERIFY_WITH_TIMEOUT(rig.nextFrame(1) == mirrored, kvtest::kFrameWaitMs);
    // The second click undoes the flip, and the picture must match the first frame exactly again.
    box->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.nextFrame(1) == before, kvtest::kFrameWaitMs);
}

void TestPanelsLive::higherBitDepthFillsShadows()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    rig.switchAutoExposureOff();
    // The shortest time darkens the picture, which moves pixels towards the shadow band that is
    // measured.
    QTest::keyClick(rig.exposure().time, Qt::Key_Home);
    QTRY_COMPARE_WITH_TIMEOUT(expTime(rig), rig.cam->currentParams()[C::ExposureTime].min, kvtest::kFrameWaitMs);
    rig.misc->setDenoise(100, 0, 0); // less noise, clearer converter steps
    QVERIFY(rig.bitdepth->eightBitRadio()->isChecked());
    QVERIFY(rig.bitdepth->highDepthRadio()->isEnabled());
    QVERIFY(rig.bitdepth->highDepthRadio()->text().endsWith("-bit"));
    const double eight = shadowBandShare(rig.nextFrame());
    rig.bitdepth->highDepthRadio()->click();
    QCOMPARE(rig.cam->currentParams()[C::BitDepth].value, qint64(1));
    const double high = shadowBandShare(rig.nextFrame());
    // The added 0.01 keeps the check meaningful when the 8-bit share is 0: more than one percent
    // is then still required. A share of 0.02 asks for more than 0.05.
    QVERIFY2(high > 2 * eight + 0.01, qPrintable(QString("%1 -> %2").arg(eight).arg(high)));
}

namespace {
// Mean bin number weighted by the counts: 10 counts in bin 100 and 30 in bin 200 give 175. A
// histogram without counts gives -1, so a wait for a value above 0 does not end on an empty one.
double meanBin(const KvHistWidget* w, int channel)
{
    double sum = 0, weight = 0;
    for (int i = 0; i < KvHistWidget::kBins; ++i) {
        sum += i * double(w->bin(channel, i));
        weight += w->bin(channel, i);
    }
    return weight > 0 ? sum / weight : -1;
}
} // namespace

void TestPanelsLive::histogramShowsAndLevelsChangePicture()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    rig.switchAutoExposureOff();
    // The container feeds the open histogram panel.
    QVERIFY(!rig.hist->isHidden() && !rig.hist->isCollapsed());
    KvHistWidget* w = rig.hist->histWidget();
    QTRY_VERIFY_WITH_TIMEOUT(meanBin(w, 1) > 0, kvtest::kFrameWaitMs);
    const double before = channelMeans(rig.nextFrame()).luma();
    // Drag the RGB high handle down to the middle: the picture brightens.
    w->resize(255, w->height());
    const int y = w->height() / 2;
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(255, y));
    // Built by hand so that the move states the left button as held, which makes it a drag. The
    // changed button is none, since a move presses nothing.
    QMouseEvent move(QEvent::MouseMove, QPointF(128, y), w->mapToGlobal(QPoint(128, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(128, y));
    // Checking channels 0 and 2 shows that the handle moves the colour channels together, first in
    // the widget and then, below, in the device.
    QCOMPARE(w->high(0), ushort(128));
    QCOMPARE(w->high(2), ushort(128));
    ushort lo[4], hi[4];
    sdkEntry<PKovracam_get_LevelRange>(&SdkEntryTable::Kovracam_get_LevelRange)(rig.cam->deviceHandle(), lo, hi);
    QCOMPARE(hi[0], ushort(128));
    QCOMPARE(hi[2], ushort(128));
    const double after = channelMeans(rig.nextFrame()).luma();
    QVERIFY2(after > before + 15, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    // Defaults come back through the camera and the picture returns.
    rig.hist->defaultsButton()->click();
    QCOMPARE(w->high(0), ushort(255));
    const double back = channelMeans(rig.nextFrame()).luma();
    // Exposure is still manual, so the two pictures are comparable; a difference below 8 is
    // allowed between separate frames.
    QVERIFY(qAbs(back - before) < 8);
}

void TestPanelsLive::histogramChannelsFromTheCamera()
{
    // A specimen whose channels differ: a warm white balance makes red the
    // brightest and blue the darkest channel; the panel's red, green and
    // blue histograms must rank the same way as the frame's channels.
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    QVERIFY(twb(rig));
    // No exposure is set here, as the test compares the channels with each other and not with an
    // earlier picture.
    kvsim::dragSlider(twb(rig)->tempSlider(), 15000);
    KvHistWidget* w = rig.hist->histWidget();
    const kvsim::Means m = channelMeans(rig.frameWhere([](const QImage& f) {
        const kvsim::Means c = channelMeans(f);
        return c.r > c.g + 5 && c.g > c.b + 5;
    }));
    QVERIFY2(m.r > m.g + 5 && m.g > m.b + 5, qPrintable(QString("%1 %2 %3").arg(m.r).arg(m.g).arg(m.b)));
    // The histograms may trail the picture, so the ranking is polled. The gap of 5 bins keeps
    // nearly equal channels from passing.
    QTRY_VERIFY_WITH_TIMEOUT(meanBin(w, 0) > meanBin(w, 1) + 5 && meanBin(w, 1) > meanBin(w, 2) + 5, kvtest::kFrameWaitMs);
    // Channel 3 must lie strictly between blue and red: with red at 150 and blue at 100, a mean of
    // 128 passes.
    QVERIFY(meanBin(w, 3) > meanBin(w, 2) && meanBin(w, 3) < meanBin(w, 0));
}

void TestPanelsLive::darkFieldCaptureCorrectsHotPixels()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    // Lens capped: the lamp off, only the sensor's dark signal is left;
    // skipping keeps the hot pixels that fall on the kept sensor pixels at
    // their full strength.
    rig.cam->onLightValueChanged(0);
    rig.sample->skipRadio()->click();
    QCOMPARE(rig.cam->currentParams()[C::BinSkip].value, qint64(1));
    // Lets frames from before the lamp and sampling changes go by, so the dark reference is taken
    // under the new settings.
    rig.nextFrame(5);
    const QImage dark = rig.nextFrame();
    const int hotBefore = brightPixels(dark, 40);
    // Without a few hot pixels to begin with, a count of 0 after the correction would prove
    // nothing.
    QVERIFY2(hotBefore >= 3, qPrintable(QString::number(hotBefore)));
    // The correction cannot be switched on until a dark frame has been captured; the wait below
    // uses this box as the sign that the capture is complete.
    QVERIFY(!rig.dfc->enableBox()->isEnabled());
    rig.dfc->frameSpin()->setValue(5);
    QStringList progress;
    // Notes the label's text at each callback, so the expected list also relies on the panel
    // having handled that callback before this function runs.
    connect(rig.cam, &KvCamera::dfcCaptureCallback, [&](int, int) { progress << rig.dfc->statusLabel()->text(); });
    rig.dfc->captureButton()->click();
    QCOMPARE(rig.dfc->captureButton()->text(), textById("ids_stop"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.dfc->enableBox()->isEnabled(), kvtest::kFrameWaitMs);
    // Five frames give five entries, but the last callback finds the label already blanked, so "5
    // / 5" does not appear.
    QCOMPARE(progress, (QStringList{ "1 / 5", "2 / 5", "3 / 5", "4 / 5", " " }));
    QCOMPARE(rig.dfc->captureButton()->text(), textById("ids_capture"));
    QVERIFY(rig.cam->dfc()->hasDarkFrame());
    rig.dfc->enableBox()->click();
    QVERIFY(rig.cam->dfc()->isEnabled());
    const int hotAfter = brightPixels(rig.nextFrame(), 40);
    QVERIFY2(hotAfter == 0, qPrintable(QString("%1 -> %2").arg(hotBefore).arg(hotAfter)));
    rig.dfc->enableBox()->click();
    // With the correction off the hot pixels must return. Half is enough because the count can
    // vary between frames: 7 before asks for at least 3.
    QVERIFY(brightPixels(rig.nextFrame(), 40) >= hotBefore / 2);
}

void TestPanelsLive::coolerFollowsTarget()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    QVERIFY(rig.tec->onRadio()->isEnabled());
    const float start = rig.cam->temperature();
    QVERIFY(start > -100);
    rig.tec->onRadio()->click();
    // The spin box takes whole degrees and the camera's parameter holds tenths, so -10 is stored
    // as -100. The value is checked after the apply button has been clicked.
    rig.tec->targetSpin()->setValue(-10);
    rig.tec->applyButton()->click();
    QCOMPARE(rig.cam->currentParams()[C::TargetTempture].value, qint64(-100));
    QCOMPARE(rig.cam->currentParams()[C::TecSwitch].value, qint64(1));
    // The sensor cools towards the target over the cooler's time.
    float last = start;
    // The assignment inside the condition reads the sensor again on each poll. From a start of 25
    // degrees it must drop below 20 before the approach to the target is checked.
    QTRY_VERIFY_WITH_TIMEOUT((last = rig.cam->temperature()) < start - 5, kvtest::kFrameWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(rig.cam->temperature() - (-10.0f)) < 1.5f, kvtest::kFrameWaitMs);
    // Off: it warms again.
    const float cold = rig.cam->temperature();
    rig.tec->offRadio()->click();
    QCOMPARE(rig.cam->currentParams()[C::TecSwitch].value, qint64(0));
    QTRY_VERIFY_WITH_TIMEOUT(rig.cam->temperature() > cold + 5, kvtest::kFrameWaitMs);
    Q_UNUSED(last);
}

void TestPanelsLive::miscDefaultsComeBack()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, "Colour"));
    QSlider* sharp = rig.misc->sharpnessSlider();
    QVERIFY(sharp->isEnabled());
    QTest::keyClick(sharp, Qt::Key_PageUp);
    const int v = sharp->value();
    QCOMPARE(rig.cam->currentParams()[C::Sharpness].value, qint64(v));
    // Taking the events also empties the list, so the sharpening event checked after the next
    // click has to come from the defaults button.
    QVERIFY(hasEvent(rig.takeEvents(), eEvtSharpening, v));
    rig.misc->defaultsButton()->click();
    // The expected value is the camera's own default, so the test holds for whatever default the
    // camera reports.
    const int def = int(rig.cam->defaultParams()[C::Sharpness].value);
    QVERIFY(hasEvent(rig.takeEvents(), eEvtSharpening, def));
    QCOMPARE(sharp->value(), def);
    QCOMPARE(rig.misc->sharpnessValue()->text(), QString::number(def));
}

// Supplies main with an application object, which the widgets need. The moc file included after it
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPanelsLive)
#include "tst_panelslive.moc"
