// Parameter records, rectangles and the exposure slider of an sCMOS camera.
#include "camera/kvscamera.h"

#include <climits>

#include "base/settingsstore.h"
#include "base/timehelpers.h"
#include "camera/scmos/kvscmoswin.h"

namespace {
using C = CameraParam;

// Ties a settings key to the value used as its default, both in per mille of the frame.
// saveParamsCfg and loadAuxRects find a key by its position in kRectKeys, so the order of that
// table matters.
struct RectKey
{
    const char* name;
    // Per mille of the frame width or height. The pair 400 and 600 marks the middle fifth: on a
    // frame 1920 wide, edges 768 and 1152.
    int def;
};
// White-balance keys first, then the auto-exposure ones: left, top, right, bottom.
constexpr RectKey kRectKeys[8] = {
    {"WBRectLeftP", 400},  {"WBRectTopP", 400},  {"WBRectRightP", 600},  {"WBRectBottomP", 600},
    {"ExpRectLeftP", 400}, {"ExpRectTopP", 400}, {"ExpRectRightP", 600}, {"ExpRectBottomP", 600},
};

// One row per CameraParam entry, matched by position alone: loadParamsCfg copies row i into entry
// i. A new entry needs its row at the same place, or the rows after it describe the wrong
// settings.
struct Start
{
    qint64 value, min, max;
    bool supported;
};
// The record before the device is asked (entries filled from the device
// are overwritten later).
constexpr Start kStart[C::Count] = {
    {0, 0, 0, true},        {0, 0, 0, false},       {1, 0, 1, false},       {0, 0, INT_MAX, true},
    {0, 0, INT_MAX, false}, {0, 0, 0, true},        {0, 0, 0, false},       {0, 0, 0, false},
    {0, 0, 100, false},     {0, 0, INT_MAX, false}, {0, 0, 1, false},       {0, 0, INT_MAX, false},
    {0, 0, INT_MAX, false}, {0, 0, INT_MAX, false}, {0, 0, INT_MAX, false}, {0, 0, INT_MAX, false},
    {0, 0, INT_MAX, true},  {0, 0, INT_MAX, true},  {0, 0, INT_MAX, true},  {0, 0, INT_MAX, true},
    {0, 0, INT_MAX, true},  {2, 0, 2, true},        {0, 0, 1, false},       {0, 0, INT_MAX, false},
    {0, 0, 1, true},        {0, 0, 1, true},        {0, 0, 1, true},        {0, 0, 1, false},
    {0, 0, 1, false},       {0, 0, 0, false},       {0, 0, 1, false},       {0, 0, 0, false},
    {0, 0, 1, false},       {1, 1, 65534, false},   {0, 0, 0, false},       {0, 0, 0, false},
    {0, 0, 0, false},       {0, 0, 0, false},       {0, 0, 0, false},
};
} // namespace

int KvSCamera::deviceFrequencyIndex(int panelIndex)
{
    // The device counts 0 for 50 Hz and 1 for 60 Hz.
    return panelIndex == eLightAc60 ? 1 : (panelIndex == eLightAc50 ? 0 : panelIndex);
}

int KvSCamera::panelFrequencyIndex(int deviceIndex)
{
    return deviceFrequencyIndex(deviceIndex);
}

int KvSCamera::edgeFromPerMille(int perMille, int size)
{
    // Multiplied in 64 bits so that a large size cannot overflow, then truncated: 400 per mille of
    // 1944 is 777.6 and gives edge 777.
    return int(qint64(size) * perMille / 1000);
}

// Rounds up to undo the truncation of edgeFromPerMille. Edge 777 of 1944 gives 778943 / 1944 =
// 400, the stored value; rounding down would give 399, and the rectangle would creep at each load
// and save. A size of zero or less gives 0 instead of a division by zero.
int KvSCamera::perMilleFromEdge(int edge, int size)
{
    // The smallest per mille that loads as this edge again.
    return size > 0 ? int((qint64(edge) * 1000 + size - 1) / size) : 0;
}

// Asks the device for low, high and default in that order, while the entry takes the default
// first, as its value. The caller must have checked m_device.
void KvSCamera::fillRange(CameraParam& r, int entry, int (KVSCMOSWIN::*range)(int*, int*, int*), bool has)
{
    int lo = 0, hi = 0, def = 0;
    (m_device->*range)(&lo, &hi, &def);
    r[entry].set(def, lo, hi, has);
}

