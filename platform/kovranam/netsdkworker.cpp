// The library's own thread: frames, scripted faults and callback calls.
#include "netsdk.h"

#include "calllog.h"

#include <algorithm>
#include <cstring>

namespace kovranam {

std::chrono::microseconds NetSdk::frameInterval(const NetStream& s)
{
    // The camera runs at its frame rate, slower only when a frame takes
    // longer to expose.
    const long long byRate = 1000000LL / std::max(1, s.maxFps);
    const long long byExposure = s.device->value(KOVRANAM_PARA_EXPOTIME);
    // The longest of the three wins: 30 frames a second give 33333 us, but an exposure of 50000 us
    // slows the camera to 20. The 1000 us floor limits it to 1000 frames a second.
    return std::chrono::microseconds(std::max({ 1000LL, byRate, byExposure }));
}

void NetSdk::runFrames()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        const Clock::time_point now = Clock::now();
        runFaults(now);
        makeFrames(lock, now);
        // makeFrames gives up the lock while rendering, so the destructor may have set m_quit and
        // sent its wake-up when nobody was waiting. Without this test the thread would sleep on
        // until the next wake time.
        if (m_quit)
            break;
        m_cv.wait_until(lock, nextWake(Clock::now()));
    }
}

// Gives the earliest of the next due frame, the next fault and half a second from now. A time
// already past is fine, as the wait then returns at once.
NetSdk::Clock::time_point NetSdk::nextWake(Clock::time_point now) const
{
    Clock::time_point wake = now + std::chrono::milliseconds(500);
    for (const auto& entry : m_streams) {
        const NetStream& s = *entry.second;
        if (s.started && !s.dead)
            wake = std::min(wake, s.nextFrame);
    }
    const long long fault = m_faults.nextAtMs();
    if (fault >= 0)
        wake = std::min(wake, m_epoch + std::chrono::milliseconds(fault));
    return wake;
}

void NetSdk::runFaults(Clock::time_point now)
{
    const long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_epoch).count();
    for (const FaultScript::Fault& f : m_faults.takeDue(elapsed)) {
        if (f.camera < 0 || size_t(f.camera) >= m_devices.size())
            continue;
        SimDevice* d = m_devices[size_t(f.camera)].get();
        switch (f.kind) {
        case FaultScript::Kind::Unplug:
        case FaultScript::Kind::Replug: {
            const bool present = f.kind == FaultScript::Kind::Replug;
            // A fault that changes nothing, such as a second unplug, is passed over without
            // events.
            if (d->present() == present)
                break;
            d->setPresent(present);
            if (!present) {
                for (auto& s : m_streams) {
                    if (s.second->device.get() == d) {
                        // Stays set when the camera is plugged in again: the client has to close
                        // the handle and open the camera anew.
                        s.second->dead = true;
                        dropEventsOf(s.second.get());
                    }
                }
            }
            CallLog::instance().line("fault: %s %s", present ? "re-plug" : "unplug", d->id().c_str());
            post(Event { KOVRANAM_EVENT_DEVICES, 0, nullptr, false });
            // The same change goes out twice, to the event callback and to the device notice; post
            // drops whichever has no receiver.
            post(Event { 0, 0, nullptr, true });
            break;
        }
        case FaultScript::Kind::Error:
            for (auto& s : m_streams) {
                if (s.second->device.get() == d && s.second->started && !s.second->dead) {
                    CallLog::instance().line("fault: error %s", d->id().c_str());
                    post(Event { KOVRANAM_EVENT_ERROR, 0, s.second.get(), false });
                }
            }
            break;
        case FaultScript::Kind::Slow:
            for (auto& s : m_streams) {
                // With now at 1000 ms and 400 ms of delay, a frame due at 1020 moves to 1420, and
                // one overdue since 990 to 1400.
                if (s.second->device.get() == d && s.second->started) {
                    CallLog::instance().line("fault: slow frame %s +%lld ms", d->id().c_str(), f.durationMs);
                    // Late by the fault's time from when it would come
                    // otherwise: a stream behind its rate makes it now.
                    s.second->nextFrame = std::max(s.second->nextFrame, now) + std::chrono::milliseconds(f.durationMs);
                }
            }
            break;
        }
    }
}

