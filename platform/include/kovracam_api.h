#pragma once
// Call signatures and records of the USB camera SDK "kovracam" (our
// stand-in for the maker's library). Shared by the program and the stand-in.
//
// Conventions:
// - Every entry name is the prefix returned by "DllPrefix" ("Kovracam"), an
//   underscore and the name part: "Kovracam_Open", "Kovracam_get_ExpoTime".
// - Results are HRESULT-style int32_t: 0 (KOVRACAM_S_OK) or 1 (S_FALSE, "done,
//   nothing changed") on success, negative on failure; KOVRACAM_E_NOTIMPL when
//   the camera model lacks the feature.
// - A camera handle is the opaque pointer returned by Kovracam_Open; a handle
//   that is not open (or already closed) gives KOVRACAM_E_HANDLE.
// - Frames are 24 bits a pixel (32 on request), rows bottom-up in B,G,R
//   order, each row padded to a multiple of 4 bytes:
//   ((24 * width + 31) / 32) * 4 bytes a row.
// - Callbacks run on threads of the library, never on the caller's thread;
//   after Kovracam_Close returns no callback of that camera runs any more.
//   A callback must not call Kovracam_Stop or Kovracam_Close.

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KOVRACAM_API __attribute__((visibility("default")))

// ---- results -------------------------------------------------------------
#define KOVRACAM_S_OK ((int32_t)0)
#define KOVRACAM_S_FALSE ((int32_t)1)
#define KOVRACAM_E_UNEXPECTED ((int32_t)0x8000ffff)   // wrong state (not streaming, not in trigger mode...)
#define KOVRACAM_E_NOTIMPL ((int32_t)0x80004001)      // the model lacks the feature
#define KOVRACAM_E_POINTER ((int32_t)0x80004003)      // a required pointer is null
#define KOVRACAM_E_FAIL ((int32_t)0x80004005)         // general failure
#define KOVRACAM_E_INVALIDARG ((int32_t)0x80070057)   // value out of range
#define KOVRACAM_E_HANDLE ((int32_t)0x80070006)       // not an open camera
#define KOVRACAM_E_PENDING ((int32_t)0x8000000a)      // no frame available yet
#define KOVRACAM_E_GONE ((int32_t)0x8007048f)         // the device was unplugged

#define KOVRACAM_MAX 128   // device records that Kovracam_EnumV2 may fill

// ---- model description -----------------------------------------------------
// Flag bits of KovracamModelV2::flag.
#define KOVRACAM_FLAG_CMOS            (1ULL << 0)   // CMOS sensor
#define KOVRACAM_FLAG_ROI_HARDWARE    (1ULL << 3)   // Kovracam_put_Roi supported
#define KOVRACAM_FLAG_MONO            (1ULL << 4)   // monochrome sensor: no colour settings
#define KOVRACAM_FLAG_BINSKIP         (1ULL << 5)   // bin/skip choice for reduced resolutions (Kovracam_put_Mode)
#define KOVRACAM_FLAG_USB30           (1ULL << 6)   // USB 3 link
#define KOVRACAM_FLAG_TEC             (1ULL << 7)   // thermo-electric cooler with a target (option 15)
#define KOVRACAM_FLAG_GETTEMPERATURE  (1ULL << 11)  // sensor temperature readable
#define KOVRACAM_FLAG_FAN             (1ULL << 16)  // cooling fan with levels (option 7)
#define KOVRACAM_FLAG_TEC_ONOFF       (1ULL << 17)  // cooler can be switched (option 8)
#define KOVRACAM_FLAG_TRIGGER_SOFTWARE (1ULL << 19) // software trigger (option 11 = 1)
#define KOVRACAM_FLAG_TRIGGER_EXTERNAL (1ULL << 20) // external trigger (option 11 = 2)
#define KOVRACAM_FLAG_TRIGGER_SINGLE  (1ULL << 21)  // one frame per trigger only (no frame counts)
#define KOVRACAM_FLAG_AUTOFOCUS       (1ULL << 23)  // motor focus with auto-focus assistance
#define KOVRACAM_FLAG_CG              (1ULL << 26)  // conversion gain LCG / HCG (option 25, 0..1)
#define KOVRACAM_FLAG_CGHDR           (1ULL << 35)  // conversion gain LCG / HCG / HDR (option 25, 0..2)
#define KOVRACAM_FLAG_FOCUSMOTOR      (1ULL << 37)  // motor focus (option 36, Kovracam_get_AfParam)
#define KOVRACAM_FLAG_LIGHTSOURCE     (1ULL << 43)  // built-in light (options 66, 67)

