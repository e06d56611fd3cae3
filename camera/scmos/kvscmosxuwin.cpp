/*
 * Translates numbered camera settings into property requests on two device-specific nodes of a
 * source filter. attach() has to find the nodes first, since requests fail without them, and
 * setGeometry() has to supply the sizes before a window can be scaled. set() and get() call the
 * model hook first, then handle the shared types through the control node and return the hook's
 * result for the rest. Window edges collect in m_window in frame pixels and leave as one block in
 * full-sensor pixels. Single registers go through the other node, in an address request followed
 * by a value request.
 */
#include "camera/scmos/kvscmosxuwin.h"

namespace {
constexpr int kSelAutoExposure = 6;
constexpr int kSelAeTarget = 7;
constexpr int kSelAeWindow = 8;
constexpr int kSelAutoWb = 9;
constexpr int kSelWbGains = 10;
// The white-balance gains that leave a channel as it is.
constexpr int kUnityRedBlue = 128;
constexpr int kUnityGreen = 64;

// Each register width has its own pair of selectors, one for the address and one for the value;
// the two must come from the same pair.
constexpr int kSelAddress8 = 2;
constexpr int kSelValue8 = 3;
constexpr int kSelAddress16 = 4;
constexpr int kSelValue16 = 5;

// Takes the i-th 16-bit word, low byte first: bytes 0x34, 0x12 give 0x1234. Missing bytes count as
// 0, so a short or empty array is allowed. The quint8 casts keep bytes above 127 from turning
// negative.
int word(const QByteArray& b, int i)
{
    const int lo = 2 * i < b.size() ? quint8(b.at(2 * i)) : 0;
    const int hi = 2 * i + 1 < b.size() ? quint8(b.at(2 * i + 1)) : 0;
    return lo | hi << 8;
}

void putWord(QByteArray& b, int i, int v)
{
    // The array grows as needed, so word 3 makes it 8 bytes long. resize() does not set the new
    // bytes, so words of an empty array must be written without gaps. Only the low 16 bits of the
    // value are kept.
    if (b.size() < 2 * i + 2)
        b.resize(2 * i + 2);
    b[2 * i] = char(v & 0xFF);
    b[2 * i + 1] = char((v >> 8) & 0xFF);
}
} // namespace

KVSCMOSXUWIN::KVSCMOSXUWIN() = default;
KVSCMOSXUWIN::~KVSCMOSXUWIN() = default;

void KVSCMOSXUWIN::attach(kvvin::SourceFilter* source)
{
    if (!source)
        return;
    std::shared_ptr<kvvin::Topology> topology = source->topology();
    if (!topology)
        return;
    unsigned count = 0;
    if (topology->nodeCount(&count) < 0)
        return;
    // Roles go by order: the first device-specific node becomes the control node, the second the
    // register node. The search ends once both are known, and nodes whose type cannot be read are
    // skipped.
    for (unsigned node = 0; node < count && (m_controlNode < 0 || m_registerNode < 0); ++node) {
        kvvin::NodeType type = kvvin::NodeType::Other;
        if (topology->nodeType(node, &type) < 0 || type != kvvin::NodeType::DeviceSpecific)
            continue;
        if (m_controlNode < 0) {
            m_controlNode = int(node);
            // The property interface is fetched only along with a control node. With just one
            // matching node, control requests can work while register requests fail on the node
            // number -1.
            m_control = source->propertyControl();
        } else {
            m_registerNode = int(node);
        }
    }
}

void KVSCMOSXUWIN::setGeometry(int frameWidth, int frameHeight, int fullWidth, int fullHeight)
{
    m_frameWidth = frameWidth;
    m_frameHeight = frameHeight;
    m_fullWidth = fullWidth;
    m_fullHeight = fullHeight;
}

int KVSCMOSXUWIN::request(quint32 unit, int node, int selector, quint32 flags, void* data, unsigned long length,
                          unsigned long* returned)
{
    if (!m_control || node < 0)
        return kvvin::kFail;
    kvvin::NodeRequest r;
    r.unit = unit;
    r.selector = quint32(selector);
    // The topology flag is added here for every request, so callers pass only get or set.
    r.flags = flags | kvvin::kRequestTopology;
    r.node = quint32(node);
    unsigned long got = 0;
    // The interface is always given a place for the byte count, even when the caller does not want
    // it.
    const int result = m_control->request(r, data, length, returned ? returned : &got);
    return result;
}

int KVSCMOSXUWIN::controlSet(int selector, const QByteArray& data)
{
    // The request takes a writable pointer, so it works on a copy and the caller's array stays
    // constant.
    QByteArray copy = data;
    return request(kvvin::kUnitControl, m_controlNode, selector, kvvin::kRequestSet, copy.data(),
                   (unsigned long)copy.size(), nullptr);
}

