/*
 * Keeps the simulated devices and runs a thread that reports when one comes or goes. reload builds
 * the list from the configuration, setPresent and timed unplugs change a device's presence, and
 * noticeLoop then calls the registered function. A scheduled unplug moves from m_unplugs to
 * m_timedUnplugs when deviceStarted sees its device run. m_mutex guards the list and m_noticeMutex
 * the notices; deviceStarted takes them in that order.
 */
#include "simdevicelist.h"

#include "simconfig.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace kvvin {

namespace {
constexpr const char* kSection = "kvvideoinput";
constexpr const char* kDefaultList = "plain, camC, k4, k5, k6";

// Blank items vanish: "plain, , camC" gives "plain" and "camC".
std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto b = item.find_first_not_of(" \t");
        const auto e = item.find_last_not_of(" \t");
        if (b != std::string::npos)
            out.push_back(item.substr(b, e - b + 1));
    }
    return out;
}
} // namespace

SimDeviceList& SimDeviceList::instance()
{
    static SimDeviceList list;
    return list;
}

SimDeviceList::SimDeviceList()
{
    reload();
    m_noticeThread = std::thread([this] { noticeLoop(); });
}

SimDeviceList::~SimDeviceList()
{
    {
        std::lock_guard<std::mutex> lock(m_noticeMutex);
        // Set under the mutex so that the loop cannot miss the wake between its test of m_quit and
        // its wait.
        m_quit = true;
    }
    m_noticeWake.notify_all();
    if (m_noticeThread.joinable())
        m_noticeThread.join();
}

void SimDeviceList::reload()
{
    const kovrasim::SimConfig config = kovrasim::SimConfig::fromEnvironment();
    const std::string list = config.value(kSection, "devices", kDefaultList);
    const uint64_t seed = uint64_t(config.number(kSection, "seed", 1));
    const long long fps = config.number(kSection, "fps", 15);
    std::lock_guard<std::mutex> lock(m_mutex);
    // 15 fps gives 66 ms. The rate is held to 1..120, so 0 gives 1000 ms and never divides by
    // zero.
    m_intervalMs = int(1000 / std::max(1LL, std::min(120LL, fps)));
    m_unplugs.clear();
    for (const std::string& item : splitList(config.value(kSection, "faults"))) {
        // unplug:INDEX@MS, counted from the device's first run
        int index = 0, ms = 0;
        // "unplug:0@5000" takes device 0 away 5000 ms after it starts. Items of another form are
        // skipped, and each reload arms the entries again.
        if (std::sscanf(item.c_str(), "unplug:%d@%d", &index, &ms) == 2)
            m_unplugs.push_back({index, ms, true});
    }
    const std::string key = list + "#" + std::to_string(seed);
    // With the same names and seed the device objects stay, and with them their state and the
    // pointers that open filters share.
    if (key == m_listKey)
        return;
    m_listKey = key;
    m_devices.clear();
    int index = 0;
    for (const std::string& name : splitList(list)) {
        if (name == "none")
            continue;
        // Names without a spec use up no index, so indices always match positions in m_devices.
        if (const SimDeviceSpec* spec = findSimDeviceSpec(name))
            m_devices.push_back(std::make_shared<SimVideoDevice>(*spec, index++, seed));
    }
}

std::vector<std::shared_ptr<SimVideoDevice>> SimDeviceList::devices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices;
}

std::shared_ptr<SimVideoDevice> SimDeviceList::device(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= int(m_devices.size()))
        return nullptr;
    return m_devices[size_t(index)];
}

std::shared_ptr<SimVideoDevice> SimDeviceList::byPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& d : m_devices)
        if (d->path() == path)
            return d;
    return nullptr;
}

bool SimDeviceList::setPresent(int index, bool present)
{
    std::shared_ptr<SimVideoDevice> d = device(index);
    if (!d)
        return false;
    // No change, no notice.
    if (d->present() == present)
        return true;
    d->setPresent(present);
    notify();
    return true;
}

void SimDeviceList::deviceStarted(const std::shared_ptr<SimVideoDevice>& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Unplug& u : m_unplugs) {
        // Devices are compared by pointer, so one left over from an earlier list does not set off
        // an entry.
        if (!u.armed || u.index < 0 || u.index >= int(m_devices.size()) || m_devices[size_t(u.index)] != device)
            continue;
        u.armed = false;
        std::lock_guard<std::mutex> noticeLock(m_noticeMutex);
        m_timedUnplugs.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(u.afterMs), u.index});
        m_noticeWake.notify_all();
    }
}

void SimDeviceList::setNotify(void (*fn)(void*), void* context)
{
    // Taken while the notice runs: after this returns no old call is made.
    std::lock_guard<std::mutex> lock(m_noticeMutex);
    m_notify = fn;
    m_notifyContext = context;
}

void SimDeviceList::notify()
{
    {
        std::lock_guard<std::mutex> lock(m_noticeMutex);
        ++m_pendingNotices;
    }
    m_noticeWake.notify_all();
}

void SimDeviceList::noticeLoop()
{
    std::unique_lock<std::mutex> lock(m_noticeMutex);
    while (!m_quit) {
        if (m_pendingNotices > 0) {
            // Cleared before the call: several changes that pile up are reported by one call.
            m_pendingNotices = 0;
            // The function runs with m_noticeMutex held, so it must not call setNotify or change a
            // device's presence through this list; both lock that mutex again.
            if (m_notify)
                m_notify(m_notifyContext);
            continue;
        }
        if (m_timedUnplugs.empty()) {
            m_noticeWake.wait(lock);
            continue;
        }
        auto next = std::min_element(m_timedUnplugs.begin(), m_timedUnplugs.end());
        if (std::chrono::steady_clock::now() < next->first) {
            m_noticeWake.wait_until(lock, next->first);
            continue;
        }
        const int index = next->second;
        m_timedUnplugs.erase(next);
        // device() takes m_mutex. Holding m_noticeMutex here would reverse deviceStarted's lock
        // order and could deadlock.
        lock.unlock();
        if (std::shared_ptr<SimVideoDevice> d = device(index))
            d->setPresent(false);
        lock.lock();
        // Counted directly, since notify() would lock the mutex already held here.
        ++m_pendingNotices;
    }
}

} // namespace kvvin
