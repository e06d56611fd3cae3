#pragma once
// Call signatures and records of the network camera SDK "kovranam" (our
// stand-in for the maker's library). Shared by the program and the stand-in
// library. Besides the network cameras the library carries the video-file
// writer used for every camera kind (".mp4", ".ser") and an MJPEG decoder.
//
// Results: 0 (or a count / a positive byte count) on success, negative on
// failure. Handles are opaque; a handle that was closed or never issued is
// refused with a failure result, never dereferenced.

#include <cstddef>
#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

#define KOVRANAM_API __attribute__((visibility("default")))

// ---- Network camera device record -------------------------------------

enum { KOVRANAM_MAX_DEVICES = 64, KOVRANAM_MAX_PARA = 64, KOVRANAM_MAX_RESOLUTIONS = 64 };

// Range of one parameter id (0 to 63) of a device.
typedef struct NetParaDescriptor
{
    int32_t unsupported; // non-zero: the camera lacks this parameter
    int32_t minimum;
    int32_t maximum;
    int32_t defValue;
} NetParaDescriptor;

// The 1672-byte device record that "Kovranam_Enum" fills.
typedef struct NetDeviceInfo
{
    char id[128];          // unique device id text, NUL-terminated
    char name[128];        // camera name, NUL-terminated 8-bit text
    char address[64];      // network address text
    char model[64];        // model text
    char serial[64];       // serial number text
    char firmware[64];     // firmware version text
    char reserved[132];
    uint32_t flags;        // capability flags (KOVRANAM_FLAG_*)
    NetParaDescriptor para[KOVRANAM_MAX_PARA];
} NetDeviceInfo;

// Capability flag bits.
#define KOVRANAM_FLAG_WB_TEMPTINT   (1u << 5)  // white balance through automatic white balance
#define KOVRANAM_FLAG_WB_RGBGAIN    (1u << 6)  // white balance through red/green/blue gains
#define KOVRANAM_FLAG_WB_RECT       (1u << 11) // takes a white-balance rectangle (ids 32 to 35)
#define KOVRANAM_FLAG_HZ_AUTOEXPO   (1u << 14) // mains frequency 0/1 wants auto exposure on

// Parameter ids. Ids 0 to 63 have a descriptor in the device record; the
// ids from 128 on have none and are present or absent per model.
enum KovranamPara {
    KOVRANAM_PARA_EXPOTIME = 1,      // microseconds
    KOVRANAM_PARA_AGAIN = 2,         // percent
    KOVRANAM_PARA_EXPOTARGET = 3,
    KOVRANAM_PARA_WBTEMP = 4,        // kelvin
    KOVRANAM_PARA_WBTINT = 5,
    KOVRANAM_PARA_CONTRAST = 6,
    KOVRANAM_PARA_HUE = 7,
    KOVRANAM_PARA_SATURATION = 8,
    KOVRANAM_PARA_BRIGHTNESS = 9,
    KOVRANAM_PARA_GAMMA = 10,
    KOVRANAM_PARA_AEXPO = 11,        // auto exposure 0/1
    KOVRANAM_PARA_AWB = 12,          // automatic white balance 0/1
    KOVRANAM_PARA_BINSKIP = 13,
    KOVRANAM_PARA_HZ = 14,           // 0: 60 Hz, 1: 50 Hz, 2: DC
    KOVRANAM_PARA_LOWLIGHT = 17,
    KOVRANAM_PARA_SHARPNESS = 18,
    KOVRANAM_PARA_WBGAIN_R = 19,
    KOVRANAM_PARA_WBGAIN_G = 20,
    KOVRANAM_PARA_WBGAIN_B = 21,
    KOVRANAM_PARA_DENOISE = 22,
    KOVRANAM_PARA_WBRECT_X = 32,
    KOVRANAM_PARA_WBRECT_Y = 33,
    KOVRANAM_PARA_WBRECT_W = 34,
    KOVRANAM_PARA_WBRECT_H = 35,
    KOVRANAM_PARA_VFLIP = 36,
    KOVRANAM_PARA_HFLIP = 37,
    KOVRANAM_PARA_RESOLUTION = 39,   // index; takes effect at the next open
    KOVRANAM_PARA_MONO = 128,        // monochrome output 0/1
    KOVRANAM_PARA_VFLIP_ALT = 129,   // vertical flip of models without id 36
    KOVRANAM_PARA_HFLIP_ALT = 130,   // horizontal flip of models without id 37
    // Diagnostics of the simulated cameras (read only), of the camera's
    // running or last recording ("Kovranam_Record"): the frames in its file,
    // and the milliseconds from the first of them to the last, by the times
    // they were taken.
    KOVRANAM_PARA_SIM_RECORDED = 0x8001,
    KOVRANAM_PARA_SIM_RECORDED_SPAN = 0x8002
};

// Events passed to the callback registered with "Kovranam_Init".
enum KovranamEvent {
    KOVRANAM_EVENT_DEVICES = 1,  // the device list changed (value 0)
    KOVRANAM_EVENT_PARA = 3,     // a parameter changed (value: the id)
    KOVRANAM_EVENT_IMAGE = 4,    // a new frame is ready for "Kovranam_PullImage" (value: frame number)
    KOVRANAM_EVENT_RECORD = 5,   // the camera's own recording takes no more frames (value: the negated
                                 // KOVRANAM_VIDEO_E_* reason); "Kovranam_Record" (h, null) then stops it
    KOVRANAM_EVENT_ERROR = 128   // the open camera failed (value 0)
};

// "Kovranam_PriFlag" (flag, value): flag 0 = echo parameter changes made
// through "Kovranam_put_Para" as event 3 (off until set to non-zero).
#define KOVRANAM_PRIFLAG_ECHO 0

