// The capture graph, its filters and the exported entries of the layer.
#include "kvvideoinput.h"
#include "simdevicelist.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace kvvin {

namespace {

using DevicePtr = std::shared_ptr<SimVideoDevice>;

// A view of the device without state of its own: each object made for the same device reads and
// sets the same values. The shared pointer keeps the device alive even when a reload drops it from
// the list.
class SimProcAmp : public ProcAmp
{
public:
    explicit SimProcAmp(DevicePtr d) : m_d(std::move(d)) {}
    int32_t get(long p, long* v, long* f) override { return m_d->procAmpGet(p, v, f); }
    int32_t set(long p, long v, long f) override { return m_d->procAmpSet(p, v, f); }
    int32_t range(long p, Range* r) override { return m_d->procAmpRange(p, r); }

private:
    DevicePtr m_d;
};

class SimCameraControl : public CameraControl
{
public:
    explicit SimCameraControl(DevicePtr d) : m_d(std::move(d)) {}
    int32_t get(long p, long* v, long* f) override { return m_d->cameraGet(p, v, f); }
    int32_t set(long p, long v, long f) override { return m_d->cameraSet(p, v, f); }
    int32_t range(long p, Range* r) override { return m_d->cameraRange(p, r); }
    // Gives the same device's controls as the source filter's procAmp(), so a value set through
    // one is seen through the other.
    std::shared_ptr<ProcAmp> procAmp() override { return std::make_shared<SimProcAmp>(m_d); }

private:
    DevicePtr m_d;
};

class SimPowerLine : public PowerLineControl
{
public:
    explicit SimPowerLine(DevicePtr d) : m_d(std::move(d)) {}
    int32_t powerLineFrequency(long* v) override { return m_d->powerLine(v); }
    int32_t setPowerLineFrequency(long v, long f) override { return m_d->setPowerLine(v, f); }

private:
    DevicePtr m_d;
};

class SimTopology : public Topology
{
public:
    explicit SimTopology(DevicePtr d) : m_d(std::move(d)) {}
    int32_t nodeCount(unsigned* n) override
    {
        if (!n)
            return kPointer;
        *n = m_d->nodeCount();
        return kOk;
    }
    int32_t nodeType(unsigned node, NodeType* t) override
    {
        if (!t)
            return kPointer;
        // The node number is checked here, so the device is asked only about nodes below its
        // count; with 3 nodes, 0 to 2 pass.
        if (node >= m_d->nodeCount())
            return kInvalidArg;
        *t = m_d->nodeType(node);
        return kOk;
    }

private:
    DevicePtr m_d;
};

// Passes requests on unchanged; the source hands this object out only for devices with units, so
// callers must expect a null control for the others.
class SimPropertyControl : public PropertyControl
{
public:
    explicit SimPropertyControl(DevicePtr d) : m_d(std::move(d)) {}
    int32_t request(const NodeRequest& r, void* data, unsigned long length, unsigned long* returned) override
    {
        return m_d->nodeRequest(r, data, length, returned);
    }

private:
    DevicePtr m_d;
};

// Needs no device, because the answer is the same for every source.
class SimVideoControl : public VideoControl
{
public:
    int32_t capabilities(long* flags) override
    {
        if (!flags)
            return kPointer;
        *flags = 0x4; // external trigger of stills
        return kOk;
    }
};

// Capabilities are shared by both pins, while the current format is kept in the device per pin
// category. Two config objects for the same device and pin therefore see each other's setFormat.
class SimStreamConfig : public StreamConfig
{
public:
    SimStreamConfig(DevicePtr d, PinCategory pin) : m_d(std::move(d)), m_pin(pin) {}
    int32_t capabilityCount(int* count) override
    {
        if (!count)
            return kPointer;
        *count = int(m_d->capabilities().size());
        return kOk;
    }
    int32_t capability(int index, VideoFormat* f) override
    {
        // One local copy serves both the range check and the access, so the two cannot disagree.
        const auto caps = m_d->capabilities();
        if (!f)
            return kPointer;
        if (index < 0 || index >= int(caps.size()))
            return kInvalidArg;
        *f = caps[size_t(index)];
        // The still pin lists the same entries as the capture pin but reports RGB24 for each,
        // whatever subtype the device gives.
        if (m_pin == PinCategory::Still)
            f->subtype = Subtype::RGB24;
        return kOk;
    }
    int32_t format(VideoFormat* f) override
    {
        if (!f)
            return kPointer;
        // A format is given only while the device is present, unlike the capability list, which
        // can still be read after an unplug.
        if (!m_d->present())
            return kDeviceGone;
        *f = m_d->format(m_pin);
        return kOk;
    }
    int32_t setFormat(const VideoFormat& f) override { return m_d->setFormat(m_pin, f); }

private:
    DevicePtr m_d;
    PinCategory m_pin;
};

// Keeps one config for its lifetime, so repeated streamConfig() calls return the same object.
class SimPin : public OutputPin
{
public:
    SimPin(DevicePtr d, PinCategory c) : m_config(std::make_shared<SimStreamConfig>(std::move(d), c)) {}
    std::shared_ptr<StreamConfig> streamConfig() override { return m_config; }

private:
    std::shared_ptr<StreamConfig> m_config;
};

// The entry point to one device: it makes a new control or pin object on each call, and all of
// them act on the shared device. SimGraph finds the device through device().
class SimSource : public SourceFilter
{
public:
    explicit SimSource(DevicePtr d) : m_d(std::move(d)) {}
    std::shared_ptr<CameraControl> cameraControl() override { return std::make_shared<SimCameraControl>(m_d); }
    std::shared_ptr<ProcAmp> procAmp() override { return std::make_shared<SimProcAmp>(m_d); }
    std::shared_ptr<PowerLineControl> powerLineControl() override { return std::make_shared<SimPowerLine>(m_d); }
    std::shared_ptr<Topology> topology() override { return std::make_shared<SimTopology>(m_d); }
    std::shared_ptr<PropertyControl> propertyControl() override
    {
        // Null tells the caller that the device has no units to address.
        return m_d->hasUnits() ? std::make_shared<SimPropertyControl>(m_d) : nullptr;
    }
    std::shared_ptr<VideoControl> videoControl() override { return std::make_shared<SimVideoControl>(); }
    std::shared_ptr<OutputPin> pin(PinCategory c) override
    {
        if (c == PinCategory::Preview)
            return nullptr; // capture and still pins only
        return std::make_shared<SimPin>(m_d, c);
    }
    const DevicePtr& device() const { return m_d; }

private:
    DevicePtr m_d;
};

// Stands between the capture thread, which calls deliver, and the sink set by the user. The sink
// is a plain pointer that the grabber does not own, so it must stay alive until no delivery can be
// running; stop() on the graph waits for the last one.
class SimGrabber : public SampleGrabber
{
public:
    int32_t setMediaType(Subtype s) override
    {
        m_subtype = s;
        return kOk;
    }
    int32_t setOneShot(bool on) override
    {
        m_oneShot = on;
        return kOk;
    }
    int32_t setBufferSamples(bool on) override
    {
        m_buffer = on;
        return kOk;
    }
    int32_t setCallback(SampleSink* sink, int method) override
    {
        // Refused before anything is stored, so a bad method leaves the earlier sink in place.
        if (method != 0 && method != 1)
            return kInvalidArg;
        m_sink.store(sink);
        m_method = method;
        return kOk;
    }
    // renderStream compares this with the pin's format, so setMediaType has to come before the
    // connection is made.
    Subtype subtype() const { return m_subtype; }
    void deliver(double time, uint8_t* data, long length)
    {
        // Loaded once, so the pointer tested is the one called even if setCallback clears it
        // meanwhile.
        SampleSink* sink = m_sink.load();
        if (!sink)
            return;
        // Method 1 passes the bytes, method 0 only the time with a null sample. The bytes belong
        // to the capture thread's buffer and are overwritten by the next frame, so a sink that
        // needs them later must copy them.
        if (m_method == 1)
            sink->bufferCB(time, data, length);
        else
            sink->sampleCB(time, nullptr);
    }

private:
    Subtype m_subtype = Subtype::None;
    bool m_oneShot = false;
    bool m_buffer = false;
    // Atomic because setCallback may run while the capture thread delivers.
    std::atomic<SampleSink*> m_sink {nullptr};
    std::atomic<int> m_method {1};
};

class SimNullRenderer : public Filter
{
};

// Owns the added filters, records how they are linked and runs one thread that renders samples and
// delivers them to the grabber. Filters and links can change only while the graph is stopped.
// m_running has no lock of its own, so the calls on one graph must come from one thread at a time.
class SimGraph : public CaptureGraph
{
public:
    // The thread uses this object's members, and destroying a std::thread that was not joined ends
    // the program.
    ~SimGraph() override { stop(); }

