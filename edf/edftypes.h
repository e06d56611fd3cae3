#pragma once

// Types through which the live EDF processor reports to the camera. The
// callbacks run on the processor's worker thread; the context is the pointer
// given to the processor's constructor and is passed back first. Every
// report also carries the processor's session id (CEdfProcessor::sessionId,
// unique for the life of the process), so that a receiver can drop what a
// replaced processor still had in flight.

#include "livestitch/frameformat.h"  // eFrameFormat, shared with the stitcher
#include "livestitch/stitchtypes.h"  // KvProcessEventCallback, shared likewise

#include <cstdint>

typedef unsigned char uchar;

// Codes of the EDF processor's event callback.
enum eEdfEvent
{
    eEdfError = 1,     // processing failed and has ended
    eEdfNoMemory = 2   // memory ran out and processing has ended
};

// Fusion modes of the EDF processor (CEdfProcessor, CEdfEngine).
enum eEdfMode
{
    eEdfPyramidMax = 0,      // Laplacian pyramid, the coefficient of larger magnitude kept
    eEdfPyramidWeighted = 1, // Laplacian pyramid, weighted by the grey-level detail
    eEdfFocusStack = 2       // focus-stack fuser
};

// (context, result (always 0), first byte of the result image, its row
// length in bytes, width, height, the image library's pixel type code,
// session id).
typedef void (*KvEdfImageCallback)(void* context, int result, void* outData, int stride,
                                   int outW, int outH, int outType, std::uint64_t session);

// The same reports without the session id, for receivers that tell
// processors apart by their context alone.
typedef void (*KvEdfPlainImageCallback)(void* context, int result, void* outData, int stride,
                                        int outW, int outH, int outType);
typedef void (*KvPlainProcessEventCallback)(void* context, int evt);
