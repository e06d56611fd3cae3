#include "support_simrig.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QThread>
#include <QVBoxLayout>

#include "app/base/edition.h"
#include "app/base/pixelhelpers.h"
#include "app/base/settingsstore.h"
#include "camera/cameraparam.h"
#include "camera/kvdfc.h"
#include "camera/sdkentrytable.h"
#include "kovracam_api.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvdfcpanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvnexppanel.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvtwbpanel.h"
#include "support_modal.h"

using C = CameraParam;

namespace kvsim {

void LivePage::updateFrame(const uchar* data, int width, int height)
{
    ++frames;
    last = QImage(data, width, height, int(frameStride24(width)), QImage::Format_RGB888).copy();
}

Host::Host()
{
    KvCameraHost::setInstance(this);
}

Host::~Host()
{
    KvCameraHost::setInstance(nullptr);
}

Means channelMeans(const QImage& img)
{
    Means m;
    if (img.isNull())
        return m;
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* p = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x, p += 3) {
            r += p[0];
            g += p[1];
            b += p[2];
        }
    }
    const double n = double(img.width()) * img.height();
    m.r = r / n;
    m.g = g / n;
    m.b = b / n;
    return m;
}

void setUp(const QByteArray& usbCameras)
{
    static QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("sim.conf")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write("[kovracam]\ncameras = " + usbCameras + "\ncooler.tau = 2\n[kovranam]\ncameras = none\n");
    f.close();
    qputenv("KOVRA_SIM_CONFIG", f.fileName().toLocal8Bit());
    kvtest::setUpProgram();
}

bool Rig::open(const QString& name)
{
    auto enumFn = sdkEntry<PKovracam_EnumV2>(&SdkEntryTable::Kovracam_EnumV2);
    if (!enumFn)
        return false;
    static UsbDeviceInfo list[KOVRACAM_MAX];
    const unsigned n = enumFn(list);
    for (unsigned i = 0; i < n && i < KOVRACAM_MAX; ++i) {
        const QString display = QString::fromWCharArray(list[i].displayname);
        if (!display.contains(name))
            continue;
        // Every rig starts from the camera's defaults at its smallest size.
        const QByteArray group = display.toUtf8();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(oemCompanyName()),
                  QString::fromLatin1(oemProductName()))
            .remove(QString::fromUtf8(group));
        writeSetting(group.constData(), "PreviewResolution", 99);
        host.reset(new Host);
        cam.reset(new KvUCamera(list[i]));
        if (cam->open() != 0)
            return false;
        makePanels();
        wire();
        load();
        return true;
    }
    return false;
}

Rig::~Rig()
{
    if (cam)
        cam->close();
    cam.reset();
    delete column;
    host.reset();
}

void Rig::makePanels()
{
    column = new QWidget;
    auto* box = new QVBoxLayout(column);
    exp = new KvNExpPanel(column);
    wb = new KvTWBPanel(column);
    color = new KvColorPanel(column);
    power = new KvPowerPanel(column);
    chroma = new KvChromaPanel(column, 0);
    flip = new KvFlipPanel(column);
    sample = new KvSamplePanel(column);
    bitdepth = new KvBitdepthPanel(column);
    hist = new KvHistPanel(column);
    dfc = new KvDfcPanel(column);
    misc = new KvMiscPanel(column);
    tec = new KvTecPanel(column);
    gain = new KvGainPanel(column);
    for (KvPanel* p : std::initializer_list<KvPanel*>{ exp, wb, color, power, chroma, flip, sample, bitdepth,
                                                     hist, dfc, misc, tec, gain })
        box->addWidget(p);
    column->resize(360, 3000);
    column->show();
}

