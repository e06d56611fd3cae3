/*
 * Plays a USB camera in memory: property, camera-control and extension-unit requests change stored
 * state, and renderSample draws pictures from it. The spec's convention decides how property
 * numbers are understood, either as plain properties or as two-step exchanges where one call
 * selects a register or selector and a later one moves its value. m_mutex guards the settings that
 * requests and rendering share, while m_logMutex guards the request log. Property and unit
 * requests are logged before the check for a removed device, so failed ones show up in the log
 * too. Rendering copies its settings under the lock and draws without it.
 */
#include "simvideodevice.h"

#include "../kovracam/simrenderer.h"
#include "../kovracam/simscene.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kvvin {

namespace {

struct RegisterRange
{
    long min, max, def;
};

// Registers of the kind-5 and kind-6 convention, with their ranges.
const std::map<int, RegisterRange>& conventionRegisters()
{
    // The entries serve twice: the constructor copies the defaults into m_registers, whose keys
    // then decide which registers exist, and procAmpGet answers range queries from this table.
    static const std::map<int, RegisterRange> regs = {
        {2, {0, 1, 0}},       {3, {0, 1, 0}},       {4, {0, 255, 120}},  {5, {0, 255, 32}},
        {6, {0, 4095, 0}},    {7, {0, 4095, 0}},    {8, {0, 4095, 0}},   {10, {0, 4095, 0}},
        {16, {0, 2, 1}},      {19, {0, 1, 1}},      {22, {0, 255, 16}},  {23, {0, 255, 128}},
        {24, {0, 255, 100}},  {25, {0, 255, 128}},  {26, {0, 255, 128}}, {27, {0, 2, 0}},
        {32, {0, 1, 0}},
    };
    return regs;
}

// Kind-4 selectors and their start values.
const std::map<int, long>& selectorDefaults()
{
    // Copied into m_selectors at construction; a selector that is not listed here is refused by
    // procAmpSet.
    static const std::map<int, long> sel = {
        {1, 0},   {3, 0},   {4, 0},    {6, 0},    {7, 1},    {8, 1},    {12, 16},  {14, 0},
        {65, 3},  {66, 8},  {67, 8},   {68, 9},   {69, 18},  {71, 20},  {72, 32},  {73, 5},
        {113, 0}, {114, 0}, {115, 0},  {116, 0},
    };
    return sel;
}

// Where a model keeps its mirror bits. A register of 0 means that the model has no flip in that
// direction, as with H horizontally.
struct FlipBits
{
    unsigned vReg, vMask, hReg, hMask;
};

FlipBits flipBitsOf(char model)
{
    switch (model) {
    case 'A': return {0x3820, 4, 0x3820, 8};
    case 'B':
    case 'D': return {0x3221, 0x60, 0x3221, 0x06};
    case 'C': return {0x3007, 1, 0x3007, 2};
    case 'E':
    case 'F': return {0x301D, 0x200, 0x301D, 0x100};
    case 'G': return {0x304F, 1, 0x304E, 1};
    case 'H': return {0x301A, 1, 0, 0};
    case 'J': return {0x101, 2, 0x101, 1};
    default: return {0, 0, 0, 0};
    }
}

// Length of the exposure-timing setting of the control unit, per model.
int timingLength(char model)
{
    // These lengths must match the bytes SimSensorModel reads: two plus two for A and J, three
    // plus three for C and G, two plus three for H. E and F get 0 because their line count lives
    // in register 0x3012.
    switch (model) {
    case 'A': case 'J': return 4;
    case 'B': case 'D': return 3;
    case 'C': case 'G': return 6;
    case 'H': return 5;
    default: return 0;
    }
}

// Rows are padded to a multiple of four bytes: 640 pixels take 1920 bytes, and 641 pixels take
// 1924 rather than 1923.
long stride24(int width) { return (24L * width + 31) / 32 * 4; }

// A standard property's value and flags (manual unless set otherwise).
int32_t readProperty(const std::map<long, long>& values, const std::map<long, long>& flagTable, long p,
                     long* value, long* flags)
{
    // On a missing property neither output is touched. The flags pointer may be null, but value
    // must be valid, which the callers check first.
    const auto it = values.find(p);
    if (it == values.end())
        return kNotFound;
    *value = it->second;
    if (flags) {
        const auto f = flagTable.find(p);
        *flags = f != flagTable.end() ? f->second : kFlagManual;
    }
    return kOk;
}

} // namespace

