#pragma once
// Codes and callback types through which the live stitching processor talks
// to the camera that owns it. The callbacks run on the processor's worker
// threads; they must only hand the values on (for example as queued signals).

#include <cstdint>

// Quality of one stitching report.
enum eStitchQuality {
    eStitchPlaced = 1,   // matched well enough to be placed (also the first frame)
    eStitchMatched = 2,  // matched but not placed
    eStitchLost = 3,     // tracking lost, or the position jumped
    eStitchNoMatch = 4   // no match
};

// Codes of the event callback.
enum eStitchEvent {
    eStitchError = 1,       // processing stopped on an error
    eStitchNoMemory = 2,    // out of memory (processing stopped, or the canvas could not grow)
    eStitchGrowing = 3,     // the canvas is about to grow
    eStitchGrowFailed = 4,  // canvas growth failed for another reason
    eStitchGrown = 5,       // the canvas has grown
    eStitchTrackLost = 7,   // tracking lost
    eStitchTrackFound = 8   // tracking regained
};

// Every report carries the session id of the processor that sent it
// (CKvProcessor::sessionId), so that a receiver can drop what a replaced
// processor still had in flight. Ids are unique for the life of the process.
typedef void (*KvStitchImageCallback)(void* context, void* outData, int stride,
                                      int outW, int outH, int curW, int curH,
                                      int type, int posX, int posY, int quality,
                                      float sharpness, bool bupdate, bool bsize,
                                      std::uint64_t session);

typedef void (*KvProcessEventCallback)(void* context, int event, std::uint64_t session);