// Builds the record in layers, each overriding the one before: the start table, what the device
// reports, the ranges for its kind, then the stored settings. Nothing is set on the device here;
// that is left to applyParams. The caller gets a record of its own, since the camera keeps copies.
// Without a device the result is null.
pCameraParam KvSCamera::loadParamsCfg()
{
    if (!m_device)
        return nullptr;
    KVSCMOSWIN* d = m_device;
    auto* rec = new CameraParam;
    CameraParam& r = *rec;
    for (int i = 0; i < C::Count; ++i)
        r[i].set(kStart[i].value, kStart[i].min, kStart[i].max, kStart[i].supported);

    const int kind = d->kind();
    // The maximum is the number of resolutions, one more than the last index; applyParams bounds
    // the index itself before using it.
    r[C::PreviewResolution].max = d->resolutions().size();
    r[C::SnapResolution].max = d->resolutions().size();
    r[C::AutoExposureEnable].supported = d->autoExposureSupported();
    // The device may report a backlight compensation, but this camera does
    // nothing with the low-light compensation box: it is not offered.
    r[C::ExposureComp].supported = false;
    r[C::ExposureSpare].supported = kind != eScmosStandard && kind != eScmosSelector && kind != eScmosRegister5;
    // Passes the entry's own flag back in, so that only the range changes and not whether the
    // setting is offered.
    fillRange(r, C::ExposureTime, &KVSCMOSWIN::exposureTimeRange, r[C::ExposureTime].supported);
    if (d->gainRangeValid())
        fillRange(r, C::ExposureAGain, &KVSCMOSWIN::gainRange, true);
    r[C::AutoWhiteBalance].supported = d->awbSupported();
    if (d->wbTempRangeValid())
        fillRange(r, C::WhiteBalanceTemp, &KVSCMOSWIN::wbTempRange, true);
    r[C::PowerFrequency].value = panelFrequencyIndex(d->powerFrequency());
    // When set, applyParams and the flip slots leave the device's flip alone, and the flip is made
    // on the copied frame instead.
    m_cannotFlipV = !d->canFlip(KVSCMOSWIN::FlipVertical);
    m_cannotFlipH = !d->canFlip(KVSCMOSWIN::FlipHorizontal);

    // Overrides the general answers above, including whether automatic balance is supported. A
    // standard device without extension unit takes neither branch and keeps them.
    if (d->hasExtensionUnit()) {
        r[C::AutoWhiteBalance].set(1, 0, 2, true);
        fillRange(r, C::WhiteBalanceR, &KVSCMOSWIN::redGainRange, true);
        fillRange(r, C::WhiteBalanceG, &KVSCMOSWIN::greenGainRange, true);
        fillRange(r, C::WhiteBalanceB, &KVSCMOSWIN::blueGainRange, true);
        fillRange(r, C::AutoExposureTarget, &KVSCMOSWIN::aeTargetRange, true);
        fillRange(r, C::ExposureTime, &KVSCMOSWIN::exposureTimeRange, true);
        fillRange(r, C::ExposureAGain, &KVSCMOSWIN::gainRange, true);
    } else if (kind != eScmosStandard) {
        fillRange(r, C::Sharpness, &KVSCMOSWIN::sharpnessRange, true);
        fillRange(r, C::Denoise, &KVSCMOSWIN::denoiseRange, true);
        r[C::AutoWhiteBalance].set(1, 0, 2, true);
        fillRange(r, C::WhiteBalanceR, &KVSCMOSWIN::redGainRange, true);
        // The range is read for each of these kinds, but only eScmosRegister6 offers the green
        // gain; elsewhere the supported checks skip it.
        fillRange(r, C::WhiteBalanceG, &KVSCMOSWIN::greenGainRange, kind == eScmosRegister6);
        fillRange(r, C::WhiteBalanceB, &KVSCMOSWIN::blueGainRange, true);
        fillRange(r, C::AutoExposureTarget, &KVSCMOSWIN::aeTargetRange, true);
        fillRange(r, C::ExposureTime, &KVSCMOSWIN::exposureTimeRange, true);
        fillRange(r, C::ExposureAGain, &KVSCMOSWIN::gainRange, true);
        // Has to be settled before the colour entries below, which ask the device for a range only
        // where the entry is still supported.
        r[C::Hue].supported = false;
        r[C::Brightness].supported = kind == eScmosRegister6;
    }
    if (r[C::Hue].supported)
        fillRange(r, C::Hue, &KVSCMOSWIN::hueRange, true);
    if (r[C::Saturation].supported)
        fillRange(r, C::Saturation, &KVSCMOSWIN::saturationRange, true);
    if (r[C::Brightness].supported)
        fillRange(r, C::Brightness, &KVSCMOSWIN::brightnessRange, true);
    if (r[C::Contrast].supported)
        fillRange(r, C::Contrast, &KVSCMOSWIN::contrastRange, true);
    if (r[C::Gamma].supported)
        fillRange(r, C::Gamma, &KVSCMOSWIN::gammaRange, true);

    // Copied before the stored settings are read in. Taken later, the defaults would be the user's
    // last values, and the default buttons would have nothing to go back to.
    m_defaults = r;
    readParamRecord(settingsGroup(), &r);
    m_current = r;
    updateSoftFlips();
    return rec;
}