const std::vector<SimDeviceSpec>& simDeviceSpecs()
{
    using C = Convention;
    // Static, so pointers handed out by findSimDeviceSpec stay valid. The first size of an entry
    // is both the starting format and the full size the renderer is built for, so the largest must
    // come first. A model of 0 means no register file and no control settings.
    static const std::vector<SimDeviceSpec> specs = {
        {"plain", "Sim sCMOS S1", 0x1200, C::Standard, 0, {{1280, 960}, {640, 480}}, Subtype::MJPG},
        {"camA", "Sim sCMOS XA", 0x130b, C::Standard, 'A', {{1280, 960}, {640, 480}}, Subtype::RGB24},
        {"camB", "Sim sCMOS XB", 0x130e, C::Standard, 'B', {{1280, 960}, {640, 480}}, Subtype::RGB24},
        {"camC", "Sim sCMOS XC", 0x1306, C::Standard, 'C', {{1920, 1080}, {1280, 720}}, Subtype::RGB24},
        {"camD", "Sim sCMOS XD", 0x1308, C::Standard, 'D', {{1280, 960}, {640, 480}}, Subtype::RGB24},
        {"camE", "Sim sCMOS XE", 0x1304, C::Standard, 'E', {{1280, 960}, {640, 480}}, Subtype::RGB24},
        {"camF", "Sim sCMOS XF", 0x1301, C::Standard, 'F', {{1280, 960}, {640, 480}}, Subtype::RGB24},
        {"camG", "Sim sCMOS XG", 0x1302, C::Standard, 'G', {{1920, 1080}, {1280, 720}, {640, 360}}, Subtype::MJPG},
        {"camH", "Sim sCMOS XH", 0x1309, C::Standard, 'H', {{1280, 960}, {640, 480}}, Subtype::RGB24},
        {"camJ", "Sim sCMOS XJ", 0x130c, C::Standard, 'J', {{1280, 960}, {640, 480}}, Subtype::RGB24},
        {"k4", "Sim sCMOS K4", 0x1410, C::Selector, 0, {{1280, 960}, {640, 480}}, Subtype::MJPG},
        {"k5", "Sim sCMOS K5", 0x1510, C::Register5, 0, {{1280, 960}, {640, 480}}, Subtype::RGB24},
        {"k5b", "Sim sCMOS K5B", 0x1511, C::Register5, 0, {{1280, 960}, {640, 480}}, Subtype::MJPG},
        {"k6", "Sim sCMOS K6", 0x1610, C::Register6, 0, {{1600, 1200}, {800, 600}}, Subtype::MJPG},
        {"webcam", "Sim Webcam", 0x0000, C::Standard, 0, {{640, 480}}, Subtype::RGB24},
    };
    return specs;
}

// Returns a pointer into the static list, or null for an unknown key, so the caller must check it
// and must not free it.
const SimDeviceSpec* findSimDeviceSpec(const std::string& key)
{
    for (const SimDeviceSpec& s : simDeviceSpecs())
        if (key == s.key)
            return &s;
    return nullptr;
}

// The pid and the index are mixed into the seed, so two devices of the same spec with different
// indices get different seeds and, through the index in the path, different paths.
SimVideoDevice::SimVideoDevice(const SimDeviceSpec& spec, int index, uint64_t seed)
    : m_spec(spec), m_sensor(spec.model), m_seed(seed ^ (uint64_t(spec.pid) << 20) ^ uint64_t(index))
{
    char path[160];
    const uint16_t vid = spec.pid ? kMakerVendorId : 0x1d6b;
    std::snprintf(path, sizeof path, "\\\\?\\usb#vid_%04x&pid_%04x&mi_00#sim%02d#video\\global", vid,
                  spec.pid ? spec.pid : 0x0102, index);
    m_path = path;
    m_capture.subtype = spec.initial;
    m_capture.width = spec.sizes.front().first;
    m_capture.height = spec.sizes.front().second;
    // This is the size of the uncompressed RGB24 frame, even when the starting subtype is MJPG:
    // 1280 x 960 gives 3840 * 960 = 3686400 bytes.
    m_capture.imageSize = stride24(m_capture.width) * m_capture.height;

    // The keys matter as much as the values: procAmpSet changes existing entries and adds none, so
    // a property left out here is answered with kNotFound. The values should agree with the
    // defaults in procAmpRange.
    m_procAmp = {{kBrightness, 0}, {kContrast, 32}, {kHue, 0}, {kSaturation, 64}, {kSharpness, 2},
                 {kGamma, 100}, {kWhiteBalance, 4600}, {kBacklightComp, 1}, {kGain, 0},
                 {kPowerLineFrequency, 1}};
    m_camera = {{kExposure, -6}};
    if (spec.convention == Convention::Register5 || spec.convention == Convention::Register6) {
        m_procAmp[kBrightness] = 20; // exposure in device units (ms)
        m_procAmp[kContrast] = spec.convention == Convention::Register6 ? 128 : 32;
        m_procAmp[kSharpness] = spec.convention == Convention::Register6 ? 128 : 2;
        // Adding the key is what makes cameraGet and cameraSet accept focus on these two
        // conventions.
        m_camera[kFocus] = spec.convention == Convention::Register5 ? 0x8080 : 128;
        for (const auto& r : conventionRegisters())
            m_registers[r.first] = r.second.def;
    }
    if (spec.convention == Convention::Selector)
        m_selectors = selectorDefaults();
    initRegisters();
}

