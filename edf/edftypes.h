#pragma once

// Types through which the live processors report to the camera. The
// callbacks run on the processors' worker threads; the context is the
// pointer given to the processor's constructor and is passed back first, so
// a receiver can tell which processor a (possibly late) report came from.

typedef unsigned char uchar;

// Codes of the EDF processor's event callback.
enum eEdfEvent
{
    EDF_EVENT_ERROR = 1,         // processing failed and has ended
    EDF_EVENT_OUT_OF_MEMORY = 2  // memory ran out and processing has ended
};

#ifndef KV_EFRAMEFORMAT_DEFINED
#define KV_EFRAMEFORMAT_DEFINED
// Pixel layout of the buffers pushed into the processors (and of their
// results). Rows are padded to 4 bytes unless a stride is given.
enum eFrameFormat
{
    FRAME_FORMAT_RGB24 = 0,   // 24-bit RGB
    FRAME_FORMAT_RGB48 = 1,   // 48-bit RGB, 16 bits a channel
    FRAME_FORMAT_RGBA32 = 2,  // 32-bit RGBA
    FRAME_FORMAT_RGBA64 = 3   // 64-bit RGBA, 16 bits a channel
};
#endif

// (context, event code): an eEdfEvent or eStitchEvent value.
typedef void (*KvProcessEventCallback)(void* context, int evt);

// (context, result (always 0), first byte of the result image, its row
// length in bytes, width, height, the image library's pixel type code).
typedef void (*KvEdfImageCallback)(void* context, int result, void* outData,
                                   int stride, int outW, int outH, int outType);