// Writes each supported setting to the device and then keeps the record as the current one. It
// owns the record, which is freed on return, also when there is no device.
void KvSCamera::applyParams(std::unique_ptr<CameraParam> record)
{
    if (!m_device || !record)
        return;
    KVSCMOSWIN* d = m_device;
    CameraParam& r = *record;
    auto val = [&r](int e) { return int(r[e].value); };
    // A stored index past the device's list falls back to its last entry.
    const int n = d->resolutions().size();
    // With four resolutions a stored 7 becomes 3. The inner qMax keeps the upper bound at 0 when
    // the list is empty.
    const int res = qBound(0, val(C::PreviewResolution), qMax(0, n - 1));
    r[C::PreviewResolution].value = res;
    r[C::SnapResolution].value = res;
    d->setResolution(res);
    if (r[C::AutoExposureEnable].supported)
        d->setAutoExposure(val(C::AutoExposureEnable) != 0);
    if (r[C::AutoExposureTarget].supported)
        d->setAeTarget(val(C::AutoExposureTarget));
    if (r[C::ExposureTime].supported)
        d->setExposureTime(val(C::ExposureTime));
    if (r[C::ExposureAGain].supported)
        d->setGain(val(C::ExposureAGain));
    if (r[C::AutoWhiteBalance].supported)
        d->setAutoWhiteBalance(val(C::AutoWhiteBalance));
    // While automatic balance runs, the gains and temperature belong to the device, and a manual
    // temperature write would stop it.
    if (!val(C::AutoWhiteBalance)) {
        if (r[C::WhiteBalanceR].supported)
            d->setRedGain(val(C::WhiteBalanceR));
        if (r[C::WhiteBalanceG].supported)
            d->setGreenGain(val(C::WhiteBalanceG));
        if (r[C::WhiteBalanceB].supported)
            d->setBlueGain(val(C::WhiteBalanceB));
        if (r[C::WhiteBalanceTemp].supported)
            d->setWbTemp(val(C::WhiteBalanceTemp));
    }
    if (r[C::Hue].supported)
        d->setHue(val(C::Hue));
    if (r[C::Saturation].supported)
        d->setSaturation(val(C::Saturation));
    if (r[C::Brightness].supported)
        d->setBrightness(val(C::Brightness));
    if (r[C::Contrast].supported)
        d->setContrast(val(C::Contrast));
    if (r[C::Gamma].supported)
        d->setGamma(val(C::Gamma));
    // The record holds the panel's index, so it is converted only on the way to the device.
    if (r[C::PowerFrequency].supported)
        d->setPowerFrequency(deviceFrequencyIndex(val(C::PowerFrequency)));
    if (r[C::MonochromeEnable].supported)
        d->setMonochrome(val(C::MonochromeEnable));
    if (r[C::HFlip].supported && !m_cannotFlipH)
        d->setFlip(KVSCMOSWIN::FlipHorizontal, val(C::HFlip));
    if (r[C::VFlip].supported && !m_cannotFlipV)
        d->setFlip(KVSCMOSWIN::FlipVertical, val(C::VFlip));
    if (r[C::Sharpness].supported)
        d->setSharpness(val(C::Sharpness));
    if (r[C::Denoise].supported)
        d->setDenoise(val(C::Denoise));
    // Taken after the resolution was bounded, so that the next save stores the index in force. The
    // software flips are worked out from this record and so come after it.
    m_current = r;
    updateSoftFlips();
}

void KvSCamera::saveParamsCfg()
{
    if (!m_device || m_name.isEmpty())
        return;
    const QByteArray group = settingsGroup();
    const QSize size = m_device->frameSize();
    // Without a frame size each edge would convert to 0 and overwrite the stored rectangles; the
    // parameters below are saved regardless.
    if (size.width() > 0 && size.height() > 0) {
        const QRect rects[2] = {m_wbRect, m_expRect};
        for (int i = 0; i < 2; ++i) {
            const QRect& q = rects[i];
            const int edges[4] = {perMilleFromEdge(q.left(), size.width()), perMilleFromEdge(q.top(), size.height()),
                                  perMilleFromEdge(q.right(), size.width()),
                                  perMilleFromEdge(q.bottom(), size.height())};
            // The exposure rectangle is i = 1, so its right edge, k = 2, goes to key 6,
            // ExpRectRightP.
            for (int k = 0; k < 4; ++k)
                writeSetting(group.constData(), kRectKeys[4 * i + k].name, edges[k]);
        }
    }
    writeParamRecord(group, m_current);
}