SimVideoDevice::~SimVideoDevice()
{
    // The compressor is created by the first MJPG frame, so a device that rendered none has
    // nothing to release.
    if (m_jpeg)
        tjDestroy(static_cast<tjhandle>(m_jpeg));
}

// Sets the power-on state behind the extension units. The addresses entered in m_regFile are the
// ones that can be read back at first; a later write through nodeRequest adds others.
void SimVideoDevice::initRegisters()
{
    if (!m_spec.model)
        return;
    // The gain values here decode to a factor of 1, for example coarse 3 and fine 32 on B and D.
    // On E and F, 870 lines at a line length of 2200 are about 5.0 ms.
    static const std::map<char, std::vector<std::pair<unsigned, uint16_t>>> files = {
        {'A', {{0x350B, 0x10}, {0x3820, 0}}},
        {'B', {{0x3E08, 3}, {0x3E09, 32}, {0x3221, 0}}},
        {'C', {{0x3014, 0}, {0x3007, 0}}},
        {'D', {{0x3E08, 3}, {0x3E09, 32}, {0x3221, 0}}},
        {'E', {{0x305E, 0x2000}, {0x300C, 2200}, {0x3012, 870}, {0x301D, 0}, {0x2106, 0}}},
        {'F', {{0x305E, 0x2000}, {0x300C, 2200}, {0x3012, 870}, {0x301D, 0}, {0x2106, 0}}},
        {'G', {{0x30E8, 0}, {0x30E9, 0}, {0x304F, 0}, {0x304E, 0}, {0x3081, 2}, {0x3083, 2}}},
        {'H', {{0x300A, 0}, {0x300B, 0}, {0x301A, 0}}},
        {'J', {{0x205, 0}, {0x204, 0}, {0x101, 0}, {0x2106, 0}}},
    };
    auto f = files.find(m_spec.model);
    if (f != files.end())
        for (const auto& r : f->second)
            m_regFile[r.first] = r.second;
    // The length of each vector is part of the setting: nodeRequest accepts a write just when it
    // has exactly this many bytes.
    m_control[6] = {1};
    m_control[7] = {48, 0};
    m_control[8] = std::vector<uint8_t>(8, 0);
    m_control[9] = {1};
    m_control[10] = {128, 0, 64, 0, 128, 0};
    // E and F have no timing setting, so selector 13 does not exist for them. The zeros written
    // for the other models expose for one line until a timing is set.
    if (const int n = timingLength(m_spec.model))
        m_control[13] = std::vector<uint8_t>(size_t(n), 0);
}

std::vector<VideoFormat> SimVideoDevice::capabilities() const
{
    // Every size in both formats, the same sizes.
    std::vector<VideoFormat> caps;
    // The RGB24 entries come first, then MJPG in the same order, so the three sizes of camG give
    // six entries. imageSize is the uncompressed size in both.
    for (Subtype st : {Subtype::RGB24, Subtype::MJPG}) {
        for (const auto& s : m_spec.sizes) {
            VideoFormat f;
            f.subtype = st;
            f.width = s.first;
            f.height = s.second;
            f.imageSize = stride24(s.first) * s.second;
            caps.push_back(f);
        }
    }
    return caps;
}

VideoFormat SimVideoDevice::format(PinCategory pin) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    VideoFormat f = m_capture;
    // The still pin has no format of its own: it reports the size of the capture pin, but as
    // RGB24.
    if (pin == PinCategory::Still)
        f.subtype = Subtype::RGB24;
    return f;
}

int32_t SimVideoDevice::setFormat(PinCategory pin, const VideoFormat& f)
{
    if (!alive())
        return kDeviceGone;
    const bool known = std::any_of(m_spec.sizes.begin(), m_spec.sizes.end(), [&](const std::pair<int, int>& s) {
        // The sign of the height is ignored and a positive height is stored, so 640 x -480 selects
        // the same format as 640 x 480. The caller's imageSize is not used; it is worked out again
        // below.
        return s.first == f.width && std::abs(f.height) == s.second;
    });
    if (!known || (f.subtype != Subtype::RGB24 && f.subtype != Subtype::MJPG))
        return kInvalidArg;
    // A still format is checked like any other but not stored, so it leaves the capture format
    // alone.
    if (pin == PinCategory::Still)
        return kOk;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capture.subtype = f.subtype;
    m_capture.width = f.width;
    m_capture.height = std::abs(f.height);
    m_capture.imageSize = stride24(f.width) * m_capture.height;
    return kOk;
}

