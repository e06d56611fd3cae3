/*
 * Keeps the process-wide list of simulated devices, the open cameras behind their handles, and a
 * worker thread that delivers plug notices. refresh builds the device list from the control file,
 * and enumerate and findPresent read it. unplug changes presence and queues notices, which
 * noticeLoop runs on the worker. Separate mutexes guard the lists, the task queue, the notify
 * callback and the log file.
 */
#include "simregistry.h"

#include "simcamera.h"
#include "simmodel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace kovracam {

SimRegistry& SimRegistry::instance()
{
    static SimRegistry registry;
    return registry;
}

SimRegistry::~SimRegistry()
{
    {
        // Set under the task mutex so that noticeLoop can't miss it between testing m_quit and
        // going to wait. Tasks still queued are dropped.
        std::lock_guard<std::mutex> lock(m_taskMutex);
        m_quit = true;
    }
    m_taskCv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

SimControl SimRegistry::refresh()
{
    const SimControl ctl = SimControl::fromEnvironment();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logPath = ctl.logPath;
    // An unchanged list keeps its devices and their plug state; the log path above is taken over
    // either way.
    if (ctl.cameras != m_kinds || m_devices.empty() != ctl.cameras.empty()) {
        std::vector<SimDevice> devices;
        std::vector<std::string> seen;
        for (const std::string& kind : ctl.cameras) {
            const SimModel* model = simModelByKind(kind);
            if (!model)
                continue;
            // Numbers repeats of a kind from 1: "colour, mono, colour" yields kvsim-c1-0001,
            // kvsim-m1-0001 and kvsim-c1-0002, the last shown with " #2". The id therefore depends
            // on the order within a kind, not on the place in the whole list.
            const int n = static_cast<int>(std::count(seen.begin(), seen.end(), kind)) + 1;
            seen.push_back(kind);
            SimDevice d;
            d.kind = kind;
            d.model = model;
            wchar_t buf[64];
            std::swprintf(buf, 64, L"%ls%04d", model->idStem, n);
            d.id = buf;
            d.displayName = model->displayName;
            if (n > 1) {
                std::swprintf(buf, 64, L" #%d", n);
                d.displayName += buf;
            }
            // an unplugged camera stays unplugged across a re-read
            for (const SimDevice& old : m_devices)
                if (old.id == d.id)
                    d.present = old.present;
            devices.push_back(d);
        }
        // Plug state carries over only from the list replaced here, so a camera left out once and
        // named again later has lost it.
        m_devices = devices;
        m_kinds = ctl.cameras;
    }
    return ctl;
}

unsigned SimRegistry::enumerate(UsbDeviceInfo* out, unsigned max)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    unsigned n = 0;
    for (const SimDevice& d : m_devices) {
        if (!d.present || n >= max)
            continue;
        if (out) {
            UsbDeviceInfo& r = out[n];
            // wcsncpy adds no terminator when it cuts a name at 63 characters; the zeroing
            // provides it.
            std::memset(&r, 0, sizeof r);
            std::wcsncpy(r.displayname, d.displayName.c_str(), 63);
            std::wcsncpy(r.id, d.id.c_str(), 63);
            r.model = d.model->model;
        }
        ++n;
    }
    return n;
}

// A null or empty id picks the first device present. The device is copied out under the lock
// because refresh may replace the list afterwards; out must not be null.
bool SimRegistry::findPresent(const wchar_t* id, SimDevice* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const SimDevice& d : m_devices) {
        if (!d.present)
            continue;
        if (!id || !*id || d.id == id) {
            *out = d;
            return true;
        }
    }
    return false;
}

void* SimRegistry::addCamera(std::shared_ptr<SimCamera> cam)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read before the move below, which leaves cam empty. The stored reference keeps the object
    // alive, so its address stays unique as a handle.
    void* h = cam.get();
    m_cameras.emplace_back(h, std::move(cam));
    return h;
}