int KVSCMOSXUWIN::controlGet(int selector, int length, QByteArray* data)
{
    // The buffer starts zeroed and keeps its full length, so the caller gets that many bytes even
    // if the request fails; the result code tells the two apart.
    QByteArray buffer(length, 0);
    unsigned long returned = 0;
    const int result = request(kvvin::kUnitControl, m_controlNode, selector, kvvin::kRequestGet, buffer.data(),
                               (unsigned long)length, &returned);
    if (data)
        *data = buffer;
    return result;
}

int KVSCMOSXUWIN::readReg8(quint16 address, quint8* out)
{
    // The address goes out low byte first and must be set before the value is requested: 0x3012 is
    // sent as 0x12, 0x30.
    quint8 a[2] = {quint8(address & 0xFF), quint8(address >> 8)};
    int r = request(kvvin::kUnitRegister, m_registerNode, kSelAddress8, kvvin::kRequestSet, a, 2, nullptr);
    if (r < 0)
        return r;
    quint8 v = 0;
    unsigned long returned = 0;
    r = request(kvvin::kUnitRegister, m_registerNode, kSelValue8, kvvin::kRequestGet, &v, 1, &returned);
    if (r < 0)
        return r;
    // A request that succeeds with the wrong number of bytes still counts as an error, and the
    // output stays untouched.
    if (returned != 1)
        return kvvin::kInvalidArg;
    if (out)
        *out = v;
    return 0;
}

int KVSCMOSXUWIN::readReg16(quint16 address, quint16* out)
{
    quint8 a[2] = {quint8(address & 0xFF), quint8(address >> 8)};
    int r = request(kvvin::kUnitRegister, m_registerNode, kSelAddress16, kvvin::kRequestSet, a, 2, nullptr);
    if (r < 0)
        return r;
    quint8 v[2] = {0, 0};
    unsigned long returned = 0;
    r = request(kvvin::kUnitRegister, m_registerNode, kSelValue16, kvvin::kRequestGet, v, 2, &returned);
    if (r < 0)
        return r;
    if (returned != 2)
        return kvvin::kInvalidArg;
    // The device delivers the low byte first, so 0x34, 0x12 becomes 0x1234.
    if (out)
        *out = quint16(v[0] | v[1] << 8);
    return 0;
}

int KVSCMOSXUWIN::writeReg8(quint16 address, quint8 value)
{
    quint8 a[2] = {quint8(address & 0xFF), quint8(address >> 8)};
    // If the address cannot be set the value is not sent, as it could land in whichever register
    // was addressed before.
    const int r = request(kvvin::kUnitRegister, m_registerNode, kSelAddress8, kvvin::kRequestSet, a, 2, nullptr);
    if (r < 0)
        return r;
    return request(kvvin::kUnitRegister, m_registerNode, kSelValue8, kvvin::kRequestSet, &value, 1, nullptr);
}

int KVSCMOSXUWIN::writeReg16(quint16 address, quint16 value)
{
    quint8 a[2] = {quint8(address & 0xFF), quint8(address >> 8)};
    const int r = request(kvvin::kUnitRegister, m_registerNode, kSelAddress16, kvvin::kRequestSet, a, 2, nullptr);
    if (r < 0)
        return r;
    quint8 v[2] = {quint8(value & 0xFF), quint8(value >> 8)};
    return request(kvvin::kUnitRegister, m_registerNode, kSelValue16, kvvin::kRequestSet, v, 2, nullptr);
}

// The base class knows no sensor, so its three hooks refuse every type; model classes override
// them.
int KVSCMOSXUWIN::modelRange(int, int*, int*, int*) { return kvvin::kInvalidArg; }
int KVSCMOSXUWIN::modelSet(int, int) { return kvvin::kInvalidArg; }
int KVSCMOSXUWIN::modelGet(int, int*) { return kvvin::kInvalidArg; }

int KVSCMOSXUWIN::range(int type, int* minimum, int* maximum, int* def)
{
    // The hook runs before the shared types are filled in, so for those the constants below
    // replace whatever it stored.
    const int result = modelRange(type, minimum, maximum, def);
    auto fill = [&](int lo, int hi, int d) {
        if (minimum)
            *minimum = lo;
        if (maximum)
            *maximum = hi;
        if (def)
            *def = d;
    };
    switch (type) {
    case TypeAeTarget: fill(16, 208, 48); break;
    case TypeRedGain:
    case TypeBlueGain: fill(0, 255, kUnityRedBlue); break;
    case TypeGreenGain: fill(0, 255, kUnityGreen); break;
    default: break;
    }
    return result;
}

void KVSCMOSXUWIN::storeWindowEdge(int type, int value)
{
    const bool horizontal = type == TypeAeLeft || type == TypeAeRight;
    // The limit itself is allowed, so a right edge may equal the frame width. A refused value
    // leaves the earlier edge in place.
    const int limit = horizontal ? m_frameWidth : m_frameHeight;
    if (value < 0 || value > limit)
        return; // outside the frame: ignored
    m_window[type - TypeAeLeft] = quint16(value);
}

