#pragma once

#include <cstdint>

#include "kvvideoinput.h"

// The preview grabber's sink: turns each sample into a 24-bit bottom-up
// B,G,R frame in its own buffer (a copy, or an MJPEG sample decoded by the
// network library's decoder) and hands it to the frame callback. Runs on
// the graph's streaming thread; geometry and decoder are set while the
// graph is stopped.
class CSampleGrabberCB : public kvvin::SampleSink
{
public:
    using FrameCallback = void (*)(void* user, int width, int height, unsigned char* data);

    CSampleGrabberCB() = default;
    ~CSampleGrabberCB() override;
    CSampleGrabberCB(const CSampleGrabberCB&) = delete;
    CSampleGrabberCB& operator=(const CSampleGrabberCB&) = delete;

    int32_t sampleCB(double time, void* sample) override;
    int32_t bufferCB(double time, uint8_t* buffer, long length) override;

    // Before a run: frees the buffer, takes the new geometry and, for MJPEG,
    // opens a decoder of that size. False when the decoder cannot be opened.
    bool prepare(int width, int height);
    void freeBuffer();
    void closeDecoder();

    FrameCallback callback = nullptr;
    void* user = nullptr;
    unsigned char* buffer = nullptr;
    long long bufferSize = 0;
    int width = 0;
    int height = 0;
    bool mjpeg = false;
    void* decoder = nullptr;
};
