/*
 * Keeps the simulated cameras and the table of open streams, and answers the library's calls on
 * them. A handle is the address of its stream and the key of that table; a call looks it up under
 * the core lock and holds a shared reference, so work done after the lock is dropped survives a
 * close from another thread. Events are queued here and delivered by the dispatch thread. Where
 * locks nest, the core lock comes first, then a stream's recorder lock, then its frame lock.
 */
#include "netsdk.h"

#include "calllog.h"
#include "simconfig.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <thread>

namespace kovranam {

NetSdk& NetSdk::instance()
{
    static NetSdk sdk;
    return sdk;
}

NetSdk::NetSdk()
{
    // Both threads begin by taking this lock, so neither gets going before the settings are loaded
    // and both thread members are assigned; onLibraryThread compares against both.
    std::lock_guard<std::mutex> lock(m_mutex);
    loadConfig();
    m_frameThread = std::thread([this] { runFrames(); });
    m_dispatchThread = std::thread([this] { runDispatch(); });
}

NetSdk::~NetSdk()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_callback = nullptr;
        m_notify = nullptr;
    }
    m_cv.notify_all();
    m_eventCv.notify_all();
    // The threads must have ended before the streams are walked below, since that walk reads
    // m_streams without the core lock.
    if (m_frameThread.joinable())
        m_frameThread.join();
    if (m_dispatchThread.joinable())
        m_dispatchThread.join();
    for (auto& s : m_streams) {
        std::lock_guard<std::mutex> rec(s.second->recMutex);
        if (s.second->recorder)
            finishRecording(*s.second);
    }
}

void NetSdk::loadConfig()
{
    const kovrasim::SimConfig cfg = kovrasim::SimConfig::fromEnvironment();
    const char* section = "kovranam";
    CallLog::instance().setPath(cfg.value(section, "log"));
    m_seed = uint32_t(cfg.number(section, "seed", 1));
    // Clamped before the narrowing to int, so a huge number ends at the limit instead of wrapping:
    // a drift of 100 becomes 64.
    m_drift = int(std::clamp<long long>(cfg.number(section, "drift", 2), 0, 64));
    m_faults = FaultScript::parse(cfg.value(section, "faults"));
    m_recordOpenMs = int(std::clamp<long long>(cfg.number(section, "recordopenms", 0), 0, 10000));
    // Fault times count from here, so reading the configuration again starts the fault script
    // over.
    m_epoch = Clock::now();

    m_devices.clear();
    std::stringstream list(cfg.value(section, "cameras", "colour"));
    std::string model;
    while (std::getline(list, model, ',')) {
        // An entry of blanks becomes empty here and is skipped. An unknown model takes up no
        // index: in "colour, typo, mono" the mono camera is number 1.
        model.erase(0, model.find_first_not_of(" \t"));
        model.erase(model.find_last_not_of(" \t") + 1);
        if (model.empty() || model == "none")
            continue;
        if (m_devices.size() >= KOVRANAM_MAX_DEVICES)
            break;
        // Faults name the cameras by their place in m_devices.
        if (std::unique_ptr<SimDevice> d = SimDevice::create(model, int(m_devices.size())))
            m_devices.push_back(std::move(d));
        else
            CallLog::instance().line("control file: unknown camera model '%s'", model.c_str());
    }
    CallLog::instance().line("configured %zu camera(s), seed %u", m_devices.size(), m_seed);
}

bool NetSdk::onLibraryThread() const
{
    const std::thread::id me = std::this_thread::get_id();
    return me == m_dispatchThread.get_id() || me == m_frameThread.get_id();
}

std::shared_ptr<NetStream> NetSdk::findStream(void* handle) const
{
    auto it = m_streams.find(handle);
    return it == m_streams.end() ? nullptr : it->second;
}

SimDevice* NetSdk::deviceById(const char* id) const
{
    for (const auto& d : m_devices) {
        if (std::strncmp(d->record().id, id, sizeof(NetDeviceInfo::id)) == 0)
            return d.get();
    }
    return nullptr;
}

