// One table per camera model, each opened in the program's main window: a
// user action on a widget of the side dock's panels, the camera setting it
// changes, the camera's events that answer it, and what the panel shows once
// the control container has dispatched those events back to it.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include <functional>
#include <vector>

#include "camera/cameraparam.h"
#include "camera/kvcamera.h"
#include "camera/kvncamera.h"
#include "camera/sdkentrytable.h"
#include "kovranam_api.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvexpcontrols.h"
#include "panels/kvflippanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvhistwidget.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvnexppanel.h"
#include "panels/kvgainsliders.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvroiwbpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvtwbpanel.h"
#include "support_simrig.h"

using C = CameraParam;

namespace {
// A row is run by runCase in the order of its fields: the action, the recorded setting, the event
// codes, the panel. A null shown skips the last check. A null expected is allowed with entry -1
// alone, because any other entry makes runCase call it.
struct Case
{
    // Also the tag of the test row, so it stays unique within one table.
    const char* name;
    std::function<void(kvsim::Rig&)> act;
    int entry;                                      // record entry the action sets, -1 none
    // Called after the action, so it can read the position a slider has reached instead of fixing
    // a number that depends on the slider's range and step.
    std::function<qint64(kvsim::Rig&)> expected;    // its expected value
    // An empty list means that no event may arrive, apart from those ownSchedule lets through. For
    // the network camera it checks nothing, since runCase keeps just the codes that are listed.
    QList<int> events;                              // event codes the camera answers with, in order
    std::function<bool(kvsim::Rig&)> shown;         // the panel after the events
};

// Sends a press and a release, so the slider emits what it would for a user, whereas setValue
// would skip the key handling. Page keys move by the page step, arrows by the single step, Home
// and End to the ends of the range.
void key(QSlider* s, Qt::Key k)
{
    QTest::keyClick(s, k);
}

// Null when the open camera has another white-balance variant. The rows use the result unchecked,
// so they belong in tables of cameras that get this panel.
KvTWBPanel* twb(kvsim::Rig& r)
{
    return qobject_cast<KvTWBPanel*>(r.wb);
}

// The same rule as for twb: for rows of a camera whose white-balance panel is the region variant,
// null otherwise.
KvROIWBPanel* roi(kvsim::Rig& r)
{
    return qobject_cast<KvROIWBPanel*>(r.wb);
}

int gainOf(kvsim::Rig& r)
{
    return r.exposure().gain->value();
}

// The value the network camera holds for a parameter id.
int netPara(kvsim::Rig& r, unsigned id)
{
    // The start value stands if the call stores nothing, so a failed read cannot pass for the 1
    // that the flip and region rows wait for.
    int v = -1;
    sdkEntry<PKovranam_get_Para>(&SdkEntryTable::Kovranam_get_Para)(r.cam->deviceHandle(), id, &v);
    return v;
}

// Rows every camera with exposure controls shares.
Case autoExposureOff()
{
    // The click toggles the box, so the row needs a camera that opens with auto exposure on; from
    // off, the same click would record 1 and the row would fail.
    return { "auto exposure off", [](kvsim::Rig& r) { r.exposure().autoExp->click(); }, C::AutoExposureEnable,
             [](kvsim::Rig&) { return 0; }, {},
             [](kvsim::Rig& r) { return r.exposure().time->isEnabled() && !r.exposure().autoExp->isChecked(); } };
}

Case analogueGain()
{
    return { "analogue gain",
             [](kvsim::Rig& r) {
                 // While auto exposure runs the camera may change the gain by itself, and the
                 // value after the key would not be the key's doing.
                 r.switchAutoExposureOff();
                 // Drops the events that the switch-off caused, so that the list below holds just
                 // the answer to the key.
                 r.takeEvents();
                 key(r.exposure().gain, Qt::Key_PageUp);
             },
             C::ExposureAGain, gainOf, { eEvtGainSet },
             [](kvsim::Rig& r) { return r.exposure().gainValue->text() == r.gainText(gainOf(r)); } };
}

// The key and the events are parameters because cameras answer the same step differently: the
// network table lists one eEvtExposureTime, the sCMOS table two.
Case expTimeByKeyboard(Qt::Key k, const QList<int>& events)
{
    // The action captures k by value: the row is kept in a static table and runs long after this
    // call has returned.
    return { "exposure time by keyboard",
             [k](kvsim::Rig& r) {
                 r.switchAutoExposureOff();
                 r.takeEvents();
                 key(r.exposure().time, k);
             },
             C::ExposureTime,
             [](kvsim::Rig& r) {
                 // Goes the way from the widget to the camera once more: slider position to time,
                 // then to the nearest time the container allows for the light frequency. The bare
                 // slider time would differ whenever quantizing moves it.
                 return qint64(r.ctrl->quantizeExpTime(r.cam->sliderPosToExpTime(r.exposure().time->value())));
             },
             events,
             [](kvsim::Rig& r) {
                 // Compares with the recorded time and not with the slider's, because the text has
                 // to show the time in force after quantizing.
                 return r.exposure().timeButton->text()
                     == r.expTimeText(quint64(r.cam->currentParams()[C::ExposureTime].value));
             } };
}

// Built at the first call and kept until the program ends. The data function and the test function
// both index this vector, so an index names the same row in both.
const std::vector<Case>& colourCases()
{
    static const std::vector<Case> cases = {
        autoExposureOff(),
        { "exposure target", [](kvsim::Rig& r) { key(r.exposure().target, Qt::Key_PageUp); },
          C::AutoExposureTarget, [](kvsim::Rig& r) { return r.exposure().target->value(); },
          // the container writes the target into the hidden exposure panel
          // too, which is wired as well and sends it on once more
          { eEvtExposureTarget, eEvtExposureTarget },
          [](kvsim::Rig& r) {
              // The label is written when the event comes back, so its text shows that the round
              // trip has ended at the panel.
              return r.exposure().targetValue->text() == QString::number(r.exposure().target->value());
          } },
        analogueGain(),
        { "colour temperature", [](kvsim::Rig& r) { key(twb(r)->tempSlider(), Qt::Key_PageDown); },
          C::WhiteBalanceTemp, [](kvsim::Rig& r) { return r.wb->temp(); }, { eEvtTemperature },
          [](kvsim::Rig& r) { return twb(r)->tempValue()->text() == QString::number(r.wb->temp()); } },
        { "tint", [](kvsim::Rig& r) { key(twb(r)->tintSlider(), Qt::Key_Right); }, C::WhiteBalanceTint,
          [](kvsim::Rig& r) { return r.wb->tint(); }, { eEvtTint },
          [](kvsim::Rig& r) { return twb(r)->tintValue()->text() == QString::number(r.wb->tint()); } },
        { "white-balance defaults",
          [](kvsim::Rig& r) {
              // Moves the temperature to the slider's minimum, so that the defaults have something
              // to undo; a slider already at its default would not move and the second
              // eEvtTemperature would be missing.
              key(twb(r)->tempSlider(), Qt::Key_Home);
              r.takeEvents();
              twb(r)->defaultsButton()->click();
          },
          C::WhiteBalanceTemp, [](kvsim::Rig& r) { return r.cam->defaultParams()[C::WhiteBalanceTemp].value; },
          // the temperature moves the slider, whose change is sent on again
          { eEvtTint, eEvtTemperature, eEvtTemperature, eEvtRepaintPanel },
          [](kvsim::Rig& r) { return r.wb->temp() == int(r.cam->defaultParams()[C::WhiteBalanceTemp].value); } },
        { "hue", [](kvsim::Rig& r) { key(r.color->slider(KvColorPanel::Hue), Qt::Key_PageUp); }, C::Hue,
          [](kvsim::Rig& r) { return r.color->slider(KvColorPanel::Hue)->value(); }, { eEvtHue }, nullptr },
        { "saturation", [](kvsim::Rig& r) { key(r.color->slider(KvColorPanel::Saturation), Qt::Key_Left); },
          C::Saturation, [](kvsim::Rig& r) { return r.color->slider(KvColorPanel::Saturation)->value(); },
          { eEvtSaturation }, nullptr },
        { "brightness", [](kvsim::Rig& r) { key(r.color->slider(KvColorPanel::Brightness), Qt::Key_Right); },
          C::Brightness, [](kvsim::Rig& r) { return r.color->slider(KvColorPanel::Brightness)->value(); },
          { eEvtBrightness }, nullptr },
        { "contrast", [](kvsim::Rig& r) { key(r.color->slider(KvColorPanel::Contrast), Qt::Key_Right); },
          C::Contrast, [](kvsim::Rig& r) { return r.color->slider(KvColorPanel::Contrast)->value(); },
          { eEvtContrast }, nullptr },
        { "gamma", [](kvsim::Rig& r) { key(r.color->slider(KvColorPanel::Gamma), Qt::Key_Left); }, C::Gamma,
          [](kvsim::Rig& r) { return r.color->slider(KvColorPanel::Gamma)->value(); }, { eEvtGamma }, nullptr },
        { "colour defaults",
          [](kvsim::Rig& r) {
              // Takes the hue away from its default first. That makes the reset move this slider,
              // which sends the value on again.
              key(r.color->slider(KvColorPanel::Hue), Qt::Key_End);
              r.takeEvents();
              // Hue is therefore reported twice, while saturation, brightness, contrast and gamma
              // already stand at their defaults and are reported once each.
              r.color->defaultsButton()->click();
          },
          C::Hue, [](kvsim::Rig& r) { return r.cam->defaultParams()[C::Hue].value; },
          { eEvtHue, eEvtHue, eEvtSaturation, eEvtBrightness, eEvtContrast, eEvtGamma, eEvtRepaintPanel },
          [](kvsim::Rig& r) {
              return r.color->slider(KvColorPanel::Hue)->value() == int(r.cam->defaultParams()[C::Hue].value);
          } },
        { "light frequency DC", [](kvsim::Rig& r) { r.power->dcRadio()->click(); }, C::PowerFrequency,
          [](kvsim::Rig&) { return 2; }, {}, [](kvsim::Rig& r) { return r.power->dcRadio()->isChecked(); } },
        { "grey output", [](kvsim::Rig& r) { r.chroma->greyRadio()->click(); }, C::MonochromeEnable,
          [](kvsim::Rig&) { return 1; },
          // the histogram's new channel list is reported (while the colour
          // mode is dispatched) and answered with grey
          { eEvtHistChannel, eEvtColorMode },
          [](kvsim::Rig& r) {
              // Both halves matter: the single list entry shows that the panel has dropped the
              // colour channels, the widget's channel that the curve follows.
              return r.hist->channelCombo()->count() == 1
                  && r.hist->histWidget()->channel() == KvHistWidget::Grey;
          } },
        { "skip", [](kvsim::Rig& r) { r.sample->skipRadio()->click(); }, C::BinSkip, [](kvsim::Rig&) { return 1; },
          {}, nullptr },
        { "high bit depth", [](kvsim::Rig& r) { r.bitdepth->highDepthRadio()->click(); }, C::BitDepth,
          [](kvsim::Rig&) { return 1; }, {}, nullptr },
        { "horizontal flip", [](kvsim::Rig& r) { r.flip->hFlipBox()->click(); }, C::HFlip,
          [](kvsim::Rig&) { return 1; }, {}, nullptr },
        { "vertical flip", [](kvsim::Rig& r) { r.flip->vFlipBox()->click(); }, C::VFlip,
          [](kvsim::Rig&) { return 1; }, {}, nullptr },
        { "histogram channel", [](kvsim::Rig& r) { r.hist->channelCombo()->setCurrentIndex(1); }, -1,
          nullptr, { eEvtHistChannel },
          [](kvsim::Rig& r) { return r.hist->histWidget()->channel() == KvHistWidget::Green; } },
        { "sharpening", [](kvsim::Rig& r) { key(r.misc->sharpnessSlider(), Qt::Key_PageUp); }, C::Sharpness,
          [](kvsim::Rig& r) { return r.misc->sharpnessSlider()->value(); }, { eEvtSharpening },
          [](kvsim::Rig& r) {
              return r.misc->sharpnessValue()->text() == QString::number(r.misc->sharpnessSlider()->value());
          } },
        { "denoise", [](kvsim::Rig& r) { key(r.misc->denoiseSlider(), Qt::Key_Right); }, C::Denoise,
          [](kvsim::Rig& r) { return r.misc->denoiseSlider()->value(); }, { eEvtDenoise }, nullptr },
        { "misc defaults",
          [](kvsim::Rig& r) {
              // Moves just the denoise slider off its default, so the reset reports denoise twice
              // and sharpening once. The entry is -1 because the reset covers two settings; the
              // events and the slider are checked instead.
              key(r.misc->denoiseSlider(), Qt::Key_End);
              r.takeEvents();
              r.misc->defaultsButton()->click();
          },
          -1, nullptr, { eEvtSharpening, eEvtDenoise, eEvtDenoise },
          [](kvsim::Rig& r) {
              return r.misc->denoiseSlider()->value() == int(r.cam->defaultParams()[C::Denoise].value);
          } },
        { "cooler on", [](kvsim::Rig& r) { r.tec->onRadio()->click(); }, C::TecSwitch, [](kvsim::Rig&) { return 1; },
          {}, [](kvsim::Rig& r) { return r.tec->applyButton()->isEnabled(); } },
        { "cooler target",
          [](kvsim::Rig& r) {
              // The apply button is enabled once the cooler is on, and a click on a disabled
              // button does nothing, so the order of these three steps matters.
              r.tec->onRadio()->click();
              // The record holds ten times the number in the box: -7 here is expected as -70 in
              // the entry.
              r.tec->targetSpin()->setValue(-7);
              r.tec->applyButton()->click();
          },
          C::TargetTempture, [](kvsim::Rig&) { return -70; }, {}, nullptr },
        { "fan level", [](kvsim::Rig& r) { key(r.tec->fanSlider(), Qt::Key_End); }, C::FanSpeedValue,
          [](kvsim::Rig& r) { return r.tec->fanSlider()->maximum(); }, {}, nullptr },
        { "conversion gain HCG", [](kvsim::Rig& r) { r.gain->hcgRadio()->click(); }, C::ConversionGain,
          [](kvsim::Rig&) { return 1; }, {}, nullptr },
    };
    return cases;
}

// Holds the rows where a mono camera differs from the colour one: the histogram is put to grey
// directly on its panel, and the conversion gain has the third choice, recorded as 2 where HCG is
// recorded as 1.
const std::vector<Case>& monoCases()
{
    static const std::vector<Case> cases = {
        { "histogram grey only", [](kvsim::Rig& r) { r.hist->setMonochrome(0); }, -1, nullptr,
          { eEvtHistChannel, eEvtHistChannel },
          [](kvsim::Rig& r) { return r.hist->histWidget()->channel() == KvHistWidget::Grey; } },
        { "conversion gain HDR", [](kvsim::Rig& r) { r.gain->hdrRadio()->click(); }, C::ConversionGain,
          [](kvsim::Rig&) { return 2; }, {}, [](kvsim::Rig& r) { return r.gain->hdrRadio()->isEnabled(); } },
        { "gain", [](kvsim::Rig& r) {
              // The same preparation as in analogueGain, here followed by a single step of the
              // slider instead of a page.
              r.switchAutoExposureOff();
              r.takeEvents();
              key(r.exposure().gain, Qt::Key_Right);
          },
          C::ExposureAGain, gainOf, { eEvtGainSet }, nullptr },
    };
    return cases;
}

// Some rows look past the program's record and read the parameter from the device through netPara,
// which shows that the setting has arrived there. The exposure target is listed once, not twice as
// for the colour camera.
const std::vector<Case>& networkCases()
{
    static const std::vector<Case> cases = {
        autoExposureOff(),
        { "exposure target", [](kvsim::Rig& r) { key(r.exposure().target, Qt::Key_PageUp); },
          C::AutoExposureTarget, [](kvsim::Rig& r) { return r.exposure().target->value(); },
          { eEvtExposureTarget },
          [](kvsim::Rig& r) {
              return r.exposure().targetValue->text() == QString::number(r.exposure().target->value());
          } },
        analogueGain(),
        expTimeByKeyboard(Qt::Key_End, { eEvtExposureTime }),
        { "hue", [](kvsim::Rig& r) { key(r.color->slider(KvColorPanel::Hue), Qt::Key_PageUp); }, C::Hue,
          [](kvsim::Rig& r) { return r.color->slider(KvColorPanel::Hue)->value(); }, { eEvtHue }, nullptr },
        { "contrast", [](kvsim::Rig& r) { key(r.color->slider(KvColorPanel::Contrast), Qt::Key_Right); },
          C::Contrast, [](kvsim::Rig& r) { return r.color->slider(KvColorPanel::Contrast)->value(); },
          { eEvtContrast }, nullptr },
        { "manual white balance, red gain",
          [](kvsim::Rig& r) {
              // The gain sliders are disabled while the balance is automatic, as the region row
              // below checks, and a disabled slider ignores keys. Manual mode therefore comes
              // first, and its own events are dropped.
              roi(r)->manualRadio()->click();
              r.takeEvents();
              key(roi(r)->gainSlider(KvGainSliders::Red), Qt::Key_PageUp);
          },
          C::WhiteBalanceR, [](kvsim::Rig& r) { return roi(r)->gainSlider(KvGainSliders::Red)->value(); },
          { eEvtRedGain },
          [](kvsim::Rig& r) {
              // Compares the device's own value with the slider, so a setting that got no further
              // than the record would fail here.
              return netPara(r, KOVRANAM_PARA_WBGAIN_R) == roi(r)->gainSlider(KvGainSliders::Red)->value();
          } },
        { "region white balance",
          [](kvsim::Rig& r) { roi(r)->regionRadio()->click(); },
          C::AutoWhiteBalance, [](kvsim::Rig&) { return 2; }, { eEvtAutoWhiteBalance },
          // the camera balances automatically over its rectangle
          [](kvsim::Rig& r) {
              // The record says 2 for the region mode while the device's parameter reads 1. The
              // device value alone does not tell which automatic mode is chosen, so the radio
              // button and the disabled gain are checked with it.
              return netPara(r, KOVRANAM_PARA_AWB) == 1 && roi(r)->regionRadio()->isChecked()
                  && !roi(r)->gainSlider(KvGainSliders::Red)->isEnabled();
          } },
        { "horizontal flip", [](kvsim::Rig& r) { r.flip->hFlipBox()->click(); }, C::HFlip,
          [](kvsim::Rig&) { return 1; }, {},
          [](kvsim::Rig& r) { return netPara(r, KOVRANAM_PARA_HFLIP) == 1; } },
        { "sharpening", [](kvsim::Rig& r) { key(r.misc->sharpnessSlider(), Qt::Key_PageUp); }, C::Sharpness,
          [](kvsim::Rig& r) { return r.misc->sharpnessSlider()->value(); }, { eEvtSharpening }, nullptr },
    };
    return cases;
}

// A short table: the rows shared with the other cameras, plus the keyboard step of the exposure
// time, whose events differ from those of the network camera.
const std::vector<Case>& scmosCases()
{
    static const std::vector<Case> cases = {
        autoExposureOff(),
        analogueGain(),
        // the step ends as a release does: the container sets the time the
        // camera took once more
        expTimeByKeyboard(Qt::Key_PageUp, { eEvtExposureTime, eEvtExposureTime }),
        { "vertical flip", [](kvsim::Rig& r) { r.flip->vFlipBox()->click(); }, C::VFlip,
          [](kvsim::Rig&) { return 1; }, {}, nullptr },
    };
    return cases;
}

// Events the camera sends on its own schedule: auto exposure reports its
// time and gain whenever it likes.
bool ownSchedule(const Case& c, int event)
{
    // A code the case lists is kept even if auto exposure can send it too. For example
    // eEvtExposureTime counts in the keyboard rows but is dropped in the gain row; an unexpected
    // eEvtGainSet is never dropped and fails the row.
    const bool asked = c.events.contains(event);
    return !asked && (event == eEvtExposureTime || event == eEvtExposureReported || event == eEvtGainReported);
}

// Plays one row from opening the camera to the last check. A failed check returns from this
// function, so the callers do nothing after calling it.
void runCase(eCameraKind kind, const QString& model, const Case& c)
{
    // Each row has its own rig and opens its camera anew, so a row does not build on the actions
    // of the one before it.
    kvsim::Rig rig;
    QVERIFY(rig.open(kind, model));
    // Opening a camera sends events as well; they are removed here, or they would stand in front
    // of the action's answer.
    rig.takeEvents();
    c.act(rig);
    // Delivers what has been posted so far, including events from a camera's thread, before the
    // record and the panel are read. It does not wait for anything still to come.
    QCoreApplication::processEvents();
    if (c.entry >= 0)
        QCOMPARE(rig.cam->currentParams()[c.entry].value, c.expected(rig));
    // Each entry taken is a pair of code and value. Just the codes are compared; what the values
    // did is left to the expected and shown functions.
    QList<int> got;
    for (const auto& e : rig.takeEvents())
        if (!ownSchedule(c, e.first))
            got << e.first;
    // The network camera echoes every change from its own thread as well,
    // whenever that thread gets to it: its answer is the first of the
    // events the case asks for.
    if (kind == eCameraNet) {
        // Keeps the listed codes in the order they came. With { eEvtGainSet } listed, an answer
        // followed by its echo gives two entries here and one after the cut below.
        QList<int> asked;
        for (int e : got)
            if (c.events.contains(e))
                asked << e;
        // Cuts surplus echoes but adds nothing: with fewer events than listed the list stays short
        // and the comparison still fails.
        got = asked.mid(0, c.events.size());
    }
    // Prints the whole list, since the failure message of the comparison does not show all the
    // codes that came.
    if (got != c.events)
        qWarning() << "events" << got;
    QCOMPARE(got, c.events);
    // Checked last, when the events have been dispatched and the panel has settled on what the
    // camera answered.
    if (c.shown)
        QVERIFY(c.shown(rig));
}
} // namespace