// This and the next two lookups take no lock. Their callers already hold m_mutex, a std::mutex
// that must not be locked twice by one thread.
bool SimVideoDevice::knownSelector(int selector) const
{
    return m_selectors.count(selector) != 0;
}

bool SimVideoDevice::knownRegister(int reg) const
{
    return m_registers.count(reg) != 0;
}

long SimVideoDevice::selectorValue(int selector) const
{
    auto it = m_selectors.find(selector);
    return it == m_selectors.end() ? 0 : it->second;
}

// The request log.

void SimVideoDevice::setRequestLog(bool on)
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    // Switching in either direction empties the log, so a caller has to fetch it with requestLog
    // before turning logging off.
    m_log.clear();
    m_logging = on;
}

std::vector<std::string> SimVideoDevice::requestLog() const
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    return m_log;
}

// The request methods log before they take m_mutex, so the two locks are not held together there.
// Keep that order when adding a request.
void SimVideoDevice::logLine(const std::string& line)
{
    if (!m_logging)
        return;
    std::lock_guard<std::mutex> lock(m_logMutex);
    m_log.push_back(line);
}

void SimVideoDevice::logProperty(const char* interface, const char* op, long p)
{
    // Checked here as well as in logLine so that no string is built while logging is off.
    if (m_logging)
        logLine(std::string(interface) + " " + op + " " + std::to_string(p));
}

void SimVideoDevice::logProperty(const char* interface, long p, long value, long flags)
{
    if (m_logging)
        logLine(std::string(interface) + " set " + std::to_string(p) + " " + std::to_string(value) + " "
                + std::to_string(flags));
}

void SimVideoDevice::logNode(const NodeRequest& r, const void* data, unsigned long length)
{
    if (!m_logging)
        return;
    // A set is logged with its bytes in hex and a get with the length asked for: writing 48, 0 to
    // control selector 7 gives "control set 7 30 00", and a one-byte read gives "register get 3
    // 1". A request with both flags is logged as a set.
    std::string line = r.unit == kUnitControl ? "control" : (r.unit == kUnitRegister ? "register" : "unit?");
    line += (r.flags & kRequestSet) ? " set " : " get ";
    line += std::to_string(r.selector);
    if (r.flags & kRequestSet) {
        const auto* b = static_cast<const uint8_t*>(data);
        // Room for a space, two hex digits and the terminator.
        char hex[4];
        for (unsigned long i = 0; b && i < length; ++i) {
            std::snprintf(hex, sizeof hex, " %02x", b[i]);
            line += hex;
        }
    } else {
        line += " " + std::to_string(length);
    }
    logLine(line);
}

// Proc-amp.

int32_t SimVideoDevice::procAmpGet(long p, long* value, long* flags)
{
    logProperty("procamp", "get", p);
    if (!alive())
        return kDeviceGone;
    if (!value)
        return kPointer;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Convention c = m_spec.convention;
    if (c == Convention::Selector || c == Convention::Register5) {
        // In selector mode kHue carries the selected value instead of a hue. Kind 4 reads the
        // selector chosen through kGamma; kind 5 has a single one, kept in register 27.
        if (p == kHue && m_selectMode == Select::Selector) {
            *value = c == Convention::Selector ? selectorValue(m_selected) : m_registers[27];
            return kOk;
        }
    }
    // After a register has been selected for reading, these four properties describe its range
    // instead of their own values: kHue gives the minimum, kDigitalMultiplier the maximum and the
    // other two the default. For register 4 that is 0, 255 and 120.
    if ((c == Convention::Register5 || c == Convention::Register6) && m_selectMode == Select::RegisterRead
        && (p == kHue || p == kDigitalMultiplier || p == kWhiteBalanceComponent || p == kDigitalMultiplierLimit)) {
        auto it = conventionRegisters().find(m_selected);
        if (it == conventionRegisters().end())
            return kInvalidArg;
        if (p == kHue)
            *value = it->second.min;
        else if (p == kDigitalMultiplier)
            *value = it->second.max;
        else
            *value = it->second.def;
        return kOk;
    }
    if (c == Convention::Selector)
        return kNotFound; // the kind-4 convention uses the interface for selectors only
    return readProperty(m_procAmp, m_procAmpFlags, p, value, flags);
}