int KVSCMOSXUWIN::scaledRound(int value, int numerator, int denominator)
{
    // Rounded to the nearest: frame pixels to full-sensor pixels and back
    // give the value again, also at a scale that is not whole (1280 of 1920).
    if (denominator <= 0)
        return 0;
    // 64 bits keep the product from overflowing. For 101 at 1920 over 1280: 387840 + 1280 =
    // 389120, divided by 2560 gives 152, and 152 scaled back gives 101. Negative values are
    // mirrored, so halves round away from zero.
    const qint64 twice = qint64(value) * numerator * 2;
    return int(twice >= 0 ? (twice + denominator) / (2 * qint64(denominator))
                          : -((-twice + denominator) / (2 * qint64(denominator))));
}

int KVSCMOSXUWIN::sendWindow()
{
    // Until setGeometry() has given all four sizes there is no scale, and nothing is sent.
    if (m_frameWidth <= 0 || m_frameHeight <= 0 || m_fullWidth <= 0 || m_fullHeight <= 0)
        return kvvin::kFail;
    const int left = m_window[0], top = m_window[1], right = m_window[2], bottom = m_window[3];
    QByteArray b;
    putWord(b, 0, scaledRound(left, m_fullWidth, m_frameWidth));
    putWord(b, 1, scaledRound(top, m_fullHeight, m_frameHeight));
    // The device takes width and height, not the far edges. With a 1280 frame on a 1920 sensor,
    // left 320 and right 960 are sent as 480 and 960.
    putWord(b, 2, scaledRound(right - left, m_fullWidth, m_frameWidth));
    putWord(b, 3, scaledRound(bottom - top, m_fullHeight, m_frameHeight));
    return controlSet(kSelAeWindow, b);
}

int KVSCMOSXUWIN::set(int type, int value)
{
    // The hook is called for every type, but its result counts only for types without a case
    // below.
    const int hook = modelSet(type, value);
    switch (type) {
    case TypeAutoExposure:
        return controlSet(kSelAutoExposure, QByteArray(1, char(value ? 1 : 0)));
    case TypeAeTarget: {
        QByteArray b;
        putWord(b, 0, value);
        return controlSet(kSelAeTarget, b);
    }
    case TypeAeLeft:
    case TypeAeTop:
    case TypeAeRight:
        storeWindowEdge(type, value);
        // Storing reports success even when the edge was ignored as outside the frame.
        return 0;
    case TypeAeBottom:
        storeWindowEdge(type, value);
        // The window goes to the device whole, when its bottom edge is set.
        return sendWindow();
    case TypeAutoWhiteBalance: {
        // Unity is not a mode for the device: it is turned into a write of all three gains, while
        // off and on go out as one byte.
        if (value != WbUnityGains)
            return controlSet(kSelAutoWb, QByteArray(1, char(value)));
        QByteArray b;
        putWord(b, 0, kUnityRedBlue);
        putWord(b, 1, kUnityGreen);
        putWord(b, 2, kUnityRedBlue);
        return controlSet(kSelWbGains, b);
    }
    case TypeRedGain:
    case TypeGreenGain:
    case TypeBlueGain: {
        QByteArray b;
        // The three gains share one block, so the other two are read first and sent back
        // unchanged; a failed read ends here rather than overwrite them with zeros. The type gives
        // the word, blue being 20 - 18 = 2.
        const int r = controlGet(kSelWbGains, 6, &b);
        if (r < 0)
            return r;
        putWord(b, type - TypeRedGain, value);
        return controlSet(kSelWbGains, b);
    }
    default:
        return hook;
    }
}

int KVSCMOSXUWIN::get(int type, int* out)
{
    if (!out)
        return kvvin::kPointer;
    const int hook = modelGet(type, out);
    switch (type) {
    case TypeAeLeft:
    case TypeAeTop:
    case TypeAeRight:
    case TypeAeBottom: {
        if (m_fullWidth <= 0 || m_fullHeight <= 0)
            return kvvin::kFail;
        QByteArray b;
        // Every edge query reads the whole window from the device; the edges stored in m_window
        // are not used.
        const int r = controlGet(kSelAeWindow, 8, &b);
        const qint16 left = qint16(scaledRound(word(b, 0), m_frameWidth, m_fullWidth));
        const qint16 top = qint16(scaledRound(word(b, 1), m_frameHeight, m_fullHeight));
        // The far edge is rebuilt from position and size, the reverse of sendWindow(): 480 and 960
        // scale back to 320 and 640, giving right 960.
        const qint16 right = qint16(left + scaledRound(word(b, 2), m_frameWidth, m_fullWidth));
        const qint16 bottom = qint16(top + scaledRound(word(b, 3), m_frameHeight, m_fullHeight));
        const qint16 edges[4] = {left, top, right, bottom};
        *out = edges[type - TypeAeLeft];
        return r;
    }
    case TypeRedGain:
    case TypeGreenGain:
    case TypeBlueGain: {
        QByteArray b;
        // A failed read still fills the output, so callers go by the returned result.
        const int r = controlGet(kSelWbGains, 6, &b);
        *out = word(b, type - TypeRedGain);
        return r;
    }
    default:
        return hook;
    }
}
