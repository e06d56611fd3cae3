// The one-push white balance of an sCMOS camera. The devices balance only
// automatically, so the button's balance is made here: automatic balance
// goes off, the background of the picture is measured on the GUI thread as
// frames come, and the red, green and blue gains that neutralise it are
// written through the device's own gain operations, a step a frame, until
// the background is neutral or the steps are spent.
#include "camera/kvscamera.h"

#include "base/pixelhelpers.h"
#include "camera/scmos/kvscmoswin.h"

namespace {
using C = CameraParam;

// Frames the device may still deliver with the gains in force before a
// write: the one under way when it came and one more.
constexpr quint64 kSettleFrames = 2;

struct GainPath
{
    int entry;
    int (KVSCMOSWIN::*read)();
    int (KVSCMOSWIN::*write)(int);
    eEvent event;
};
// In KvOnePushBalance's channel order: red, green, blue.
constexpr GainPath kGains[3] = {
    {C::WhiteBalanceR, &KVSCMOSWIN::redGain, &KVSCMOSWIN::setRedGain, eEvtRedGain},
    {C::WhiteBalanceG, &KVSCMOSWIN::greenGain, &KVSCMOSWIN::setGreenGain, eEvtGreenGain},
    {C::WhiteBalanceB, &KVSCMOSWIN::blueGain, &KVSCMOSWIN::setBlueGain, eEvtBlueGain},
};
} // namespace

void KvSCamera::onWBClicked(bool)
{
    if (!m_device)
        return;
    bool gains = false;
    for (const GainPath& g : kGains)
        gains = gains || supported(g.entry);
    if (!gains) {
        // Nothing to balance with: the device's default gains are reported.
        for (const GainPath& g : kGains)
            emit sendEvent(g.event, int(m_defaults[g.entry].value));
        emit sendEvent(eEvtRepaintPanel, eRepaintWhiteBalance);
        return;
    }
    // Balanced once, the gains are the user's: automatic balance goes off
    // in the device and in the record, so that they are kept and stored.
    if (supported(C::AutoWhiteBalance))
        m_device->setAutoWhiteBalance(0);
    m_current[C::AutoWhiteBalance].value = 0;
    emit sendEvent(eEvtAutoWhiteBalance, 0);
    // From the gains the device holds now.
    KvOnePushBalance::Gain start[3];
    for (int c = 0; c < 3; ++c) {
        const GainPath& g = kGains[c];
        const ParamItem& item = m_current[g.entry];
        start[c].used = item.supported;
        if (!item.supported)
            continue;
        start[c].value = (m_device->*g.read)();
        start[c].min = int(item.min);
        start[c].max = int(item.max);
        m_current[g.entry].value = start[c].value;
    }
    m_onePush.begin(start);
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        m_onePushAfter = m_arrived + kSettleFrames;
    }
    if (!m_onePush.isRunning())
        endBalanceOnce();
}

void KvSCamera::stepBalanceOnce(const uchar* rgb, int width, int height, quint64 frame)
{
    if (!m_device || frame <= m_onePushAfter)
        return;
    const QRect region = hasWBRect() ? m_wbRect : QRect();
    const KvOnePushBalance::Means background =
        KvOnePushBalance::measure(rgb, width, height, int(frameStride24(width)), region);
    if (m_onePush.measured(background)) {
        writeBalanceGains();
        m_onePush.written();
    }
    if (!m_onePush.isRunning())
        endBalanceOnce();
}

void KvSCamera::writeBalanceGains()
{
    for (int c = 0; c < 3; ++c) {
        const GainPath& g = kGains[c];
        if (!supported(g.entry))
            continue;
        const int value = m_onePush.gain(c).value;
        (m_device->*g.write)(value);
        m_current[g.entry].value = value;
    }
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        m_onePushAfter = m_arrived + kSettleFrames;
    }
    // The panel follows the balance.
    for (const GainPath& g : kGains)
        if (supported(g.entry))
            emit sendEvent(g.event, int(m_current[g.entry].value));
}

void KvSCamera::endBalanceOnce()
{
    m_onePush.cancel();
    if (!m_device)
        return;
    // The gains in force are the ones the device reports.
    for (const GainPath& g : kGains) {
        if (!supported(g.entry))
            continue;
        const int value = (m_device->*g.read)();
        m_current[g.entry].value = value;
        emit sendEvent(g.event, value);
    }
    emit sendEvent(eEvtRepaintPanel, eRepaintWhiteBalance);
}