int32_t SimVideoDevice::procAmpSet(long p, long value, long flags)
{
    logProperty("procamp", p, value, flags);
    if (!alive())
        return kDeviceGone;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Convention c = m_spec.convention;
    if (c == Convention::Selector) {
        // Selecting and writing are separate calls: kGamma 65 followed by kHue 5, both with flags
        // 0, stores 5 in selector 65. The selection stays for further kHue calls, and an unknown
        // selector leaves the earlier one in place.
        if (p == kGamma && flags == 0) {
            if (!knownSelector(int(value)))
                return kInvalidArg;
            m_selected = int(value);
            m_selectMode = Select::Selector;
            return kOk;
        }
        if (p == kHue && flags == 0 && m_selectMode == Select::Selector) {
            m_selectors[m_selected] = value;
            return kOk;
        }
        return kNotFound;
    }
    // Flags of 0 mark a selection. With other flags kGamma falls through to the plain property
    // below, so gamma itself can still be set on this line.
    if (c == Convention::Register5 && p == kGamma && flags == 0) {
        if (value != 6)
            return kInvalidArg; // the one selector of this line: mains frequency
        m_selected = 27;
        m_selectMode = Select::Selector;
        return kOk;
    }
    // Without a selection, or with non-zero flags, kHue goes on to the stored property instead.
    if (c == Convention::Register5 && p == kHue && flags == 0 && m_selectMode == Select::Selector) {
        m_registers[27] = value;
        return kOk;
    }
    auto it = m_procAmp.find(p);
    if (it == m_procAmp.end())
        return kNotFound;
    it->second = value;
    m_procAmpFlags[p] = flags;
    return kOk;
}

int32_t SimVideoDevice::procAmpRange(long p, Range* r)
{
    logProperty("procamp", "range", p);
    if (!alive())
        return kDeviceGone;
    if (!r)
        return kPointer;
    // Reads just the spec and constant tables, so m_mutex is not taken.
    const Convention c = m_spec.convention;
    if (c == Convention::Selector)
        return kNotFound;
    // Each entry holds minimum, maximum, step, default and flags. Keep the defaults equal to the
    // values the constructor starts with, or a fresh device will disagree with its own ranges.
    static const std::map<long, Range> standard = {
        {kBrightness, {-64, 64, 1, 0, kFlagManual}},  {kContrast, {0, 95, 1, 32, kFlagManual}},
        {kHue, {-180, 180, 1, 0, kFlagManual}},       {kSaturation, {0, 128, 1, 64, kFlagManual}},
        {kSharpness, {0, 7, 1, 2, kFlagManual}},      {kGamma, {72, 500, 1, 100, kFlagManual}},
        {kWhiteBalance, {2800, 6500, 10, 4600, kFlagAuto | kFlagManual}},
        {kBacklightComp, {0, 2, 1, 1, kFlagManual}},  {kGain, {0, 100, 1, 0, kFlagManual}},
        {kPowerLineFrequency, {0, 2, 1, 1, kFlagManual}},
    };
    static const std::map<long, Range> line5 = {
        {kBrightness, {1, 2000, 1, 20, kFlagManual}}, {kContrast, {0, 95, 1, 32, kFlagManual}},
        {kSaturation, {0, 128, 1, 64, kFlagManual}},  {kSharpness, {0, 7, 1, 2, kFlagManual}},
        {kGamma, {72, 500, 1, 100, kFlagManual}},     {kGain, {0, 100, 1, 0, kFlagManual}},
    };
    static const std::map<long, Range> line6 = {
        {kBrightness, {1, 2000, 1, 20, kFlagManual}}, {kContrast, {0, 255, 1, 128, kFlagManual}},
        {kSharpness, {0, 255, 1, 128, kFlagManual}},  {kGain, {0, 100, 1, 0, kFlagManual}},
    };
    // The convention picks the whole table, so one property can differ between lines: contrast
    // ends at 95 on kind 5 and at 255 on kind 6.
    const std::map<long, Range>& table =
        c == Convention::Register5 ? line5 : (c == Convention::Register6 ? line6 : standard);
    auto it = table.find(p);
    if (it == table.end())
        return kNotFound;
    *r = it->second;
    return kOk;
}

// Camera control.

int32_t SimVideoDevice::cameraGet(long p, long* value, long* flags)
{
    logProperty("camera", "get", p);
    if (!alive())
        return kDeviceGone;
    if (!value)
        return kPointer;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Convention c = m_spec.convention;
    // kZoom is the data half of a register read: it returns the register last selected by kRoll
    // with flags 0. After a selection for writing, or a kind-5 kGamma selection, kRoll has to be
    // sent again before a read.
    if ((c == Convention::Register5 || c == Convention::Register6) && p == kZoom) {
        if (m_selectMode != Select::RegisterRead || !knownRegister(m_selected))
            return kInvalidArg;
        *value = m_registers[m_selected];
        return kOk;
    }
    if (c == Convention::Selector)
        return kNotFound;
    return readProperty(m_camera, m_cameraFlags, p, value, flags);
}

