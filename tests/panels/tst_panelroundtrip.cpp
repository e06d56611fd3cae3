// One table per camera model: a user action on a panel's widget, the camera
// setting it changes, the camera's events that answer it, and what the
// panel shows once those events are dispatched back to it.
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
#include "panels/kvbitdepthpanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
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
#include "panels/kvtwbpanel.h"
#include "support_simrig.h"

using C = CameraParam;

namespace {
struct Case
{
    const char* name;
    std::function<void(kvsim::Rig&)> act;
    int entry;                                      // record entry the action sets, -1 none
    std::function<qint64(kvsim::Rig&)> expected;    // its expected value
    QList<int> events;                              // event codes the camera answers with, in order
    std::function<bool(kvsim::Rig&)> shown;         // the panel after the events
};

void key(QSlider* s, Qt::Key k)
{
    QTest::keyClick(s, k);
}

const std::vector<Case>& colourCases()
{
    static const std::vector<Case> cases = {
        { "auto exposure off", [](kvsim::Rig& r) { r.exp->controls()->autoExp->click(); }, C::AutoExposureEnable,
          [](kvsim::Rig&) { return 0; }, {},
          [](kvsim::Rig& r) { return r.exp->controls()->timeSlider->isEnabled() && !r.exp->isAutoExp(); } },
        { "exposure target", [](kvsim::Rig& r) { key(r.exp->targetSlider(), Qt::Key_PageUp); },
          C::AutoExposureTarget, [](kvsim::Rig& r) { return r.exp->targetSlider()->value(); },
          { eEvtExposureTarget },
          [](kvsim::Rig& r) { return r.exp->targetValue()->text() == QString::number(r.exp->targetSlider()->value()); } },
        { "analogue gain",
          [](kvsim::Rig& r) {
              r.exp->setAutoExpState(false);
              key(r.exp->controls()->gainSlider, Qt::Key_PageUp);
          },
          C::ExposureAGain, [](kvsim::Rig& r) { return r.exp->expGain(); }, { eEvtGainSet },
          [](kvsim::Rig& r) {
              return r.exp->controls()->gainValue->text() == QString::number(r.exp->expGain() / 100.0, 'f', 2);
          } },
        { "colour temperature", [](kvsim::Rig& r) { key(r.wb->tempSlider(), Qt::Key_PageDown); },
          C::WhiteBalanceTemp, [](kvsim::Rig& r) { return r.wb->temp(); }, { eEvtTemperature },
          [](kvsim::Rig& r) { return r.wb->tempValue()->text() == QString::number(r.wb->temp()); } },
        { "tint", [](kvsim::Rig& r) { key(r.wb->tintSlider(), Qt::Key_Right); }, C::WhiteBalanceTint,
          [](kvsim::Rig& r) { return r.wb->tint(); }, { eEvtTint },
          [](kvsim::Rig& r) { return r.wb->tintValue()->text() == QString::number(r.wb->tint()); } },
        { "white-balance defaults",
          [](kvsim::Rig& r) {
              key(r.wb->tempSlider(), Qt::Key_Home);
              r.takeEvents();
              r.wb->defaultsButton()->click();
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
              key(r.color->slider(KvColorPanel::Hue), Qt::Key_End);
              r.takeEvents();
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
          // the histogram's new channel list is reported and answered with grey
          { eEvtColorMode, eEvtHistChannel },
          [](kvsim::Rig& r) {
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
              r.tec->onRadio()->click();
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

const std::vector<Case>& monoCases()
{
    static const std::vector<Case> cases = {
        { "histogram grey only", [](kvsim::Rig& r) { r.hist->setMonochrome(0); }, -1, nullptr,
          { eEvtHistChannel, eEvtHistChannel },
          [](kvsim::Rig& r) { return r.hist->histWidget()->channel() == KvHistWidget::Grey; } },
        { "conversion gain HDR", [](kvsim::Rig& r) { r.gain->hdrRadio()->click(); }, C::ConversionGain,
          [](kvsim::Rig&) { return 2; }, {}, [](kvsim::Rig& r) { return r.gain->hdrRadio()->isEnabled(); } },
        { "gain", [](kvsim::Rig& r) {
              r.exp->setAutoExpState(false);
              key(r.exp->controls()->gainSlider, Qt::Key_Right);
          },
          C::ExposureAGain, [](kvsim::Rig& r) { return r.exp->expGain(); }, { eEvtGainSet }, nullptr },
    };
    return cases;
}

void runCase(const QString& model, const Case& c)
{
    kvsim::Rig rig;
    QVERIFY(rig.open(model));
    rig.takeEvents();
    c.act(rig);
    QCoreApplication::processEvents();
    if (c.entry >= 0)
        QCOMPARE(rig.cam->currentParams()[c.entry].value, c.expected(rig));
    QList<int> got;
    for (const auto& e : rig.takeEvents())
        // Auto exposure reports its time and gain on its own schedule.
        if (e.first != eEvtExposureTime && e.first != eEvtExposureReported && e.first != eEvtGainReported)
            got << e.first;
    if (got != c.events)
        qWarning() << "events" << got;
    QCOMPARE(got, c.events);
    if (c.shown)
        QVERIFY(c.shown(rig));
}
} // namespace

class TestPanelRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvsim::setUp("colour, mono"); }

    void colourCamera_data();
    void colourCamera();
    void monoCamera_data();
    void monoCamera();
};

void TestPanelRoundTrip::colourCamera_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < colourCases().size(); ++i)
        QTest::newRow(colourCases()[i].name) << int(i);
}

void TestPanelRoundTrip::colourCamera()
{
    QFETCH(int, index);
    runCase(QStringLiteral("Colour"), colourCases()[size_t(index)]);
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
    runCase(QStringLiteral("Mono"), monoCases()[size_t(index)]);
}

QTEST_MAIN(TestPanelRoundTrip)
#include "tst_panelroundtrip.moc"