// The 4-character code that "MJPGDecoderOpen" accepts.
#define KOVRANAM_FOURCC_MJPG 0x47504A4Du

typedef void* HKovranam;       // open network camera
typedef void* HKovranamVideo;  // video writer
typedef void* HMjpgDecoder;    // MJPEG decoder

// Event callback registered with Kovranam_Init: (event, value, context).
// Called on the library's own thread.
typedef void (*KovranamEventCallback)(unsigned event, unsigned value, void* context);

// ---- Library ------------------------------------------------------------
typedef int (*PKovranam_Init)(KovranamEventCallback cb, void* context);
typedef void (*PKovranam_Fini)(void);
typedef void (*PKovranam_PriFlag)(int flag, int value);

// ---- Network cameras ------------------------------------------------------
// Fills up to max records; returns the number of cameras found (list may be
// null to count only).
typedef int (*PKovranam_Enum)(NetDeviceInfo* list, int max);
// Opens the camera whose id matches dev->id; null when absent or busy.
typedef HKovranam (*PKovranam_Open)(const NetDeviceInfo* dev);
typedef void (*PKovranam_Close)(HKovranam h);
// Starts frame delivery; frames are announced as event 4 through the
// callback registered with Kovranam_Init. 0 on success.
typedef int (*PKovranam_StartPullModeWithCallback)(HKovranam h, void* context);
typedef int (*PKovranam_Stop)(HKovranam h);
typedef int (*PKovranam_get_Para)(HKovranam h, unsigned id, int* value);
typedef int (*PKovranam_put_Para)(HKovranam h, unsigned id, int value);
typedef int (*PKovranam_get_Device)(HKovranam h, NetDeviceInfo* dev);
typedef int (*PKovranam_get_Size)(HKovranam h, int* width, int* height);
// table: widths in the first 64 values, heights in the second 64; returns
// the number of resolutions.
typedef int (*PKovranam_get_Resolution)(const NetDeviceInfo* dev, int32_t* table);
// Copies the latest frame, bottom-up B,G,R rows padded to 4 bytes (bits 24
// only). A null buffer reports the size only. 0 when a frame was copied.
typedef int (*PKovranam_PullImage)(HKovranam h, void* buffer, int bits, int* width, int* height);
// Records the camera's own stream to a video file (UTF-8 path, ".mp4" or
// ".ser") at the camera's frame rate, each frame at the time it was taken; a
// null path stops. 0 on success; a stop of a recording that failed (event 5)
// gives its KOVRANAM_VIDEO_E_* reason, and the file is then cut back to the
// frames that play, or removed when none does.
typedef int (*PKovranam_Record)(HKovranam h, const char* utf8Path);

// ---- Video writer -----------------------------------------------------------
// Failure results of the video writer and of a stopped recording.
#define KOVRANAM_VIDEO_E_HANDLE (-1)   // not an open video (or no frame given)
#define KOVRANAM_VIDEO_E_WRITE (-2)    // the file could not be written
#define KOVRANAM_VIDEO_E_NOSPACE (-3)  // the disk (or the file-size limit) is full

// (width, height, frames per second, bit rate in bit/s, key-frame interval in
// frames, UTF-8 path ending ".mp4" or ".ser", reserved 0) -> handle or null.
// The rate is the camera's: an MP4 stream runs at it, and each frame takes
// the frame slot nearest its time stamp (a frame with no free slot within one
// frame of its time is dropped); 0 stands for 25.
typedef HKovranamVideo (*PKovranam_OpenVideo)(int width, int height, int fps, int bitRate, int keyInterval,
                                              const char* utf8Path, int reserved);
// Appends a bottom-up B,G,R frame (rows padded to 4 bytes); time stamp in
// milliseconds: the time the frame was taken, on any clock that does not go
// back. The frame is copied and encoded on the writer's own thread.
// 0 when it was taken, 1 when it was dropped because the encoder is behind
// (the recording goes on), negative when the file takes no more frames:
// KOVRANAM_VIDEO_E_NOSPACE on a full disk, KOVRANAM_VIDEO_E_WRITE for
// another failure.
typedef int (*PKovranam_WriteVideo)(HKovranamVideo v, const void* frame, unsigned long long timeStampMs);
// Encodes what is waiting, finishes the file and releases the handle: the
// number of frames dropped (0 when every frame is in the file) when the file
// is complete, a KOVRANAM_VIDEO_E_* reason when it is not; the file is then
// cut back to the frames that play, or removed when none does.
typedef int (*PKovranam_CloseVideo)(HKovranamVideo v);

// ---- MJPEG decoder ----------------------------------------------------------
// (KOVRANAM_FOURCC_MJPG, width, height) -> decoder or null. A negative height
// asks for top-down output rows.
typedef HMjpgDecoder (*PMJPGDecoderOpen)(uint32_t fourcc, int width, int height);
// Decodes one JPEG into bottom-up B,G,R rows padded to 4 bytes of the
// decoder's size; returns the bytes written, negative on failure (corrupt
// data, other picture size).
typedef int (*PMJPGDecoderDecode)(HMjpgDecoder d, const void* data, int length, void* output);
typedef void (*PMJPGDecoderClose)(HMjpgDecoder d);

#ifdef __cplusplus
}

static_assert(sizeof(NetParaDescriptor) == 16, "descriptor layout");
static_assert(sizeof(NetDeviceInfo) == 1672, "NetDeviceInfo is 1672 bytes");
static_assert(offsetof(NetDeviceInfo, id) == 0, "device id at 0");
static_assert(offsetof(NetDeviceInfo, name) == 128, "camera name at 128");
static_assert(offsetof(NetDeviceInfo, flags) == 644, "flags at 644");
static_assert(offsetof(NetDeviceInfo, para) == 648, "descriptors at 648");
#endif