void NetSdk::makeFrames(std::unique_lock<std::mutex>& lock, Clock::time_point now)
{
    // Collected first because the lock is dropped for each rendering, when open and close may
    // change m_streams under a running loop. The shared references keep a stream closed meanwhile
    // alive.
    std::vector<std::shared_ptr<NetStream>> due;
    for (const auto& entry : m_streams) {
        const NetStream& s = *entry.second;
        if (s.started && !s.dead && !s.closed && s.nextFrame <= now)
            due.push_back(entry.second);
    }
    for (const std::shared_ptr<NetStream>& s : due) {
        // Copied under the lock, so that the picture is made from one consistent set while putPara
        // may change the device.
        const SimDevice::Values values = s->device->values();
        const bool colour = s->device->isColour();
        const uint64_t frameNo = ++s->frameCount;
        const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(now - s->streamStart).count();
        std::vector<uint8_t>& back = s->back;

        // Rendering goes to the back buffer, which pullImage does not read, so neither the core
        // lock nor the frame lock is needed until the swap.
        lock.unlock();
        const int luma = s->renderer.render(values, colour, s->width, s->height, frameNo, back.data());
        {
            std::lock_guard<std::mutex> frame(s->frameMutex);
            s->front.swap(back);
            s->haveFrame = true;
            s->frameNo = frameNo;
        }
        int recordFault = 0;
        {
            // Each frame made since the recording began goes to it with the
            // time it was made.
            std::lock_guard<std::mutex> rec(s->recMutex);
            if (s->recorder && !s->recordFailed && now >= s->recordFrom) {
                std::lock_guard<std::mutex> frame(s->frameMutex);
                if (s->recorder->write(s->front.data(), uint64_t(stamp)) == VideoHandle::Failed) {
                    // Stops further writes, so a failure is reported once; the recorder stays
                    // until record or close finishes it.
                    s->recordFailed = true;
                    recordFault = VideoHandle::faultCode(s->recorder->fault());
                }
            }
        }
        lock.lock();
        // Reported only now because post needs the core lock, which must not be taken under the
        // recorder lock. The event's value is unsigned, so the code is sent negated.
        if (recordFault && !s->closed && !s->dead) {
            CallLog::instance().line("recording of %s failed: %d", s->device->id().c_str(), recordFault);
            post(Event { KOVRANAM_EVENT_RECORD, unsigned(-recordFault), s.get(), false });
        }
        // The stream may have been stopped, closed or unplugged while the lock was dropped; its
        // picture is then not announced.
        if (s->closed || s->dead || !s->started)
            continue;

        // Auto exposure: steer the exposure time towards the target level.
        if (values[KOVRANAM_PARA_AEXPO] && --s->aeCountdown <= 0) {
            s->aeCountdown = 4;
            const int target = std::max(1, values[KOVRANAM_PARA_EXPOTARGET]);
            const int expo = values[KOVRANAM_PARA_EXPOTIME];
            // A target of 120 leaves levels from 112 to 128 alone, so the exposure does not hunt.
            // Testing luma for zero also guards the division below.
            if (luma > 0 && std::abs(luma - target) > target / 20 + 2) {
                const double step = std::clamp(double(target) / luma, 0.5, 2.0);
                // Stay within one frame time at the full rate, as the camera does.
                const int ceiling = 1000000 / std::max(1, s->maxFps);
                // At 30 frames a second the ceiling is 33333 us: a level of 40 against 120 is held
                // to a step of 2, so 10000 us becomes 20000, and 20000 becomes 33333. An exposure
                // already above the ceiling may stay there but not grow.
                const int wanted = std::min(int(expo * step), std::max(expo, ceiling));
                if (s->device->adjust(KOVRANAM_PARA_EXPOTIME, wanted))
                    post(Event { KOVRANAM_EVENT_PARA, KOVRANAM_PARA_EXPOTIME, s.get(), false });
            }
        }
        post(Event { KOVRANAM_EVENT_IMAGE, unsigned(frameNo), s.get(), false });

        // Worked out after the exposure step, so a new exposure time counts for the next frame
        // already.
        const auto interval = frameInterval(*s);
        // Counting from the due time rather than from now keeps the average rate: at 40 ms, a
        // frame due at 1000 and made at 1003 is followed by one at 1040. Made at 1100, it is
        // followed by one at 1140.
        s->nextFrame += interval;
        if (s->nextFrame < now)
            s->nextFrame = now + interval; // fell behind: no burst of late frames
    }
}

void NetSdk::runDispatch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        m_eventCv.wait(lock, [this] { return m_quit || !m_events.empty(); });
        if (m_quit)
            break;
        // Event, functions and contexts are copied under the lock, since fini or setDeviceNotify
        // may clear the members during the call.
        const Event e = m_events.front();
        m_events.pop_front();
        const KovranamEventCallback cb = m_callback;
        void* const ctx = m_context;
        const KovraSimDeviceNotify notify = m_notify;
        void* const notifyCtx = m_notifyContext;
        // Events can outlive their receiver, as when init is given a null callback, which does not
        // empty the queue.
        if (e.notice ? !notify : !cb)
            continue;
        // Set before the lock is dropped, so that waitForDelivery sees the call and knows whose it
        // is.
        m_delivering = true;
        m_inFlight = e;
        lock.unlock();
        if (e.notice)
            notify(notifyCtx);
        else
            cb(e.code, e.value, ctx);
        lock.lock();
        m_delivering = false;
        // The condition serves this thread and the callers in waitForDelivery alike, so all are
        // woken and each tests its own condition.
        m_eventCv.notify_all();
    }
}

} // namespace kovranam