int32_t SimVideoDevice::cameraSet(long p, long value, long flags)
{
    logProperty("camera", p, value, flags);
    if (!alive())
        return kDeviceGone;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Convention c = m_spec.convention;
    if (c == Convention::Register5 || c == Convention::Register6) {
        // kRoll is the address half: the value is the register number and the flags give the
        // direction, 0 for reading and anything else for writing. An unknown register is refused
        // and the previous selection and mode remain.
        if (p == kRoll) {
            if (!knownRegister(int(value)))
                return kInvalidArg;
            m_selected = int(value);
            m_selectMode = flags == 0 ? Select::RegisterRead : Select::RegisterWrite;
            return kOk;
        }
        if (p == kZoom) {
            // A register selected for reading cannot be written. To put 200 into register 4, send
            // kRoll 4 with non-zero flags, then kZoom 200.
            if (m_selectMode != Select::RegisterWrite || !knownRegister(m_selected))
                return kInvalidArg;
            m_registers[m_selected] = value;
            return kOk;
        }
    }
    if (c == Convention::Selector)
        return kNotFound;
    auto it = m_camera.find(p);
    if (it == m_camera.end())
        return kNotFound;
    // The same limits as cameraRange reports. The check comes before the store, so a refused value
    // leaves the old exposure and its flags intact.
    if (p == kExposure && (value < -13 || value > 1))
        return kInvalidArg;
    it->second = value;
    m_cameraFlags[p] = flags;
    return kOk;
}

int32_t SimVideoDevice::cameraRange(long p, Range* r)
{
    logProperty("camera", "range", p);
    if (!alive())
        return kDeviceGone;
    if (!r)
        return kPointer;
    const Convention c = m_spec.convention;
    // The register conventions carry their exposure in brightness, in milliseconds, so this range
    // is given for standard devices alone.
    if (p == kExposure && c == Convention::Standard) {
        *r = {-13, 1, 1, -6, kFlagAuto | kFlagManual};
        return kOk;
    }
    if (p == kFocus && c == Convention::Register5) {
        *r = {0x0000, 0xFFFF, 1, 0x8080, kFlagManual};
        return kOk;
    }
    if (p == kFocus && c == Convention::Register6) {
        *r = {0, 255, 1, 128, kFlagManual};
        return kOk;
    }
    return kNotFound;
}

// Both mains-frequency calls go through the proc-amp methods, so they are logged and follow the
// convention; a kind-4 device answers kNotFound.
int32_t SimVideoDevice::powerLine(long* value)
{
    long flags = 0;
    return procAmpGet(kPowerLineFrequency, value, &flags);
}

int32_t SimVideoDevice::setPowerLine(long value, long flags)
{
    return procAmpSet(kPowerLineFrequency, value, flags);
}

// Extension units.

NodeType SimVideoDevice::nodeType(unsigned node) const
{
    // camera terminal, processing unit, control unit, register unit, output
    return hasUnits() && (node == 2 || node == 3) ? NodeType::DeviceSpecific : NodeType::Other;
}