    int32_t addFilter(std::shared_ptr<Filter> filter, const std::string& name) override
    {
        if (!filter)
            return kPointer;
        if (m_running)
            return kFail;
        // A filter is held once; adding it again keeps the first entry and its name.
        if (find(filter.get()))
            return kFalse;
        m_filters.push_back({std::move(filter), name});
        return kOk;
    }

    int32_t removeFilter(Filter* filter) override
    {
        if (m_running)
            return kFail;
        auto it = std::find_if(m_filters.begin(), m_filters.end(), [&](const Entry& e) { return e.filter.get() == filter; });
        if (it == m_filters.end())
            return kInvalidArg;
        // Links hold plain pointers, so they must go together with the filter or they would
        // dangle. That also keeps the rule that each link names only filters in m_filters.
        m_links.erase(std::remove_if(m_links.begin(), m_links.end(),
                                     [&](const Link& l) { return l.up == filter || l.down == filter; }),
                      m_links.end());
        m_filters.erase(it);
        return kOk;
    }

    // Records the path from a source pin to the sink, with or without a filter in between. All the
    // filters must have been added to this graph first, and nothing is linked unless every check
    // passes.
    int32_t renderStream(PinCategory category, SourceFilter* source, Filter* intermediate, Filter* sink) override
    {
        if (m_running)
            return kFail;
        auto* src = dynamic_cast<SimSource*>(source);
        if (!src || !find(src) || !sink || !find(sink) || (intermediate && !find(intermediate)))
            return kInvalidArg;
        if (!src->device()->present())
            return kDeviceGone;
        // Preview is served from the capture pin, so a preview and a capture connection of one
        // source exclude each other: the second fails as pin in use.
        const PinCategory pin = category == PinCategory::Still ? PinCategory::Still : PinCategory::Capture;
        if (connectedFrom(src, pin))
            return kFail; // the pin is in use
        Filter* first = intermediate ? intermediate : sink;
        // Only the filter directly behind the source is checked, as it is the one that receives
        // the pin's format.
        if (auto* g = dynamic_cast<SimGrabber*>(first)) {
            // No decompressor is put in between: the grabber takes the pin's format.
            if (g->subtype() != src->device()->format(pin).subtype)
                return kFail;
        }
        // Source S, grabber G and renderer R on the capture pin give two links, S to G and G to R,
        // both marked Capture. Without an intermediate there is just S to R.
        m_links.push_back({src, first, pin});
        if (intermediate)
            m_links.push_back({intermediate, sink, pin});
        // The links exist in both cases; kNoPreviewPin only tells the caller that the capture pin
        // was used instead.
        return category == PinCategory::Preview ? kNoPreviewPin : kOk;
    }

