#pragma once
// One open network camera: its frame buffers, stream timing and the
// recording that the camera makes of its own stream. The fields under
// "core lock" belong to NetSdk's lock; the frame and the recorder have locks
// of their own so that pulling and recording never wait for the core.

#include "scenerenderer.h"
#include "simdevice.h"
#include "videohandle.h"
#include "videowriter.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace kovranam {

class NetStream
{
public:
    using Clock = std::chrono::steady_clock;

    NetStream(std::shared_ptr<SimDevice> dev, uint32_t seed, int driftPerFrame)
        : device(std::move(dev)), renderer(seed, driftPerFrame)
    {
        const SimDevice::Resolution& r = device->currentResolution();
        width = r.width;
        height = r.height;
        maxFps = r.maxFps;
        const size_t bytes = size_t(VideoWriter::rowBytes(width)) * size_t(height);
        front.resize(bytes);
        back.resize(bytes);
    }

    size_t frameBytes() const { return front.size(); }

    // Set at open, constant afterwards.
    const std::shared_ptr<SimDevice> device;
    const SceneRenderer renderer;
    int width = 0;
    int height = 0;
    int maxFps = 30;

    // Core lock.
    bool started = false;
    bool closed = false;
    bool dead = false;          // the device went away (unplugged)
    Clock::time_point streamStart;
    Clock::time_point nextFrame;
    uint64_t frameCount = 0;
    int aeCountdown = 0;
    std::vector<uint8_t> back; // rendered by the library's thread only

    // Frame lock.
    std::mutex frameMutex;
    std::vector<uint8_t> front;
    bool haveFrame = false;
    uint64_t frameNo = 0;

    // Recorder lock. The file is encoded on the recorder's own thread, so
    // that the frames keep their pace; a recording that takes no more
    // frames is announced once (event 5) and stays until it is stopped.
    std::mutex recMutex;
    std::shared_ptr<VideoHandle> recorder;
    // When the recording began: a frame made before (while the file was
    // being opened, say) is not part of it.
    Clock::time_point recordFrom;
    bool recordFailed = false;
    long long lastRecorded = 0; // frames in the file of the last recording
    long long lastRecordedSpanMs = 0; // first to last of them, by their times
};

} // namespace kovranam