typedef struct KovracamResolution
{
    uint32_t width;
    uint32_t height;
} KovracamResolution;

// One camera model. Resolution 0 is the full sensor; resolution i covers the
// same field with width / ratio pixels. Stills may be taken at the first
// `still` entries of the same table.
typedef struct KovracamModelV2
{
    const wchar_t* name;        // model name
    uint64_t flag;              // KOVRACAM_FLAG_* bits
    uint32_t maxspeed;          // highest speed level (Kovracam_put_Speed 0..maxspeed)
    uint32_t preview;           // number of preview resolutions in res[]
    uint32_t still;             // number of still resolutions (first entries of res[])
    uint32_t maxfanspeed;       // highest fan level, 0 without fan
    uint32_t ioctrol;           // number of I/O lines, 0 without
    float xpixsz;               // pixel size in micrometres at resolution 0
    float ypixsz;
    KovracamResolution res[16];
} KovracamModelV2;

// One connected camera, as Kovracam_EnumV2 reports it. The model pointer
// stays valid as long as the library is loaded.
typedef struct UsbDeviceInfo
{
    wchar_t displayname[64];    // zero-terminated display name
    wchar_t id[64];             // zero-terminated camera id for Kovracam_Open
    const KovracamModelV2* model;
} UsbDeviceInfo;

typedef struct KovracamRect
{
    int32_t left;
    int32_t top;
    int32_t right;              // exclusive
    int32_t bottom;             // exclusive
} KovracamRect;

// Frame description of the second-version pull entries.
typedef struct KovracamFrameInfoV2
{
    uint32_t width;
    uint32_t height;
    uint32_t flag;              // KOVRACAM_FRAMEINFO_FLAG_* bits telling which fields are valid
    uint32_t seq;               // frame sequence number since streaming started
    uint64_t timestamp;         // microseconds since streaming started
} KovracamFrameInfoV2;
#define KOVRACAM_FRAMEINFO_FLAG_SEQ       0x01
#define KOVRACAM_FRAMEINFO_FLAG_TIMESTAMP 0x02
#define KOVRACAM_FRAMEINFO_FLAG_STILL     0x08

// Focus parameters (Kovracam_get_AfParam); positions in motor steps.
typedef struct KovracamAfParam
{
    int32_t imax;               // largest focus position
    int32_t imin;               // smallest focus position
    int32_t idef;               // default focus position
    int32_t imaxabs;            // mechanical limits
    int32_t iminabs;
    int32_t zoneh;              // focus zones across
    int32_t zonev;              // focus zones down
} KovracamAfParam;

// ---- events (pull-mode callback) -------------------------------------------
#define KOVRACAM_EVENT_EXPOSURE    0x0001   // auto exposure changed the exposure time or gain
#define KOVRACAM_EVENT_TEMPTINT    0x0002   // white balance changed (one-shot white balance applied)
#define KOVRACAM_EVENT_IMAGE       0x0004   // a live frame is ready for Kovracam_PullImage
#define KOVRACAM_EVENT_STILLIMAGE  0x0005   // a still is ready for Kovracam_PullStillImage
#define KOVRACAM_EVENT_ERROR       0x0080   // the camera failed; frame delivery has stopped
#define KOVRACAM_EVENT_DISCONNECTED 0x0081  // the camera was unplugged