// The control unit keeps a byte string per selector and moves it whole. The register unit works in
// two steps: selector 2 or 4 latches an address, then selector 3 moves one byte or selector 5 two
// bytes at that address. The latch stays, so an address can be accessed repeatedly without sending
// it again.
int32_t SimVideoDevice::nodeRequest(const NodeRequest& r, void* data, unsigned long length,
                                    unsigned long* returned)
{
    logNode(r, data, length);
    if (!alive())
        return kDeviceGone;
    if (!hasUnits() || !(r.flags & kRequestTopology))
        return kNotFound;
    // A null buffer is accepted just for a request of zero length.
    if (!data && length)
        return kPointer;
    const bool get = (r.flags & kRequestGet) != 0;
    const bool set = (r.flags & kRequestSet) != 0;
    // Exactly one direction must be given; neither or both is an invalid argument.
    if (get == set)
        return kInvalidArg;
    auto* bytes = static_cast<uint8_t*>(data);
    if (returned)
        *returned = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (r.unit == kUnitControl && r.node == 2) {
        auto it = m_control.find(int(r.selector));
        if (it == m_control.end())
            return kNotFound;
        if (set) {
            // Demanding the stored length keeps the size of a setting fixed and the copy inside
            // its vector.
            if (length != it->second.size())
                return kInvalidArg;
            std::memcpy(it->second.data(), bytes, length);
            return kOk;
        }
        // A short buffer gets the first bytes of the setting, and a long one gets the whole
        // setting with the count in returned: asking for 8 bytes of selector 7 delivers 2.
        const unsigned long n = std::min<unsigned long>(length, it->second.size());
        std::memcpy(bytes, it->second.data(), n);
        if (returned)
            *returned = n;
        return kOk;
    }
    if (r.unit == kUnitRegister && r.node == 3) {
        switch (r.selector) {
        case 2:
        case 4:
            // Addresses arrive low byte first: 0b 35 latches 0x350B. The byte and word paths have
            // separate latches, so selecting for one does not disturb the other.
            if (!set || length != 2)
                return kInvalidArg;
            (r.selector == 2 ? m_latched8 : m_latched16) = unsigned(bytes[0] | (bytes[1] << 8));
            return kOk;
        case 3:
        case 5: {
            const bool wide = r.selector == 5;
            const unsigned address = wide ? m_latched16 : m_latched8;
            const unsigned long size = wide ? 2 : 1;
            if (set) {
                if (length != size)
                    return kInvalidArg;
                // Writing creates the register if it did not exist, which makes it readable from
                // then on. Both widths share one register file, and a one-byte write replaces the
                // whole entry: 0x10 written over 0x2000 leaves 0x0010.
                m_regFile[address] = wide ? uint16_t(bytes[0] | (bytes[1] << 8)) : bytes[0];
                return kOk;
            }
            auto reg = m_regFile.find(address);
            // An unknown address, or a short read asked for by the test
            // control, delivers fewer bytes than asked.
            if (reg == m_regFile.end() || m_shortReads.load() > 0) {
                // One pending short read is used up per read, including a read of an unknown
                // address. The result is still kOk with a returned count of 0, so a caller has to
                // check the count and not just the code.
                if (m_shortReads.load() > 0)
                    --m_shortReads;
                return kOk;
            }
            if (length < size)
                return kInvalidArg;
            // A one-byte read of a wider register yields its low byte: 0x0898 reads as 0x98.
            bytes[0] = uint8_t(reg->second & 0xFF);
            if (wide)
                bytes[1] = uint8_t(reg->second >> 8);
            if (returned)
                *returned = size;
            return kOk;
        }
        default:
            return kNotFound;
        }
    }
    return kNotFound;
}

// Looks into the register file directly, without a request and so without a log entry. An absent
// address gives -1, which no 16-bit value can equal.
int SimVideoDevice::registerValue(unsigned address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_regFile.find(address);
    return it == m_regFile.end() ? -1 : int(it->second);
}

// Frames.

bool SimVideoDevice::flipped(bool vertical) const
{
    // The mirror state lives in a different place for each convention: selectors 3 and 4,
    // registers 2 and 3, or bits of the sensor's own registers. The caller must hold m_mutex, as
    // renderSample does.
    switch (m_spec.convention) {
    case Convention::Selector: return selectorValue(vertical ? 4 : 3) != 0;
    case Convention::Register5:
    case Convention::Register6: {
        auto it = m_registers.find(vertical ? 3 : 2);
        return it != m_registers.end() && it->second != 0;
    }
    case Convention::Standard: break;
    }
    if (!m_spec.model)
        return false;
    const FlipBits b = flipBitsOf(m_spec.model);
    const unsigned reg = vertical ? b.vReg : b.hReg;
    const unsigned mask = vertical ? b.vMask : b.hMask;
    auto it = m_regFile.find(reg);
    // One set bit of the mask is enough, which matters for B and D, whose masks have two bits per
    // direction. Register 0 stands for a missing flip and reads as off.
    return reg && it != m_regFile.end() && (it->second & mask) != 0;
}

// renderSample refuses an MJPG frame unless the buffer has the full tjBufSize, however small the
// picture compresses, so that bound counts here as well. The result follows the current format and
// has to be asked for again after setFormat.
long SimVideoDevice::sampleCapacity() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Room for an RGB24 frame or a compressed one of the same size.
    return std::max<long>(m_capture.imageSize, long(tjBufSize(m_capture.width, m_capture.height, TJSAMP_420)));
}