void NetSdk::post(const Event& e)
{
    if (e.notice ? !m_notify : !m_callback)
        return;
    // A receiver that falls behind gets the latest frame, not a backlog.
    if (e.code == KOVRANAM_EVENT_IMAGE && !e.notice) {
        for (Event& queued : m_events) {
            if (!queued.notice && queued.code == KOVRANAM_EVENT_IMAGE && queued.source == e.source) {
                // The queued event keeps its place: with image 7 and then an error waiting, image
                // 8 turns the queue into image 8, error. No wake-up is needed, as one was sent
                // when the entry was queued.
                queued.value = e.value;
                return;
            }
        }
    }
    m_events.push_back(e);
    m_eventCv.notify_all();
}

// Queued events hold a bare pointer to their stream, which is compared but not followed. They have
// to go before the stream does, or a later stream at the same address could be taken for their
// source.
void NetSdk::dropEventsOf(const NetStream* s)
{
    m_events.erase(std::remove_if(m_events.begin(), m_events.end(), [s](const Event& e) { return e.source == s; }),
                   m_events.end());
}

void NetSdk::waitForDelivery(std::unique_lock<std::mutex>& lock, const NetStream* s, bool anyCallback, bool notices)
{
    if (onLibraryThread())
        return; // called from inside a callback: that call is ours
    m_eventCv.wait(lock, [&] {
        // m_inFlight keeps its old content after a call has ended, so m_delivering has to be
        // tested first.
        if (!m_delivering)
            return true;
        if (m_inFlight.notice)
            return !notices;
        // A null s must not count as a match: the library's own events have a null source too, and
        // setDeviceNotify would then wait for a callback that does not concern it.
        return !(anyCallback || (s && m_inFlight.source == s));
    });
}

int NetSdk::init(KovranamEventCallback cb, void* context)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // With a stream open the device list must stay: open and the faults find a camera's streams by
    // comparing device pointers, and a reload makes new devices.
    if (m_streams.empty())
        loadConfig();
    // Set before the post below, which would otherwise drop the event for want of a receiver.
    m_callback = cb;
    m_context = context;
    CallLog::instance().line("Kovranam_Init");
    // Discovery on the network: the devices found are announced once, as a
    // change of the device list, the way a real network camera appears.
    if (cb && std::any_of(m_devices.begin(), m_devices.end(), [](const auto& d) { return d->present(); }))
        post(Event { KOVRANAM_EVENT_DEVICES, 0, nullptr, false });
    return 0;
}

void NetSdk::fini()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Cleared before the wait, which gives up the lock; otherwise the frame thread could queue new
    // events meanwhile. Open streams and device notices are left as they are.
    m_callback = nullptr;
    m_context = nullptr;
    m_events.erase(std::remove_if(m_events.begin(), m_events.end(), [](const Event& e) { return !e.notice; }),
                   m_events.end());
    waitForDelivery(lock, nullptr, true, false);
    CallLog::instance().line("Kovranam_Fini");
}

void NetSdk::setPrivateFlag(int flag, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (flag == KOVRANAM_PRIFLAG_ECHO)
        m_echo = value != 0;
    CallLog::instance().line("Kovranam_PriFlag %d %d", flag, value);
}

void NetSdk::setDeviceNotify(KovraSimDeviceNotify fn, void* context)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_notify = fn;
    m_notifyContext = context;
    // Replacing one function by another neither waits nor clears the queue; notices still queued
    // then go to the new function.
    if (!fn) {
        m_events.erase(std::remove_if(m_events.begin(), m_events.end(), [](const Event& e) { return e.notice; }),
                       m_events.end());
        waitForDelivery(lock, nullptr, false, true);
    }
}

int NetSdk::enumerate(NetDeviceInfo* list, int max)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& d : m_devices) {
        if (!d->present())
            continue;
        // A null list asks for the count alone and max is ignored: with two cameras present and a
        // max of 1 the result is 2, with a list it is 1.
        if (list) {
            if (n >= max)
                break;
            list[n] = d->record();
        }
        ++n;
    }
    CallLog::instance().line("Kovranam_Enum -> %d", n);
    return n;
}

// The table holds the widths from index 0 and the heights from KOVRANAM_MAX_RESOLUTIONS, however
// few sizes there are, so it needs room for twice that constant. Entries past the returned count
// are left untouched.
int NetSdk::resolutions(const NetDeviceInfo* dev, int32_t* table)
{
    if (!dev || !table)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const SimDevice* d = deviceById(dev->id);
    if (!d)
        return 0;
    const auto& res = d->resolutions();
    const int n = std::min<int>(int(res.size()), KOVRANAM_MAX_RESOLUTIONS);
    for (int i = 0; i < n; ++i) {
        table[i] = res[size_t(i)].width;
        table[KOVRANAM_MAX_RESOLUTIONS + i] = res[size_t(i)].height;
    }
    return n;
}