void Rig::wire()
{
    KvUCamera* c = cam.get();
    QObject::connect(c, &KvCamera::sendEvent, c, [this](eEvent e, int v) {
        m_events << qMakePair(int(e), v);
        dispatch(int(e), v);
    });
    // Exposure: the time slider goes through the container's mapping.
    QObject::connect(exp, &KvExpPanel::sliderPressed, c, &KvCamera::onSliderPressed);
    QObject::connect(exp, &KvExpPanel::sliderReleased, c, &KvCamera::onSliderReleased);
    QObject::connect(exp, &KvExpPanel::stateAEChanged, c, &KvCamera::onAutoExpStateChanged);
    QObject::connect(exp, &KvExpPanel::stateAEChanged, c, [this](int state) {
        const bool on = state == 2;
        exp->enableExpTime(!on);
        exp->enableExpGain(!on);
        exp->enableExpTarget(on);
    });
    QObject::connect(exp, &KvExpPanel::valueAETgtChanged, c, &KvCamera::onExpTgtValueChanged);
    QObject::connect(exp, &KvExpPanel::valueExpGainChanged, c, &KvCamera::onExpGainValueChanged);
    QObject::connect(exp, &KvExpPanel::valueExpTimeChanged, c,
                     [c](int pos) { c->onExpTimeValueChanged(c->sliderPosToExpTime(pos)); });
    QObject::connect(exp, &KvExpPanel::expTimeSliderReleased, c, [this, c] {
        const int t = int(c->currentParams()[C::ExposureTime].value);
        exp->setExpTimeSlider(c->expTimeToSliderPos(t), 0, 0);
    });
    QObject::connect(wb, &KvWBPanel::clickedWB, c, &KvCamera::onWBClicked);
    QObject::connect(wb, &KvWBPanel::clickedWBDft, c, &KvCamera::onWBDftClicked);
    QObject::connect(wb, &KvWBPanel::valueWBTempChanged, c, &KvCamera::onWBTempValueChanged);
    QObject::connect(wb, &KvWBPanel::valueWBTintChanged, c, &KvCamera::onWBTintValueChanged);
    QObject::connect(color, &KvColorPanel::clickedColorDft, c, &KvCamera::onColorDftClicked);
    QObject::connect(color, &KvColorPanel::valueHueChanged, c, &KvCamera::onHueValueChanged);
    QObject::connect(color, &KvColorPanel::valueSatChanged, c, &KvCamera::onSatValueChanged);
    QObject::connect(color, &KvColorPanel::valueBriChanged, c, &KvCamera::onBriValueChanged);
    QObject::connect(color, &KvColorPanel::valueConChanged, c, &KvCamera::onContrastValueChanged);
    QObject::connect(color, &KvColorPanel::valueGamChanged, c, &KvCamera::onGammaValueChanged);
    QObject::connect(power, &KvPowerPanel::clickedLightFrequency, c, &KvCamera::onLightFrequencyClicked);
    QObject::connect(chroma, &KvChromaPanel::clickedColorMode, c, &KvCamera::onColorModeClicked);
    QObject::connect(sample, &KvSamplePanel::clickedSubSample, c, &KvCamera::onSubsampleClicked);
    QObject::connect(bitdepth, &KvBitdepthPanel::clickedBitdepth, c, &KvCamera::onBitdepthClicked);
    QObject::connect(flip, &KvFlipPanel::clickedHFlip, c, &KvCamera::onHFlipClicked);
    QObject::connect(flip, &KvFlipPanel::clickedVFlip, c, &KvCamera::onVFlipClicked);
    QObject::connect(hist, &KvHistPanel::levelChanged, c, &KvCamera::onLevelChanged);
    QObject::connect(hist, &KvHistPanel::currentIndexChanged, c, &KvCamera::onCurHistChanneltIndexChanged);
    QObject::connect(hist, &KvHistPanel::clickedHisDft, c, &KvCamera::onHistDftClicked);
    QObject::connect(hist, &KvHistPanel::clickedHisAuto, c, &KvCamera::onHistAutoClicked);
    QObject::connect(c, &KvCamera::histLevelChanged, hist, &KvHistPanel::setLevels);
    QObject::connect(misc, &KvMiscPanel::valueSharpnessChanged, c, &KvCamera::onSharpnessValueChanged);
    QObject::connect(misc, &KvMiscPanel::valueDenoiseChanged, c, &KvCamera::onDenoiseValueChanged);
    QObject::connect(misc, &KvMiscPanel::clickedMiscDefault, c, &KvCamera::onMiscDftClicked);
    QObject::connect(tec, &KvTecPanel::tecStatusChanged, c, &KvCamera::onTecStatusChanged);
    QObject::connect(tec, &KvTecPanel::tecTempChanged, c, &KvCamera::onTecTempChanged);
    QObject::connect(tec, &KvTecPanel::fanSpeedLevelChanged, c, &KvCamera::onFanSpeedLevelChanged);
    QObject::connect(gain, &KvGainPanel::clickedGain, c, &KvCamera::onGainClicked);
    // Dark field: the container starts the capture and follows its progress.
    QObject::connect(dfc, &KvDfcPanel::clickedDfcCapture, c, [this, c] {
        if (c->startDfcCapture(dfc->frameCount()) == KvDfc::Started)
            dfc->setCaptureText(QStringLiteral("Stop"));
    });
    QObject::connect(c, &KvCamera::dfcCaptureCallback, dfc, [this, c](int step, int total) {
        if (total != 0) {
            dfc->setStatusText(KvDfcPanel::progressText(step, total));
            return;
        }
        dfc->setStatusText(QStringLiteral(" "));
        dfc->setCaptureText(QStringLiteral("Capture"));
        dfc->enableDfc(c->dfc() && c->dfc()->hasDarkFrame());
    });
    QObject::connect(dfc, &KvDfcPanel::dfcStatusChanged, c, [c](bool on) {
        if (c->dfc())
            c->dfc()->setEnabled(on);
    });
}