    // Follows one hop only. A filter linked from both the capture and the still pin appears twice,
    // once per link.
    std::vector<std::shared_ptr<Filter>> downstream(Filter* filter) override
    {
        std::vector<std::shared_ptr<Filter>> out;
        for (const Link& l : m_links)
            if (l.up == filter)
                if (const Entry* e = find(l.down))
                    out.push_back(e->filter);
        return out;
    }

    int32_t disconnect(Filter* up, Filter* down) override
    {
        if (m_running)
            return kFail;
        const auto before = m_links.size();
        // Removes the links between these two filters on every pin, but none further down; kFalse
        // means there were none.
        m_links.erase(std::remove_if(m_links.begin(), m_links.end(),
                                     [&](const Link& l) { return l.up == up && l.down == down; }),
                      m_links.end());
        return before == m_links.size() ? kFalse : kOk;
    }

    int32_t run() override
    {
        if (m_running)
            return kFalse;
        SimSource* src = nullptr;
        SimGrabber* grabber = nullptr;
        for (const Link& l : m_links) {
            if (l.pin != PinCategory::Capture)
                continue;
            src = dynamic_cast<SimSource*>(l.up);
            grabber = dynamic_cast<SimGrabber*>(l.down);
        }
        if (!src || !grabber)
            return kFail;
        DevicePtr device = src->device();
        // Tested once, before the thread starts, so a device told to fail later does not stop a
        // graph through this test.
        if (!device->present() || device->runFails())
            return kFail;
        // find cannot return null here, because links name only filters in the graph. The copy
        // gives the thread its own hold on the grabber.
        std::shared_ptr<Filter> keepGrabber = find(grabber)->filter;
        // An earlier stop() left this true; the new thread would end at once.
        m_quit = false;
        m_running = true;
        // Scheduled unplugs count from this moment, just before the first sample.
        SimDeviceList::instance().deviceStarted(device);
        const int interval = SimDeviceList::instance().frameIntervalMs();
        m_thread = std::thread([this, device, keepGrabber, grabber, interval] {
            std::vector<uint8_t> buffer;
            const auto start = std::chrono::steady_clock::now();
            auto next = start;
            while (!m_quit.load()) {
                // Each deadline is computed from the previous one, not from the present time, so
                // rendering time does not add up: at 66 ms the deadlines are 66, 132, 198 and so
                // on after the start.
                next += std::chrono::milliseconds(interval);
                // Asked for each frame, since the size needed may change during a run; the buffer
                // grows but never shrinks.
                const long need = device->sampleCapacity();
                if (long(buffer.size()) < need)
                    buffer.assign(size_t(need), 0);
                const long length = device->renderSample(buffer.data(), long(buffer.size()));
                // No sample means no delivery and no count, yet the loop keeps its pace and tries
                // again. m_quit is tested once more because stop() may have been called during
                // rendering.
                if (length > 0 && !m_quit.load()) {
                    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    grabber->deliver(t, buffer.data(), length);
                    // Counts frames handed to the grabber, even when it has no sink.
                    device->countFrame();
                }
                std::unique_lock<std::mutex> lock(m_wakeMutex);
                m_wake.wait_until(lock, next, [this] { return m_quit.load(); });
                // At 66 ms a lag of more than 264 ms restarts the schedule from now, so missed
                // frames do not come in a burst. A smaller lag is made up by shorter waits.
                if (std::chrono::steady_clock::now() > next + std::chrono::milliseconds(interval * 4))
                    next = std::chrono::steady_clock::now(); // fell behind on a busy machine
            }
        });
        return kOk;
    }