void* NetSdk::open(const NetDeviceInfo* dev)
{
    if (!dev)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    SimDevice* d = deviceById(dev->id);
    if (!d || !d->present()) {
        CallLog::instance().line("Kovranam_Open %.*s -> absent", int(sizeof dev->id), dev->id);
        return nullptr;
    }
    // One client at a time; a connection lost to an unplug does not count.
    for (const auto& s : m_streams) {
        // A dead stream stays in the table until it is closed, so after a re-plug the camera can
        // be opened anew while the old handle still exists.
        if (s.second->device.get() == d && !s.second->dead) {
            CallLog::instance().line("Kovranam_Open %s -> busy", d->id().c_str());
            return nullptr;
        }
    }
    // The stream gets the owning pointer rather than d: close still uses the device after dropping
    // the core lock, when init may already have replaced the device list.
    std::shared_ptr<SimDevice> shared;
    for (const auto& p : m_devices)
        if (p.get() == d)
            shared = p;
    std::shared_ptr<NetStream> s;
    try {
        s = std::make_shared<NetStream>(shared, m_seed, m_drift);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    void* handle = s.get();
    m_streams[handle] = s;
    CallLog::instance().line("Kovranam_Open %s -> %dx%d", d->id().c_str(), s->width, s->height);
    return handle;
}

void NetSdk::close(void* handle)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::shared_ptr<NetStream> s = findStream(handle);
    if (!s)
        return;
    // Once out of the table the stream can't be found by new calls, but the frame thread may hold
    // a reference and be rendering it; the closed flag keeps it from posting afterwards. Only then
    // is it enough to drop the queued events and wait for the one in progress.
    m_streams.erase(handle);
    s->closed = true;
    s->started = false;
    dropEventsOf(s.get());
    waitForDelivery(lock, s.get(), false, false);
    // Finishing the file needs just the recorder lock; keeping the core lock would hold up the
    // other cameras meanwhile.
    lock.unlock();
    {
        std::lock_guard<std::mutex> rec(s->recMutex);
        if (s->recorder)
            finishRecording(*s);
    }
    CallLog::instance().line("Kovranam_Close %s", s->device->id().c_str());
}

int NetSdk::start(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<NetStream> s = findStream(handle);
    if (!s || s->dead)
        return -1;
    if (!s->started) {
        s->started = true;
        s->streamStart = Clock::now();
        s->nextFrame = s->streamStart + frameInterval(*s);
        // The frame thread may be asleep for up to half a second, reckoned without this stream, so
        // it has to work out its next wake-up again.
        m_cv.notify_all();
    }
    CallLog::instance().line("Kovranam_StartPullModeWithCallback %s", s->device->id().c_str());
    return 0;
}

int NetSdk::stop(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<NetStream> s = findStream(handle);
    if (!s)
        return -1;
    s->started = false;
    // A callback already running is not waited for, unlike in close.
    dropEventsOf(s.get());
    return 0;
}

int NetSdk::getPara(void* handle, unsigned id, int* value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<NetStream> s = findStream(handle);
    if (!s || !value)
        return -1;
    if (id == KOVRANAM_PARA_SIM_RECORDED) {
        // Taken inside the core lock, so code that holds a recorder lock must not ask for the core
        // lock.
        std::lock_guard<std::mutex> rec(s->recMutex);
        *value = int(s->recorder ? s->recorder->written() : s->lastRecorded);
        return 0;
    }
    if (id == KOVRANAM_PARA_SIM_RECORDED_SPAN) {
        std::lock_guard<std::mutex> rec(s->recMutex);
        *value = int(s->recorder ? s->recorder->spanMs() : s->lastRecordedSpanMs);
        return 0;
    }
    return s->device->get(id, value);
}