void Rig::load()
{
    const CameraParam p = cam->currentParams();
    exp->expTimeEditable = p[C::ExposureSpare].supported;
    exp->enableExpTarget(p[C::AutoExposureTarget].supported && p[C::AutoExposureEnable].value != 0);
    exp->enableExpTime(p[C::ExposureTime].supported);
    exp->enableExpGain(p[C::ExposureAGain].supported);
    exp->enableAutoExp(p[C::AutoExposureEnable].supported);
    exp->setExpTarget(int(p[C::AutoExposureTarget].value), int(p[C::AutoExposureTarget].min),
                      int(p[C::AutoExposureTarget].max));
    int smin = 0, smax = 0;
    cam->setExpTimeRange(int(p[C::ExposureTime].min), int(p[C::ExposureTime].max), &smin, &smax);
    exp->setExpTimeSlider(cam->expTimeToSliderPos(int(p[C::ExposureTime].value)), smin, smax);
    exp->setExpTimeText(unsigned(p[C::ExposureTime].value));
    exp->setExpGain(int(p[C::ExposureAGain].value), int(p[C::ExposureAGain].min), int(p[C::ExposureAGain].max));
    exp->setAutoExpState(p[C::AutoExposureEnable].value != 0);
    wb->enableTemp(p[C::WhiteBalanceTemp].supported);
    wb->enableTint(p[C::WhiteBalanceTint].supported);
    wb->setTemp(int(p[C::WhiteBalanceTemp].value), int(p[C::WhiteBalanceTemp].min), int(p[C::WhiteBalanceTemp].max));
    wb->setTint(int(p[C::WhiteBalanceTint].value), int(p[C::WhiteBalanceTint].min), int(p[C::WhiteBalanceTint].max));
    color->setHue(int(p[C::Hue].value), int(p[C::Hue].min), int(p[C::Hue].max));
    color->setSaturation(int(p[C::Saturation].value), int(p[C::Saturation].min), int(p[C::Saturation].max));
    color->setBrightness(int(p[C::Brightness].value), int(p[C::Brightness].min), int(p[C::Brightness].max));
    color->setContrast(int(p[C::Contrast].value), int(p[C::Contrast].min), int(p[C::Contrast].max));
    color->setGamma(int(p[C::Gamma].value), int(p[C::Gamma].min), int(p[C::Gamma].max));
    chroma->setColorMode(p[C::MonochromeEnable].value == 0);
    hist->setMonochrome(int(p[C::MonochromeEnable].value));
    sample->setSubsample(int(p[C::BinSkip].value), true);
    bitdepth->setBitdepth(int(p[C::BitDepth].max), int(p[C::BitDepth].value), true);
    power->setLightFrequency(int(p[C::PowerFrequency].value), true);
    flip->enableVFlip(p[C::VFlip].supported);
    flip->enableHFlip(p[C::HFlip].supported);
    flip->setVFlip(p[C::VFlip].value != 0);
    flip->setHFlip(p[C::HFlip].value != 0);
    tec->enableTec(p[C::TecSwitch].supported);
    tec->enableFan(p[C::FanSpeedValue].supported);
    tec->setTecTemp(int(p[C::TargetTempture].value), 0, 0);
    tec->setTecState(p[C::TecSwitch].value != 0);
    tec->setFanLevel(int(p[C::FanSpeedValue].value), int(p[C::FanSpeedValue].min), int(p[C::FanSpeedValue].max));
    misc->enableSharpness(p[C::Sharpness].supported);
    misc->enableDenoise(p[C::Denoise].supported);
    misc->setSharpness(int(p[C::Sharpness].value), int(p[C::Sharpness].min), int(p[C::Sharpness].max));
    misc->setDenoise(int(p[C::Denoise].value), int(p[C::Denoise].min), int(p[C::Denoise].max));
    gain->setConversionGain(int(p[C::ConversionGain].max), int(p[C::ConversionGain].value), true);
    m_events.clear();
}