// Each camera has a data function that makes one row for each table entry and a test function that
// runs it. The only column is the index into the table, from which the test function gets the row
// back.
class TestPanelRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests: two USB cameras, which the tests tell apart by model name, a
    // colour network camera, and the sCMOS device camC.
    void initTestCase() { kvsim::setUp("colour, mono", "colour", "camC"); }

    void colourCamera_data();
    void colourCamera();
    void monoCamera_data();
    void monoCamera();
    void networkCamera_data();
    void networkCamera();
    void scmosCamera_data();
    void scmosCamera();
    void refusedWhiteBalanceIsNotRecorded();
};

// The case name becomes the row's tag, so a single row can be run from the command line by
// function and tag.
void TestPanelRoundTrip::colourCamera_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < colourCases().size(); ++i)
        QTest::newRow(colourCases()[i].name) << int(i);
}

void TestPanelRoundTrip::colourCamera()
{
    QFETCH(int, index);
    // The model name matters here because two USB cameras are set up and the kind alone would fit
    // both.
    runCase(eCameraUsb, QStringLiteral("Colour"), colourCases()[size_t(index)]);
}

void TestPanelRoundTrip::monoCamera_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < monoCases().size(); ++i)
        QTest::newRow(monoCases()[i].name) << int(i);
}