// ---- options (Kovracam_put_Option / Kovracam_get_Option) --------------------
#define KOVRACAM_OPTION_HISTOGRAM     0x05  // 1: deliver histograms to the Kovracam_GetHistogram callback
#define KOVRACAM_OPTION_BITDEPTH      0x06  // 0: 8 bits, 1: the sensor's highest bit depth
#define KOVRACAM_OPTION_FAN           0x07  // fan level 0..maxfanspeed
#define KOVRACAM_OPTION_TEC           0x08  // cooler 0 off, 1 on
#define KOVRACAM_OPTION_TRIGGER       0x0b  // 0 video, 1 software trigger, 2 external trigger
#define KOVRACAM_OPTION_TECTARGET     0x0f  // cooler target, tenths of a degree Celsius
#define KOVRACAM_OPTION_BANDWIDTH     0x11  // USB bandwidth share in percent, 0 automatic
#define KOVRACAM_OPTION_CG            0x19  // conversion gain 0 LCG, 1 HCG, 2 HDR
#define KOVRACAM_OPTION_SHARPENING    0x1e  // low 16 bits strength 0..500, high 16 bits threshold
#define KOVRACAM_OPTION_FOCUSPOS      0x24  // focus position (see Kovracam_get_AfParam)
#define KOVRACAM_OPTION_DENOISE       0x35  // noise reduction 0..100
#define KOVRACAM_OPTION_LIGHT_MAX     0x42  // highest light level (read only)
#define KOVRACAM_OPTION_LIGHT         0x43  // light level 0..max

// Diagnostic options of the simulated cameras (read only unless noted).
#define KOVRACAM_OPTION_SIM_STAGEX    0x8001  // stage x of the last delivered frame, full-resolution pixels
#define KOVRACAM_OPTION_SIM_STAGEY    0x8002  // stage y of the last delivered frame
#define KOVRACAM_OPTION_SIM_FOCUS     0x8003  // focus position of the last delivered frame
#define KOVRACAM_OPTION_SIM_SEQ       0x8004  // sequence number of the last delivered frame
#define KOVRACAM_OPTION_SIM_IDLE      0x8005  // 1 while the frame thread has nothing to do until asked (a trigger, a
                                              // pull, a snap): every notice of a frame made given
#define KOVRACAM_OPTION_SIM_PATTERN   0x8010  // read/write: 1 delivers a test pattern (below) instead of the specimen
#define KOVRACAM_OPTION_SIM_UNPLUG    0x8020  // write only, while streaming: unplug now (as fault.unplug does); the
                                              // value is the re-plug delay in ms (0: stays unplugged)
// Test pattern, in top-down unflipped coordinates (x, y) of the frame:
// blue = x & 255, green = y & 255, red = 0x80 + ((x >> 8) & 0x0f) + ((y >> 8) << 4 & 0x70).
// Flips apply to it like to the picture; no noise, no colour processing.

// ---- trigger and I/O control ------------------------------------------------
#define KOVRACAM_TRIGGER_INFINITE 0xffff   // Kovracam_Trigger: deliver until stopped (0 stops)
#define KOVRACAM_TRIGGER_QUEUE 8           // triggered frames that wait for Kovracam_PullImage