int NetSdk::putPara(void* handle, unsigned id, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<NetStream> s = findStream(handle);
    if (!s)
        return -1;
    if (s->dead)
        return -3;
    bool changed = false;
    const int r = s->device->put(id, value, &changed);
    CallLog::instance().line("Kovranam_put_Para %u %d -> %d", id, value, r);
    if (r != 0)
        return r;
    // The white balance run is handed the same list, so what it adds is reported after the echoed
    // parameter, and also when echo is off.
    std::vector<unsigned> reported;
    if (changed && m_echo)
        reported.push_back(id);
    if (changed && id == KOVRANAM_PARA_AWB && value == 1)
        s->device->runWhiteBalance(&reported);
    for (unsigned rid : reported)
        post(Event { KOVRANAM_EVENT_PARA, rid, s.get(), false });
    return 0;
}

int NetSdk::getDevice(void* handle, NetDeviceInfo* dev)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<NetStream> s = findStream(handle);
    if (!s || !dev)
        return -1;
    *dev = s->device->record();
    return 0;
}

int NetSdk::getSize(void* handle, int* width, int* height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<NetStream> s = findStream(handle);
    if (!s)
        return -1;
    if (width)
        *width = s->width;
    if (height)
        *height = s->height;
    return 0;
}

// Fails with -1 for an unknown handle, -2 after an unplug, -3 for a depth other than 24 bits and
// -4 before the first frame. A null buffer asks for the size only.
int NetSdk::pullImage(void* handle, void* buffer, int bits, int* width, int* height)
{
    std::shared_ptr<NetStream> s;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        s = findStream(handle);
        if (!s)
            return -1;
        if (s->dead)
            return -2;
    }
    if (bits != 24)
        return -3;
    if (width)
        *width = s->width;
    if (height)
        *height = s->height;
    if (!buffer)
        return 0;
    // Keeps the frame thread from swapping the buffers during the copy. The picture is the newest
    // one, which may be later than the frame number in the event that led to this call.
    std::lock_guard<std::mutex> frame(s->frameMutex);
    if (!s->haveFrame)
        return -4;
    std::memcpy(buffer, s->front.data(), s->frameBytes());
    return 0;
}

// A path starts a recording, finishing a running one first, and the result is then that of the new
// file. A null path stops, which works after an unplug too.
int NetSdk::record(void* handle, const char* utf8Path)
{
    std::shared_ptr<NetStream> s;
    long long intervalUs = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        s = findStream(handle);
        if (!s)
            return -1;
        if (utf8Path && s->dead)
            return -3;
        // Read under the core lock, as the exposure time can change. The rate is rounded below:
        // 40100 us gives 1020050 / 40100 = 25, where plain division would give 24.
        intervalUs = frameInterval(*s).count();
    }
    std::lock_guard<std::mutex> rec(s->recMutex);
    int result = 0;
    if (s->recorder) {
        result = finishRecording(*s);
    } else if (!utf8Path) {
        result = -1; // nothing was recording
    }
    if (utf8Path) {
        VideoWriter::Options o;
        o.width = s->width;
        o.height = s->height;
        // The file runs at the rate the camera makes frames now.
        o.fps = int((1000000LL + intervalUs / 2) / std::max(1LL, intervalUs));
        // The recorder lock is held during the open, so a frame of this stream waits for it; as
        // recordFrom is set afterwards, a frame whose time lies before that is left out.
        s->recorder = VideoHandle::open(utf8Path, o);
        if (m_recordOpenMs > 0) // a slow disk or encoder
            std::this_thread::sleep_for(std::chrono::milliseconds(m_recordOpenMs));
        // The file starts with the first frame made once it is open.
        s->recordFrom = NetStream::Clock::now();
        // Cleared even if the open failed, so that getPara does not report the previous file's
        // figures for this one.
        s->recordFailed = false;
        s->lastRecorded = 0;
        s->lastRecordedSpanMs = 0;
        result = s->recorder ? 0 : KOVRANAM_VIDEO_E_WRITE;
    }
    CallLog::instance().line("Kovranam_Record %s -> %d", utf8Path ? utf8Path : "(stop)", result);
    return result;
}

int NetSdk::finishRecording(NetStream& s)
{
    // Needs a recorder that is not null. Its fault and figures are read before the reset destroys
    // it; getPara answers from the copies afterwards.
    const long long dropped = s.recorder->finish();
    const int result = dropped >= 0 ? 0 : VideoHandle::faultCode(s.recorder->fault());
    s.lastRecorded = s.recorder->written();
    s.lastRecordedSpanMs = s.recorder->spanMs();
    s.recorder.reset();
    return result;
}

} // namespace kovranam