// Searches for the handle instead of casting it, so an unknown or removed one gives null. The
// returned reference keeps the camera alive even if removeCamera runs meanwhile.
std::shared_ptr<SimCamera> SimRegistry::camera(void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& c : m_cameras)
        if (c.first == handle)
            return c.second;
    return nullptr;
}

std::shared_ptr<SimCamera> SimRegistry::removeCamera(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_cameras.begin(); it != m_cameras.end(); ++it)
        if (it->first == handle) {
            // Copied before the erase, so the camera isn't destroyed while m_mutex is held.
            auto cam = it->second;
            m_cameras.erase(it);
            return cam;
        }
    return nullptr;
}

bool SimRegistry::isOpen(const std::wstring& id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& c : m_cameras)
        if (c.second->id() == id)
            return true;
    return false;
}

// Returns without waiting for the notices. A negative replugSeconds leaves the camera unplugged;
// 3.0 queues its return 3,000,000 microseconds later.
void SimRegistry::unplug(const std::wstring& id, double replugSeconds)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (SimDevice& d : m_devices)
            if (d.id == id)
                d.present = false;
    }
    const auto now = std::chrono::steady_clock::now();
    // Queued so that the callback runs on the worker, outside the caller's locks. With a replug
    // time of 0 both tasks are due together and this one, queued first, runs first.
    schedule(now, [this] { notifyNow(); });
    if (replugSeconds >= 0) {
        schedule(now + std::chrono::microseconds(static_cast<long long>(replugSeconds * 1e6)), [this, id] {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (SimDevice& d : m_devices)
                    if (d.id == id)
                        d.present = true;
            }
            notifyNow();
        });
    }
}

// Waits for a callback in progress, so the old function and context are out of use on return. The
// callback itself must not call this, as notifyNow holds the same mutex.
void SimRegistry::setDeviceNotify(KovraSimDeviceNotify fn, void* context)
{
    std::lock_guard<std::mutex> lock(m_notifyMutex);
    m_notify = fn;
    m_notifyContext = context;
}

void SimRegistry::notifyNow()
{
    std::lock_guard<std::mutex> lock(m_notifyMutex);
    if (m_notify)
        m_notify(m_notifyContext);
}

void SimRegistry::schedule(std::chrono::steady_clock::time_point at, std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    if (m_quit)
        return;
    m_tasks.emplace_back(at, std::move(task));
    // The worker starts with the first task; later tasks wake it, since they may be due before the
    // one it waits for.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { noticeLoop(); });
    m_taskCv.notify_all();
}

void SimRegistry::noticeLoop()
{
    std::unique_lock<std::mutex> lock(m_taskMutex);
    while (!m_quit) {
        if (m_tasks.empty()) {
            m_taskCv.wait(lock);
            continue;
        }
        // The queue is unsorted; among equal times min_element takes the earliest queued.
        auto first = std::min_element(m_tasks.begin(), m_tasks.end(),
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
        if (first->first > std::chrono::steady_clock::now()) {
            m_taskCv.wait_until(lock, first->first);
            continue;
        }
        // Taken out before unlocking, because schedule may then grow the vector and invalidate the
        // iterator. Running unlocked also lets a task call schedule.
        auto task = std::move(first->second);
        m_tasks.erase(first);
        lock.unlock();
        task();
        lock.lock();
    }
}

bool SimRegistry::logging()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_logPath.empty();
}

// No method here drops this reference, so the camera lives until the registry is destroyed.
void SimRegistry::keepUntilExit(std::shared_ptr<SimCamera> cam)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_graveyard.push_back(std::move(cam));
}

void SimRegistry::log(const std::string& line)
{
    std::string path;
    {
        // Copies the path so that m_mutex isn't held during file access; m_logMutex keeps lines
        // from different threads apart. If the file can't be opened, the line is dropped.
        std::lock_guard<std::mutex> lock(m_mutex);
        path = m_logPath;
    }
    if (path.empty())
        return;
    std::lock_guard<std::mutex> lock(m_logMutex);
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

} // namespace kovracam