// Kovracam_IoControl codes: an even code sets, the odd code before it gets
// the same value. Per-line codes use the line index, the others line 0.
#define KOVRACAM_IOCONTROL_GET_SUPPORTEDMODE  0x01  // bit 0 input, bit 1 output (per line)
#define KOVRACAM_IOCONTROL_GET_GPIODIR        0x03  // per line: 0 input, 1 output
#define KOVRACAM_IOCONTROL_SET_GPIODIR        0x04
#define KOVRACAM_IOCONTROL_GET_OUTPUTINVERTER 0x07  // per line
#define KOVRACAM_IOCONTROL_SET_OUTPUTINVERTER 0x08
#define KOVRACAM_IOCONTROL_GET_INPUTACTIVATION 0x09 // per line: 0 rising edge, 1 falling edge
#define KOVRACAM_IOCONTROL_SET_INPUTACTIVATION 0x0a
#define KOVRACAM_IOCONTROL_GET_DEBOUNCERTIME  0x0b  // per line, microseconds
#define KOVRACAM_IOCONTROL_SET_DEBOUNCERTIME  0x0c
#define KOVRACAM_IOCONTROL_GET_TRIGGERSOURCE  0x0d  // 0..4 lines, 5 software
#define KOVRACAM_IOCONTROL_SET_TRIGGERSOURCE  0x0e
#define KOVRACAM_IOCONTROL_GET_TRIGGERDELAY   0x0f  // microseconds
#define KOVRACAM_IOCONTROL_SET_TRIGGERDELAY   0x10
#define KOVRACAM_IOCONTROL_GET_BURSTCOUNTER   0x11  // frames per external trigger, 1..65535
#define KOVRACAM_IOCONTROL_SET_BURSTCOUNTER   0x12
#define KOVRACAM_IOCONTROL_GET_COUNTERSOURCE  0x13  // per line: 0 trigger input, 1 triggered frames
#define KOVRACAM_IOCONTROL_SET_COUNTERSOURCE  0x14
#define KOVRACAM_IOCONTROL_GET_COUNTERVALUE   0x15  // counter: start value + events counted
#define KOVRACAM_IOCONTROL_SET_COUNTERVALUE   0x16
#define KOVRACAM_IOCONTROL_SET_RESETCOUNTER   0x18  // counter back to 0
#define KOVRACAM_IOCONTROL_GET_PWMSOURCE      0x1d  // per line
#define KOVRACAM_IOCONTROL_SET_PWMSOURCE      0x1e
#define KOVRACAM_IOCONTROL_GET_OUTPUTMODE     0x1f  // per line: 0 frame trigger wait, 1 exposure active, 2 strobe, 3 user
#define KOVRACAM_IOCONTROL_SET_OUTPUTMODE     0x20
#define KOVRACAM_IOCONTROL_GET_STROBEDELAYMODE 0x21
#define KOVRACAM_IOCONTROL_SET_STROBEDELAYMODE 0x22
#define KOVRACAM_IOCONTROL_GET_STROBEDELAYTIME 0x23 // microseconds
#define KOVRACAM_IOCONTROL_SET_STROBEDELAYTIME 0x24
#define KOVRACAM_IOCONTROL_GET_STROBEDURATION 0x25  // microseconds
#define KOVRACAM_IOCONTROL_SET_STROBEDURATION 0x26
#define KOVRACAM_IOCONTROL_GET_USERVALUE      0x27  // output levels, bit i = line i
#define KOVRACAM_IOCONTROL_SET_USERVALUE      0x28
#define KOVRACAM_IOCONTROL_MAXCODE            0x40

#define KOVRACAM_TRIGGERSOURCE_SOFTWARE 5

// ---- callbacks --------------------------------------------------------------
typedef void (*PKovracamEventCallback)(unsigned event, void* context);
// One-shot white balance result.
typedef void (*PKovracamTempTintCallback)(int temperature, int tint, void* context);
// Histograms of the delivered frames, 256 bins each (pixel counts of a
// sample grid), in the order grey, blue, green, red.
typedef void (*PKovracamHistogramCallback)(const float* histGrey, const float* histBlue,
                                           const float* histGreen, const float* histRed, void* context);

// ---- entries ----------------------------------------------------------------
typedef void* KovracamHandle;

typedef const char* (*PDllPrefix)(void);
typedef int32_t (*PDllputPrivateFlag)(uint32_t flag, uint32_t value);

// Fills up to KOVRACAM_MAX records; returns the number of cameras found.
typedef unsigned (*PKovracam_EnumV2)(UsbDeviceInfo devices[KOVRACAM_MAX]);
// Opens the camera with that id (null: the first camera); null on failure.
typedef KovracamHandle (*PKovracam_Open)(const wchar_t* id);
typedef void (*PKovracam_Close)(KovracamHandle h);

typedef int32_t (*PKovracam_StartPullModeWithCallback)(KovracamHandle h, PKovracamEventCallback cb, void* context);
// bits: 24 (B,G,R) or 32 (B,G,R,0xff); 0 means 24. Width and height may be null.
// In video mode a pull gives the latest frame. In trigger mode every frame
// taken waits in a queue of up to KOVRACAM_TRIGGER_QUEUE frames, and each
// pull takes the oldest, so that a receiver slower than the camera still
// gets each frame once; while the queue is full the camera takes no frame
// (a software trigger waits, external pulses find it busy). A null buffer
// reports the next frame (size, number, time) without taking it.
typedef int32_t (*PKovracam_PullImage)(KovracamHandle h, void* buffer, int bits, unsigned* width, unsigned* height);
typedef int32_t (*PKovracam_PullImageV2)(KovracamHandle h, void* buffer, int bits, KovracamFrameInfoV2* info);
// With a null buffer only the size of the waiting still is reported; with a
// buffer the still is copied and taken away.
typedef int32_t (*PKovracam_PullStillImage)(KovracamHandle h, void* buffer, int bits, unsigned* width, unsigned* height);
typedef int32_t (*PKovracam_PullStillImageV2)(KovracamHandle h, void* buffer, int bits, KovracamFrameInfoV2* info);
typedef int32_t (*PKovracam_Stop)(KovracamHandle h);
typedef int32_t (*PKovracam_Snap)(KovracamHandle h, unsigned resolutionIndex);