// Works from the stored per mille values and the present frame size, so it runs again after a
// resolution change to scale the rectangles to the new frame.
void KvSCamera::loadAuxRects()
{
    if (!m_device)
        return;
    const QByteArray group = settingsGroup();
    const QSize size = m_device->frameSize();
    int p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = int(readSettingInRange(group.constData(), kRectKeys[i].name, kRectKeys[i].def, 0, 1000));
    // Built from two corner points, so right() and bottom() return these very edges when
    // saveParamsCfg converts them back.
    auto rectOf = [&](const int* q) {
        return QRect(QPoint(edgeFromPerMille(q[0], size.width()), edgeFromPerMille(q[1], size.height())),
                     QPoint(edgeFromPerMille(q[2], size.width()), edgeFromPerMille(q[3], size.height())));
    };
    m_wbRect = rectOf(p);
    m_expRect = rectOf(p + 4);
    // Going through the slot also hands the rectangles to the device, mirrored by the flips in
    // m_current, which must be loaded by then.
    onAuxRectChanged(m_wbRect, eAuxRectWhiteBalance);
    onAuxRectChanged(m_expRect, eAuxRectExposure);
}

// Serves both directions because mirroring twice gives the rectangle back. It reads the flips from
// m_current and does not check m_device, so callers do.
QRect KvSCamera::deviceSideRect(const QRect& rect) const
{
    return mirroredRect(rect, m_device->frameSize(), m_current[C::HFlip].value != 0, m_current[C::VFlip].value != 0);
}

// The flip slots call this after changing m_current, so that the unchanged device rectangles are
// mirrored by the new flips.
void KvSCamera::refreshAuxRects()
{
    if (!m_device)
        return;
    // The page's rectangles from what the device holds, mirrored for the
    // flips in force; the stored ones are never mirrored in place, so a
    // panel shown again finds them where they were.
    m_expRect = deviceSideRect(m_device->aeRect());
    m_wbRect = deviceSideRect(m_wbDeviceRect);
    emit auxRectChanged();
}

// The page's rectangle is kept as it came, since the one-push balance measures inside m_wbRect on
// the picture; only the device gets the mirrored one.
void KvSCamera::onAuxRectChanged(QRect rect, eAuxRectType type)
{
    if (!m_device || (type != eAuxRectWhiteBalance && type != eAuxRectExposure))
        return;
    const QRect m = deviceSideRect(rect);
    if (type == eAuxRectWhiteBalance) {
        m_wbRect = rect;
        m_wbDeviceRect = m;
        m_device->setWbRect(QRectF(m.left(), m.top(), m.width(), m.height()));
    } else {
        m_expRect = rect;
        m_device->setAeRect(m);
    }
}

// Exposure slider: one device step per slider step without extension unit.

void KvSCamera::setExpTimeRange(int minUs, int maxUs, int* sliderMin, int* sliderMax)
{
    if (!m_device || m_device->hasExtensionUnit()) {
        KvCamera::setExpTimeRange(minUs, maxUs, sliderMin, sliderMax);
        return;
    }
    m_expMinUs = minUs;
    m_expMaxUs = maxUs;
    int lo = minUs, hi = maxUs;
    // A standard device steps in log2 units, so its limits are converted in place; for other kinds
    // a step is one microsecond.
    if (cameraKind() == eScmosStandard) {
        exposureToLog2(lo);
        exposureToLog2(hi);
    }
    m_expLowConv = lo;
    m_expHighConv = hi;
    m_sliderMin = 1;
    // Both ends count: converted limits of -13 and -1 give positions 1 to 13.
    m_sliderMax = hi - lo + 1;
    if (sliderMin)
        *sliderMin = m_sliderMin;
    if (sliderMax)
        *sliderMax = m_sliderMax;
}

// Relies on the limits left by setExpTimeRange. With a low limit of -13, position 3 is -13 + 3 - 1
// = -11, converted back to a time for a standard device.
int KvSCamera::sliderPosToExpTime(int position) const
{
    if (!m_device || m_device->hasExtensionUnit())
        return KvCamera::sliderPosToExpTime(position);
    int v = m_expLowConv + position - m_sliderMin;
    if (cameraKind() == eScmosStandard)
        log2ToExposure(v);
    return v;
}

int KvSCamera::expTimeToSliderPos(int microseconds) const
{
    if (!m_device || m_device->hasExtensionUnit())
        return KvCamera::expTimeToSliderPos(microseconds);
    int v = microseconds;
    if (cameraKind() == eScmosStandard)
        exposureToLog2(v);
    // The reverse of sliderPosToExpTime: -11 gives 1 - 11 + 13 = 3. The result is not bounded, so
    // a time outside the range gives a position outside the slider.
    return m_sliderMin + v - m_expLowConv;
}