void Rig::dispatch(int event, int value)
{
    switch (event) {
    case eEvtDfcCleared: dfc->setDfcState(false); dfc->enableDfc(false); break;
    case eEvtAutoExposure: exp->setAutoExpState(value != 0); break;
    case eEvtExposureTarget: exp->setExpTarget(value, 0, 0); break;
    case eEvtExposureTime:
        if (value != m_expTimeCache) {
            m_expTimeCache = value;
            exp->setExpTimeText(unsigned(value));
        }
        break;
    case eEvtGainSet: exp->showExpGainValue(value); break;
    case eEvtGainReported: exp->setExpGain(value, 0, 0); exp->showExpGainValue(value); break;
    case eEvtExposureReported:
        exp->setExpTimeSlider(cam->expTimeToSliderPos(value), 0, 0);
        exp->setExpTimeText(unsigned(value));
        break;
    case eEvtTint: wb->setTint(value, 0, 0); break;
    case eEvtTemperature: wb->setTemp(value, 0, 0); break;
    case eEvtHue: color->setHue(value, 0, 0); break;
    case eEvtSaturation: color->setSaturation(value, 0, 0); break;
    case eEvtGamma: color->setGamma(value, 0, 0); break;
    case eEvtContrast: color->setContrast(value, 0, 0); break;
    case eEvtBrightness: color->setBrightness(value, 0, 0); break;
    case eEvtColorMode: hist->setMonochrome(value); break;
    case eEvtHistChannel: hist->setChannel(value & 0xff); break;
    case eEvtPowerFrequency: power->setLightFrequency(value, true); break;
    case eEvtSubsampling: sample->setSubsample(value, true); break;
    case eEvtSharpening: misc->setSharpness(value, 0, 0); break;
    case eEvtDenoise: misc->setDenoise(value, 0, 0); break;
    default: break;
    }
}

QImage Rig::nextFrame(int skip)
{
    const int target = host->page.frames + skip;
    QElapsedTimer t;
    t.start();
    while (host->page.frames < target && t.elapsed() < kvtest::kFrameWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return host->page.last;
}

QImage Rig::frameWhere(const std::function<bool(const QImage&)>& shows, int ceilingMs)
{
    QElapsedTimer t;
    t.start();
    QImage frame = nextFrame(1);
    while (!shows(frame) && t.elapsed() < ceilingMs)
        frame = nextFrame(1);
    return frame;
}

QList<QPair<int, int>> Rig::takeEvents()
{
    QList<QPair<int, int>> e;
    e.swap(m_events);
    return e;
}

void dragSlider(QSlider* slider, int position)
{
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    opt.upsideDown = slider->invertedAppearance();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, slider);
    const int span = groove.width() - handle.width();
    const int x = groove.x() + handle.width() / 2
        + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), position, span);
    const QPoint from = handle.center();
    const QPoint to(x, from.y());
    auto send = [slider](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, p, slider->mapToGlobal(p), b, held, Qt::NoModifier);
        QApplication::sendEvent(slider, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace kvsim