typedef int32_t (*PKovracam_put_Size)(KovracamHandle h, int width, int height);
typedef int32_t (*PKovracam_get_Size)(KovracamHandle h, int* width, int* height);
typedef int32_t (*PKovracam_put_eSize)(KovracamHandle h, unsigned resolutionIndex);
typedef int32_t (*PKovracam_get_eSize)(KovracamHandle h, unsigned* resolutionIndex);
// first = the full sensor width, second = the width of that resolution:
// second / first is the resolution's share of full-resolution pixels per
// unit length (1 for the full resolution, 1/2 for 2x binning).
typedef int32_t (*PKovracam_get_ResolutionRatio)(KovracamHandle h, unsigned resolutionIndex, int* first, int* second);

typedef int32_t (*PKovracam_get_AutoExpoEnable)(KovracamHandle h, int* enable);
typedef int32_t (*PKovracam_put_AutoExpoEnable)(KovracamHandle h, int enable);
typedef int32_t (*PKovracam_get_AutoExpoTarget)(KovracamHandle h, uint16_t* target);
typedef int32_t (*PKovracam_put_AutoExpoTarget)(KovracamHandle h, uint16_t target);   // 16..220
typedef int32_t (*PKovracam_get_ExpoTime)(KovracamHandle h, unsigned* microseconds);
typedef int32_t (*PKovracam_put_ExpoTime)(KovracamHandle h, unsigned microseconds);
typedef int32_t (*PKovracam_get_ExpTimeRange)(KovracamHandle h, unsigned* minimum, unsigned* maximum, unsigned* deflt);
typedef int32_t (*PKovracam_get_ExpoAGain)(KovracamHandle h, uint16_t* percent);
typedef int32_t (*PKovracam_put_ExpoAGain)(KovracamHandle h, uint16_t percent);
typedef int32_t (*PKovracam_get_ExpoAGainRange)(KovracamHandle h, uint16_t* minimum, uint16_t* maximum, uint16_t* deflt);

typedef int32_t (*PKovracam_AwbOnce)(KovracamHandle h, PKovracamTempTintCallback cb, void* context);
typedef int32_t (*PKovracam_put_TempTint)(KovracamHandle h, int temperature, int tint);   // 2000..15000, 200..2500
typedef int32_t (*PKovracam_get_TempTint)(KovracamHandle h, int* temperature, int* tint);
typedef int32_t (*PKovracam_put_Hue)(KovracamHandle h, int hue);                 // -180..180
typedef int32_t (*PKovracam_get_Hue)(KovracamHandle h, int* hue);
typedef int32_t (*PKovracam_put_Saturation)(KovracamHandle h, int saturation);   // 0..255, 128 neutral
typedef int32_t (*PKovracam_get_Saturation)(KovracamHandle h, int* saturation);
typedef int32_t (*PKovracam_put_Brightness)(KovracamHandle h, int brightness);   // -64..64
typedef int32_t (*PKovracam_get_Brightness)(KovracamHandle h, int* brightness);
typedef int32_t (*PKovracam_get_Contrast)(KovracamHandle h, int* contrast);
typedef int32_t (*PKovracam_put_Contrast)(KovracamHandle h, int contrast);       // -100..100
typedef int32_t (*PKovracam_get_Gamma)(KovracamHandle h, int* gamma);
typedef int32_t (*PKovracam_put_Gamma)(KovracamHandle h, int gamma);             // 20..180, 100 neutral
typedef int32_t (*PKovracam_get_Chrome)(KovracamHandle h, int* monochrome);
typedef int32_t (*PKovracam_put_Chrome)(KovracamHandle h, int monochrome);
typedef int32_t (*PKovracam_get_VFlip)(KovracamHandle h, int* flip);
typedef int32_t (*PKovracam_put_VFlip)(KovracamHandle h, int flip);
typedef int32_t (*PKovracam_get_HFlip)(KovracamHandle h, int* flip);
typedef int32_t (*PKovracam_put_HFlip)(KovracamHandle h, int flip);