    // Returns after the last delivery has ended. It must not be called from the sink, which runs
    // on the very thread that is joined here.
    int32_t stop() override
    {
        if (!m_running)
            return kFalse;
        {
            std::lock_guard<std::mutex> lock(m_wakeMutex);
            // Set under the mutex although it is atomic: otherwise the wake could fall between the
            // thread's test and its sleep, and stop would wait out the frame interval.
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        // Cleared only after the join, so filters and links stay fixed while the thread lives.
        m_running = false;
        return kOk;
    }

private:
    struct Entry
    {
        std::shared_ptr<Filter> filter;
        std::string name;
    };
    // Does not own its filters; m_filters keeps them alive.
    struct Link
    {
        Filter* up;
        Filter* down;
        PinCategory pin;
    };
    const Entry* find(const Filter* f) const
    {
        for (const Entry& e : m_filters)
            if (e.filter.get() == f)
                return &e;
        return nullptr;
    }
    // Looks at the source end only, so a pin counts as used whatever filter it feeds.
    bool connectedFrom(Filter* up, PinCategory pin) const
    {
        return std::any_of(m_links.begin(), m_links.end(), [&](const Link& l) { return l.up == up && l.pin == pin; });
    }

    std::vector<Entry> m_filters;
    std::vector<Link> m_links;
    bool m_running = false;
    std::atomic<bool> m_quit {false};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// Names a device without opening it. Both names can be read after an unplug, but bindSource needs
// the device to be present.
class SimMoniker : public DeviceMoniker
{
public:
    explicit SimMoniker(DevicePtr d) : m_d(std::move(d)) {}
    int32_t displayName(std::string* path) override
    {
        if (!path)
            return kPointer;
        *path = m_d->path();
        return kOk;
    }
    int32_t friendlyName(std::string* name) override
    {
        if (!name)
            return kPointer;
        *name = m_d->spec().friendly;
        return kOk;
    }
    int32_t bindSource(std::shared_ptr<SourceFilter>* source) override
    {
        if (!source)
            return kPointer;
        if (!m_d->present())
            return kDeviceGone;
        *source = std::make_shared<SimSource>(m_d);
        return kOk;
    }

private:
    DevicePtr m_d;
};

} // namespace

// Rereads the configuration, then lists the devices that are present. Positions in the result are
// not device indices: with device 1 of 0, 1 and 2 unplugged, position 1 holds device 2. An empty
// list gives kFalse, not an error.
int32_t enumerateVideoInputs(std::vector<std::shared_ptr<DeviceMoniker>>* devices)
{
    if (!devices)
        return kPointer;
    devices->clear();
    SimDeviceList& list = SimDeviceList::instance();
    list.reload();
    for (const DevicePtr& d : list.devices())
        if (d->present())
            devices->push_back(std::make_shared<SimMoniker>(d));
    return devices->empty() ? kFalse : kOk;
}

// Searches the list as it stands, without a reload. An unplugged device is reported as not found,
// and *moniker is left as it was on failure.
int32_t parseDisplayName(const std::string& path, std::shared_ptr<DeviceMoniker>* moniker)
{
    if (!moniker)
        return kPointer;
    DevicePtr d = SimDeviceList::instance().byPath(path);
    if (!d || !d->present())
        return kNotFound;
    *moniker = std::make_shared<SimMoniker>(d);
    return kOk;
}

std::shared_ptr<CaptureGraph> createCaptureGraph() { return std::make_shared<SimGraph>(); }
std::shared_ptr<SampleGrabber> createSampleGrabber() { return std::make_shared<SimGrabber>(); }
std::shared_ptr<Filter> createNullRenderer() { return std::make_shared<SimNullRenderer>(); }

// The function is called on the list's notice thread, not on the thread that registers it.
void setDeviceNotify(void (*fn)(void*), void* context) { SimDeviceList::instance().setNotify(fn, context); }

namespace sim {
void reload() { SimDeviceList::instance().reload(); }
// Counts unplugged devices too, unlike enumerateVideoInputs, so it is the upper bound for the
// index in the calls below.
int deviceCount() { return int(SimDeviceList::instance().devices().size()); }
bool setPresent(int index, bool present) { return SimDeviceList::instance().setPresent(index, present); }
// An index outside the list gives -1.
int registerValue(int index, unsigned address)
{
    DevicePtr d = SimDeviceList::instance().device(index);
    return d ? d->registerValue(address) : -1;
}
long long framesDelivered(int index)
{
    DevicePtr d = SimDeviceList::instance().device(index);
    return d ? d->frames() : -1;
}
// As with the other setters here, false means only that no device has this index.
bool setShortReads(int index, int count)
{
    DevicePtr d = SimDeviceList::instance().device(index);
    if (d)
        d->setShortReads(count);
    return d != nullptr;
}
// Takes effect at the next run() on this device, which then returns kFail.
bool setRunFails(int index, bool fails)
{
    DevicePtr d = SimDeviceList::instance().device(index);
    if (d)
        d->setRunFails(fails);
    return d != nullptr;
}
bool setAutomaticsHeld(int index, bool held)
{
    DevicePtr d = SimDeviceList::instance().device(index);
    if (d)
        d->setAutomaticsHeld(held);
    return d != nullptr;
}
bool setRequestLog(int index, bool on)
{
    DevicePtr d = SimDeviceList::instance().device(index);
    if (d)
        d->setRequestLog(on);
    return d != nullptr;
}
// A wrong index gives an empty log, the same as a device that has logged nothing.
std::vector<std::string> requestLog(int index)
{
    DevicePtr d = SimDeviceList::instance().device(index);
    return d ? d->requestLog() : std::vector<std::string>();
}
} // namespace sim

} // namespace kvvin
