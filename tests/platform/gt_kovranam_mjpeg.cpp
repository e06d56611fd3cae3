// The MJPEG decoder of the network camera library against JPEG pictures
// made by libjpeg-turbo.
#include "kovranam_api.h"
#include "kovrasim_api.h"
#include "tests/support/standinlibrary.h"

#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <cstdlib>
#include <vector>

namespace {

// Encodes a synthetic gradient in memory, has the library under test decode it, and compares the
// result with the same colour formula, so no picture files are needed. The fixture looks up the
// decoder's entry points; each test then opens a decoder, decodes into a buffer with sentinel
// bytes behind the frame, and closes it. Buffer sizes and row offsets both rest on rows rounded up
// to four bytes: 61 pixels give (1464 + 31) / 32 * 4 = 184 bytes, one more than the pixel data.
int rowBytes(int w)
{
    return (24 * w + 31) / 32 * 4;
}

// Smooth colours, so that JPEG keeps them closely.
void colour(int x, int y, uint8_t* rgb)
{
    // Red fits a byte up to x = 71 (253) and wraps to 0 at x = 72. The picture compared pixel by
    // pixel is 61 wide and peaks at 220, so it has no sharp edge.
    rgb[0] = uint8_t(40 + x * 3);
    rgb[1] = uint8_t(30 + y * 4);
    rgb[2] = uint8_t(200 - (x + y));
}

// Returns an empty vector when compression fails.
std::vector<uint8_t> makeJpeg(int w, int h)
{
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            colour(x, y, &rgb[(size_t(y) * w + x) * 3]);
    tjhandle tj = tjInitCompress();
    // A null buffer lets TurboJPEG allocate the output, which is why it goes back through tjFree
    // once copied.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Pitch 0 means rows without padding, as rgb is filled. Full-resolution chroma and quality 95
    // keep the loss within the tolerance tested below.
    const int r = tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0);
    std::vector<uint8_t> out;
    if (r == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

class KovranamMjpeg : public ::testing::Test
{
protected:
    // Must stay the first member: the initialisers below use it, and members are initialised in
    // declaration order.
    kvtest::StandInLibrary lib { kvtest::kNetworkLibrary };
    PMJPGDecoderOpen openDecoder = lib.entry<PMJPGDecoderOpen>("MJPGDecoderOpen");
    PMJPGDecoderDecode decode = lib.entry<PMJPGDecoderDecode>("MJPGDecoderDecode");
    PMJPGDecoderClose closeDecoder = lib.entry<PMJPGDecoderClose>("MJPGDecoderClose");

    void SetUp() override
    {
        ASSERT_TRUE(lib.loaded());
        ASSERT_TRUE(openDecoder && decode && closeDecoder);
    }
};

constexpr size_t kGuard = 64;
constexpr uint8_t kSentinel = 0xAB;

// Expects buf to be filled with kSentinel beforehand. Bytes before frame are not examined, so a
// refused decode may still alter the frame itself.
bool guardIntact(const std::vector<uint8_t>& buf, size_t frame)
{
    for (size_t i = frame; i < buf.size(); ++i)
        if (buf[i] != kSentinel)
            return false;
    return true;
}

TEST_F(KovranamMjpeg, DecodesToPaddedBgrRowsBottomUpOrTopDown)
{
    const int w = 61, h = 47; // 61 x 3 bytes: rows carry padding
    const std::vector<uint8_t> jpeg = makeJpeg(w, h);
    ASSERT_FALSE(jpeg.empty());
    for (bool topDown : { false, true }) {
        HMjpgDecoder d = openDecoder(KOVRANAM_FOURCC_MJPG, w, topDown ? -h : h);
        ASSERT_NE(d, nullptr);
        const size_t frame = size_t(rowBytes(w)) * h;
        std::vector<uint8_t> out(frame + kGuard, kSentinel);
        // Success returns the byte count with padding, here 184 * 47 = 8648.
        ASSERT_EQ(decode(d, jpeg.data(), int(jpeg.size()), out.data()), int(frame));
        EXPECT_TRUE(guardIntact(out, frame));
        int worst = 0;
        for (int y = 0; y < h; ++y) {
            // Bottom-up, picture row 0 lies in memory row 46.
            const int memRow = topDown ? y : h - 1 - y;
            for (int x = 0; x < w; ++x) {
                uint8_t rgb[3];
                colour(x, y, rgb);
                const uint8_t* p = &out[size_t(memRow) * size_t(rowBytes(w)) + size_t(x) * 3];
                // The output is B, G, R, hence the crossed indices.
                worst = std::max({ worst, std::abs(p[0] - rgb[2]), std::abs(p[1] - rgb[1]), std::abs(p[2] - rgb[0]) });
            }
        }
        EXPECT_LE(worst, 8) << (topDown ? "top-down" : "bottom-up");
        closeDecoder(d);
    }
}

TEST_F(KovranamMjpeg, RefusesDamagedOrForeignSamplesWithoutWritingPastTheFrame)
{
    const int w = 64, h = 48;
    const std::vector<uint8_t> good = makeJpeg(w, h);
    ASSERT_FALSE(good.empty());
    HMjpgDecoder d = openDecoder(KOVRANAM_FOURCC_MJPG, w, h);
    ASSERT_NE(d, nullptr);
    const size_t frame = size_t(rowBytes(w)) * h;

    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> garbage(good.size());
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> badHeader = good;
    // Starting at 2 keeps the JPEG start marker, so the damage begins just behind it.
    for (size_t i = 2; i < 40 && i < badHeader.size(); ++i)
        badHeader[i] = 0xFF;
    const std::vector<uint8_t> larger = makeJpeg(w + 16, h + 8); // would overrun the frame
    // This one would fit the frame, yet must be refused too: the size has to match exactly.
    const std::vector<uint8_t> smaller = makeJpeg(w - 8, h);

    const std::vector<const std::vector<uint8_t>*> samples { &truncated, &garbage, &badHeader, &larger, &smaller };
    for (const std::vector<uint8_t>* sample : samples) {
        std::vector<uint8_t> out(frame + kGuard, kSentinel);
        EXPECT_LT(decode(d, sample->data(), int(sample->size()), out.data()), 0) << sample->size();
        EXPECT_TRUE(guardIntact(out, frame));
    }
    std::vector<uint8_t> out(frame + kGuard, kSentinel);
    EXPECT_LT(decode(d, good.data(), 0, out.data()), 0);
    EXPECT_LT(decode(d, good.data(), -5, out.data()), 0);
    EXPECT_LT(decode(d, nullptr, 100, out.data()), 0);
    EXPECT_LT(decode(d, good.data(), int(good.size()), nullptr), 0);
    // The decoder is still good after all that.
    EXPECT_EQ(decode(d, good.data(), int(good.size()), out.data()), int(frame));
    closeDecoder(d);
    EXPECT_LT(decode(d, good.data(), int(good.size()), out.data()), 0) << "closed decoder";
    EXPECT_LT(decode(nullptr, good.data(), int(good.size()), out.data()), 0);
    // Passes as long as closing null does not crash.
    closeDecoder(nullptr);

    EXPECT_EQ(openDecoder(0x32424752u /* "RGB2" */, w, h), nullptr);
    EXPECT_EQ(openDecoder(KOVRANAM_FOURCC_MJPG, 0, h), nullptr);
    EXPECT_EQ(openDecoder(KOVRANAM_FOURCC_MJPG, w, 0), nullptr);
    // Only the height may be negative, where it selects top-down rows.
    EXPECT_EQ(openDecoder(KOVRANAM_FOURCC_MJPG, -w, h), nullptr);
}

} // namespace
