#pragma once
// Process-wide state of the simulated USB library: the devices present, the
// open cameras by handle, the device-change notice with its thread (which
// also plugs unplugged cameras in again), and the optional call log.

#include "simcontrol.h"
#include "kovracam_api.h"
#include "kovrasim_api.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kovracam {

class SimCamera;
struct SimModel;

struct SimDevice
{
    std::string kind;
    const SimModel* model;
    std::wstring id;
    std::wstring displayName;
    bool present = true;
};

class SimRegistry
{
public:
    static SimRegistry& instance();
    ~SimRegistry();

    // Re-reads the control file; returns the settings now in force.
    SimControl refresh();
    unsigned enumerate(UsbDeviceInfo* out, unsigned max);
    // Finds a present device (null id: the first present one).
    bool findPresent(const wchar_t* id, SimDevice* out);

    void* addCamera(std::shared_ptr<SimCamera> cam);
    std::shared_ptr<SimCamera> camera(void* handle);
    std::shared_ptr<SimCamera> removeCamera(void* handle);
    bool isOpen(const std::wstring& id);

    // Unplug now (notice follows on the notice thread); plug in again after
    // replugSeconds when that is not negative.
    void unplug(const std::wstring& id, double replugSeconds);

    void setDeviceNotify(KovraSimDeviceNotify fn, void* context);

    bool logging();
    void log(const std::string& line);
    // A camera closed from its own callback lives on until the library unloads.
    void keepUntilExit(std::shared_ptr<SimCamera> cam);

private:
    SimRegistry() = default;
    void schedule(std::chrono::steady_clock::time_point at, std::function<void()> task);
    void noticeLoop();
    void notifyNow();

    std::mutex m_mutex;
    std::vector<SimDevice> m_devices;
    std::vector<std::string> m_kinds;
    std::vector<std::pair<void*, std::shared_ptr<SimCamera>>> m_cameras;
    std::string m_logPath;

    std::mutex m_notifyMutex;        // held while the notice function runs
    KovraSimDeviceNotify m_notify = nullptr;
    void* m_notifyContext = nullptr;

    std::mutex m_taskMutex;
    std::condition_variable m_taskCv;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> m_tasks;
    std::thread m_thread;
    bool m_quit = false;

    std::mutex m_logMutex;
    std::vector<std::shared_ptr<SimCamera>> m_graveyard;
};

} // namespace kovracam