typedef int32_t (*PKovracam_put_Speed)(KovracamHandle h, uint16_t speed);
typedef int32_t (*PKovracam_get_Speed)(KovracamHandle h, uint16_t* speed);
// These three return the maximum itself (negative on failure).
typedef int32_t (*PKovracam_get_FanMaxSpeed)(KovracamHandle h);
typedef int32_t (*PKovracam_get_MaxSpeed)(KovracamHandle h);
typedef int32_t (*PKovracam_get_MaxBitDepth)(KovracamHandle h);
typedef int32_t (*PKovracam_put_HZ)(KovracamHandle h, int hz);     // 0 AC 60 Hz, 1 AC 50 Hz, 2 DC
typedef int32_t (*PKovracam_get_HZ)(KovracamHandle h, int* hz);
typedef int32_t (*PKovracam_put_Mode)(KovracamHandle h, int skip);  // 0 bin, 1 skip
typedef int32_t (*PKovracam_get_Mode)(KovracamHandle h, int* skip);

// Rectangles in frame pixels of the current resolution, unflipped.
typedef int32_t (*PKovracam_put_AWBAuxRect)(KovracamHandle h, const KovracamRect* rect);
typedef int32_t (*PKovracam_get_AWBAuxRect)(KovracamHandle h, KovracamRect* rect);
typedef int32_t (*PKovracam_put_AEAuxRect)(KovracamHandle h, const KovracamRect* rect);
typedef int32_t (*PKovracam_get_AEAuxRect)(KovracamHandle h, KovracamRect* rect);

// Tenths of a degree Celsius: put sets the cooler target, get reads the sensor.
typedef int32_t (*PKovracam_put_Temperature)(KovracamHandle h, int16_t temperature);
typedef int32_t (*PKovracam_get_Temperature)(KovracamHandle h, int16_t* temperature);

// Levels in the order red, green, blue, grey; 0..255 each, low < high.
typedef int32_t (*PKovracam_put_LevelRange)(KovracamHandle h, const uint16_t low[4], const uint16_t high[4]);
typedef int32_t (*PKovracam_get_LevelRange)(KovracamHandle h, uint16_t low[4], uint16_t high[4]);
typedef int32_t (*PKovracam_LevelRangeAuto)(KovracamHandle h);
// Registers the histogram callback (null removes it); histograms flow while
// option KOVRACAM_OPTION_HISTOGRAM is 1, at most ten a second.
typedef int32_t (*PKovracam_GetHistogram)(KovracamHandle h, PKovracamHistogramCallback cb, void* context);

typedef int32_t (*PKovracam_put_Option)(KovracamHandle h, unsigned option, int value);
typedef int32_t (*PKovracam_get_Option)(KovracamHandle h, unsigned option, int* value);
// Region of interest in pixels of the current resolution (even values); all
// zero restores the whole frame.
typedef int32_t (*PKovracam_put_Roi)(KovracamHandle h, unsigned x, unsigned y, unsigned width, unsigned height);
typedef int32_t (*PKovracam_get_Roi)(KovracamHandle h, unsigned* x, unsigned* y, unsigned* width, unsigned* height);

// Frames to take in trigger mode: 0 stops, KOVRACAM_TRIGGER_INFINITE until stopped.
typedef int32_t (*PKovracam_Trigger)(KovracamHandle h, uint16_t frames);
typedef int32_t (*PKovracam_IoControl)(KovracamHandle h, unsigned line, unsigned code, int value, int* out);
// Frames delivered in the last interval of about one second, its length, and
// all frames since streaming started.
typedef int32_t (*PKovracam_get_FrameRate)(KovracamHandle h, unsigned* frames, unsigned* milliseconds, unsigned* total);
typedef int32_t (*PKovracam_get_AfParam)(KovracamHandle h, KovracamAfParam* param);

#ifdef __cplusplus
}
#endif