void TestPanelRoundTrip::monoCamera()
{
    QFETCH(int, index);
    runCase(eCameraUsb, QStringLiteral("Mono"), monoCases()[size_t(index)]);
}

void TestPanelRoundTrip::networkCamera_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < networkCases().size(); ++i)
        QTest::newRow(networkCases()[i].name) << int(i);
}

void TestPanelRoundTrip::networkCamera()
{
    QFETCH(int, index);
    runCase(eCameraNet, QString(), networkCases()[size_t(index)]);
}

void TestPanelRoundTrip::scmosCamera_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < scmosCases().size(); ++i)
        QTest::newRow(scmosCases()[i].name) << int(i);
}

void TestPanelRoundTrip::scmosCamera()
{
    QFETCH(int, index);
    runCase(eScmosStandard, QString(), scmosCases()[size_t(index)]);
}

void TestPanelRoundTrip::refusedWhiteBalanceIsNotRecorded()
{
    // A network camera without automatic white balance refuses it: the
    // record keeps what is in force, and the event says so.
    kvsim::setUp("colour, mono", "mono", "camC");
    {
        // The rig lives in a block of its own, so that it is gone before the set-up is changed
        // back below.
        kvsim::Rig rig;
        QVERIFY(rig.open(eCameraNet));
        // Makes sure the simulated mono camera really lacks the feature; with a camera that has it
        // the rest would test nothing.
        QVERIFY(!rig.cam->currentParams()[C::AutoWhiteBalance].supported);
        const qint64 before = rig.cam->currentParams()[C::AutoWhiteBalance].value;
        rig.takeEvents();
        // Goes to the camera directly and not through a panel, so the refusal tested is the
        // camera's own.
        rig.cam->onAWBStateChanged(1);
        QCOMPARE(rig.cam->currentParams()[C::AutoWhiteBalance].value, before);
        const auto events = rig.takeEvents();
        // Rules out just the pair that would announce the refused value 1; an event that carries
        // the value in force may be there.
        QVERIFY(!events.contains(qMakePair(int(eEvtAutoWhiteBalance), 1)));
    }
    // initTestCase runs once only, so the set-up that the other tests count on has to be put back
    // here.
    kvsim::setUp("colour, mono", "colour", "camC");
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it; without it the link would fail.
QTEST_MAIN(TestPanelRoundTrip)
#include "tst_panelroundtrip.moc"
