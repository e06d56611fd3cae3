#pragma once
// The core of the simulated network camera library: the devices, the open
// cameras, and the library's two threads: one makes the frames and runs the
// scripted faults, the other calls the registered callbacks, so that a slow
// receiver never holds up the cameras. Callbacks are called without any lock
// held; closing a camera, finishing the library or
// unregistering the device notice waits for a call in progress, so no call
// arrives after those return (unless they were made from the callback).
//
// Control file (KOVRA_SIM_CONFIG), section [kovranam]:
//   cameras = colour, mono    simulated cameras in enumeration order
//                             ("colour", "mono"; "none" for none;
//                             default: colour)
//   seed = 1234               picture seed (default 1)
//   faults = unplug:1@800, replug:1@2500, error:0@3000, slow:0@1000+400
//                             see faultscript.h
//   log = /tmp/kovranam.log   call log (default: none)
//   mp4codec = mpeg4          ".mp4" files in MPEG-4 Part 2 even where
//                             libx264 is present (read at every open)
// The file is read at the first use of the library and again at every
// Kovranam_Init while no camera is open.

#include "faultscript.h"
#include "kovranam_api.h"
#include "kovrasim_api.h"
#include "netstream.h"
#include "simdevice.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kovranam {

class NetSdk
{
public:
    static NetSdk& instance();
    ~NetSdk();

    int init(KovranamEventCallback cb, void* context);
    void fini();
    void setPrivateFlag(int flag, int value);
    void setDeviceNotify(KovraSimDeviceNotify fn, void* context);

    int enumerate(NetDeviceInfo* list, int max);
    int resolutions(const NetDeviceInfo* dev, int32_t* table);
    void* open(const NetDeviceInfo* dev);
    void close(void* handle);
    int start(void* handle);
    int stop(void* handle);
    int getPara(void* handle, unsigned id, int* value);
    int putPara(void* handle, unsigned id, int value);
    int getDevice(void* handle, NetDeviceInfo* dev);
    int getSize(void* handle, int* width, int* height);
    int pullImage(void* handle, void* buffer, int bits, int* width, int* height);
    int record(void* handle, const char* utf8Path);

private:
    using Clock = std::chrono::steady_clock;
    struct Event
    {
        unsigned code;
        unsigned value;
        const NetStream* source; // the camera it belongs to, null for the library's own
        bool notice;             // a device notice rather than a callback event
    };

    NetSdk();
    void loadConfig();                               // core lock held
    std::shared_ptr<NetStream> findStream(void* handle) const; // core lock held
    SimDevice* deviceById(const char* id) const;     // core lock held
    void post(const Event& e);                       // core lock held
    void dropEventsOf(const NetStream* s);           // core lock held
    void waitForDelivery(std::unique_lock<std::mutex>& lock, const NetStream* s, bool anyCallback, bool notices);
    bool onLibraryThread() const;

    // The library's threads (netsdkworker.cpp).
    void runFrames();
    void runDispatch();
    void runFaults(Clock::time_point now);
    void makeFrames(std::unique_lock<std::mutex>& lock, Clock::time_point now);
    Clock::time_point nextWake(Clock::time_point now) const;
    static std::chrono::microseconds frameInterval(const NetStream& s);
    // Finishes the stream's recording (recorder lock held): 0 or the
    // KOVRANAM_VIDEO_E_* reason of a file that is not complete.
    static int finishRecording(NetStream& s);

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;      // wakes the frame thread
    std::condition_variable m_eventCv; // events queued, or a call finished
    std::thread m_frameThread;
    std::thread m_dispatchThread;
    bool m_quit = false;

    std::vector<std::shared_ptr<SimDevice>> m_devices;
    std::map<void*, std::shared_ptr<NetStream>> m_streams;
    uint32_t m_seed = 1;
    int m_drift = 2;   // specimen pixels per frame
    int m_recordOpenMs = 0; // extra time a recording's file takes to open
    FaultScript m_faults;
    Clock::time_point m_epoch;

    KovranamEventCallback m_callback = nullptr;
    void* m_context = nullptr;
    KovraSimDeviceNotify m_notify = nullptr;
    void* m_notifyContext = nullptr;
    bool m_echo = false;

    std::deque<Event> m_events;
    bool m_delivering = false;
    Event m_inFlight {};
};

} // namespace kovranam
