#pragma once
// The process-wide list of simulated video-input devices, made from section
// [kvvideoinput] of the control file, and the device notice: a thread of its
// own calls the registered function after each unplug or re-plug.

#include "simvideodevice.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kvvin {

class SimDeviceList
{
public:
    static SimDeviceList& instance();
    ~SimDeviceList();

    void reload();
    std::vector<std::shared_ptr<SimVideoDevice>> devices();
    std::shared_ptr<SimVideoDevice> device(int index);
    std::shared_ptr<SimVideoDevice> byPath(const std::string& path);
    int frameIntervalMs() const { return m_intervalMs; }

    bool setPresent(int index, bool present);
    void setNotify(void (*fn)(void*), void* context);
    // A device's graph started: scheduled unplugs of the control file count from here.
    void deviceStarted(const std::shared_ptr<SimVideoDevice>& device);

private:
    SimDeviceList();
    void notify();
    void noticeLoop();

    std::mutex m_mutex;
    std::vector<std::shared_ptr<SimVideoDevice>> m_devices;
    std::string m_listKey;
    int m_intervalMs = 66;
    struct Unplug
    {
        int index;
        int afterMs;
        bool armed;
    };
    std::vector<Unplug> m_unplugs;

    std::mutex m_noticeMutex;               // held while the notice function runs
    std::condition_variable m_noticeWake;
    void (*m_notify)(void*) = nullptr;
    void* m_notifyContext = nullptr;
    int m_pendingNotices = 0;
    std::vector<std::pair<std::chrono::steady_clock::time_point, int>> m_timedUnplugs;
    bool m_quit = false;
    std::thread m_noticeThread;
};

} // namespace kvvin