// Returns the bytes written, or 0 when there is no sample: a removed device, a null or too small
// buffer, or a failed compression. The renderer, the RGB buffer and the compressor are used
// outside m_mutex, so calls must not overlap.
long SimVideoDevice::renderSample(uint8_t* out, long capacity)
{
    if (!alive() || !out)
        return 0;
    kovracam::RenderSettings s;
    VideoFormat f;
    Picture picture;
    {
        // Format, picture settings and flips are taken under a single lock, so a request arriving
        // in between cannot give a frame half old and half new settings. The lock is released
        // before the slow drawing.
        std::lock_guard<std::mutex> lock(m_mutex);
        f = m_capture;
        picture = pictureSettings(f, &s);
        s.vflip = flipped(true);
        s.hflip = flipped(false);
    }
    const int fullW = m_spec.sizes.front().first, fullH = m_spec.sizes.front().second;
    if (!m_renderer) {
        // The scene is one and a half times the full size, rounded down to multiples of four: 1280
        // x 960 gives 1920 x 1440. It is built once from the full size, so a change of format does
        // not rebuild it.
        const int sw = fullW * 3 / 2 / 4 * 4, sh = fullH * 3 / 2 / 4 * 4;
        auto scene = kovracam::SimScene::shared(sw, sh, 3, false, m_seed, fullW);
        m_renderer.reset(new kovracam::SimRenderer(scene, fullW, fullH, m_seed));
    }
    const long stride = stride24(f.width);
    const long bytes = stride * f.height;
    s.width = f.width;
    s.height = f.height;
    // Whole-number reduction from the full size: 640 out of 1280 gives 2, while 1280 out of 1920
    // rounds down to 1. The inner maximum guards the division and the outer one keeps the factor
    // at 1 or more.
    s.factor = std::max(1, fullW / std::max(1, f.width));
    // The field drifts slowly across the specimen.
    const long long n = m_frames.load();
    const int rangeX = fullW / 4, rangeY = fullH / 4;
    // The offset swings between 0 and a quarter of the full size: for 1280 x 960 that is 0 to 320
    // across and 0 to 240 down, starting at 160 and 240. The different divisors give cycles of
    // about 565 and 817 frames, so the path does not soon repeat.
    s.stageX = int(rangeX / 2 + (rangeX / 2) * std::sin(double(n) / 90.0));
    s.stageY = int(rangeY / 2 + (rangeY / 2) * std::cos(double(n) / 130.0));
    // Keeps the low 32 bits of the product. The multiplier is odd, so frame numbers below 2^32 get
    // different noise offsets.
    s.noiseOffset = uint32_t(n * 2654435761u);
    // RGB24 is drawn straight into the caller's buffer, so its room must be checked before
    // drawing.
    if (f.subtype == Subtype::RGB24 && capacity < bytes)
        return 0;
    // The buffer grows when needed but does not shrink, so returning to a smaller format costs no
    // new allocation.
    if (f.subtype != Subtype::RGB24 && long(m_rgb.size()) < bytes)
        m_rgb.assign(size_t(bytes), 0);
    // MJPG: the frame is compressed from a frame of its own.
    uint8_t* frame = f.subtype == Subtype::RGB24 ? out : m_rgb.data();
    m_renderer->render(s, frame, size_t(stride));
    // The sensor's automatic loops see the picture before the output stage.
    if (!m_automaticsHeld) {
        const int* w = picture.window;
        // The mean is taken over the window from the settings copy. The frame is already drawn, so
        // whatever this step changes can show from the next sample on. An MJPG sample refused
        // later for lack of room has still made its step.
        const double mean = kovracam::SimRenderer::meanGrey(frame, size_t(stride), s, w[0], w[1], w[2], w[3]);
        std::lock_guard<std::mutex> lock(m_mutex);
        autoStep(mean);
    }
    // Inverts the picture bytes of each row and leaves the padding at its end alone. It has to
    // follow the brightness measurement, or the automatics would work against an inverted mean.
    if (picture.negative) {
        for (int y = 0; y < f.height; ++y) {
            uint8_t* row = frame + stride * y;
            for (long i = 0; i < 3L * f.width; ++i)
                row[i] = uint8_t(255 - row[i]);
        }
    }
    if (f.subtype == Subtype::RGB24)
        return bytes;
    // Created on first use and kept for later frames; if creation fails, this sample is given up
    // and the next MJPG one tries again.
    if (!m_jpeg)
        m_jpeg = tjInitCompress();
    if (!m_jpeg)
        return 0;
    // Starts as the largest possible size and becomes the real one after compression.
    // TJFLAG_NOREALLOC makes the library write into the caller's buffer without growing it, so the
    // buffer must hold that largest size beforehand.
    unsigned long size = tjBufSize(f.width, f.height, TJSAMP_420);
    if (long(size) > capacity)
        return 0;
    unsigned char* dst = out;
    // The pixel order and TJFLAG_BOTTOMUP describe the rendered frame, whose rows run from the
    // bottom up like those of a Windows bitmap; without the flag the JPEG would be upside down.
    if (tjCompress2(static_cast<tjhandle>(m_jpeg), m_rgb.data(), f.width, int(stride), f.height, TJPF_BGR, &dst,
                    &size, TJSAMP_420, 85, TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC)
        != 0)
        return 0;
    return long(size);
}

} // namespace kvvin
