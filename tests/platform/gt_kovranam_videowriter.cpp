// The video writer of the network camera library: MP4 read back by ffprobe,
// SER checked byte for byte, and files that survive a full disk.
#include "kovranam_api.h"
#include "kovrasim_api.h"
#include "tests/support/standinlibrary.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/videoprobe.h"
#include "tests/support/kvtestwait.h"
#include "tests/support/simconfig.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Probe = kvtest::VideoProbe;

int rowBytes(int w)
{
    return (24 * w + 31) / 32 * 4;
}

// Picture pixel (x, y from the top) of frame i, as B, G, R.
void expected(int x, int y, int i, uint8_t* bgr)
{
    bgr[0] = uint8_t(x * 3 + i * 10);
    bgr[1] = uint8_t(y * 5 + i * 7);
    bgr[2] = uint8_t((x + y) * 2 + i);
}

// The frame as cameras deliver it: bottom-up rows, padded; padding bytes
// carry junk that must not reach the file.
std::vector<uint8_t> makeFrame(int w, int h, int i)
{
    std::vector<uint8_t> f(size_t(rowBytes(w)) * size_t(h), 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            expected(x, y, i, &f[size_t(h - 1 - y) * size_t(rowBytes(w)) + size_t(x) * 3]);
    return f;
}

uint32_t le32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

int64_t le64(const QByteArray& b, qint64 at)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | uint8_t(b[int(at) + i]);
    return int64_t(v);
}

Probe probe(const QString& file)
{
    return kvtest::probeVideo(file, kvtest::kFrameWaitMs);
}

std::string warnings(const QString& file)
{
    return kvtest::decodeWarnings(file, kvtest::kFrameWaitMs).toStdString();
}

class KovranamVideo : public ::testing::Test
{
protected:
    kvtest::StandInLibrary lib { kvtest::kNetworkLibrary };
    PKovranam_OpenVideo openVideo = lib.entry<PKovranam_OpenVideo>("Kovranam_OpenVideo");
    PKovranam_WriteVideo writeVideo = lib.entry<PKovranam_WriteVideo>("Kovranam_WriteVideo");
    PKovranam_CloseVideo closeVideo = lib.entry<PKovranam_CloseVideo>("Kovranam_CloseVideo");
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(lib.loaded());
        ASSERT_TRUE(openVideo && writeVideo && closeVideo);
        unsetenv("KOVRA_SIM_CONFIG");
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    HKovranamVideo open(int w, int h, const std::string& p, int fps = 25)
    {
        return openVideo(w, h, fps, 10000000, 100, p.c_str(), 0);
    }
};


TEST_F(KovranamVideo, Mp4ReadsBackWithTheFramesAndSizeWritten)
{
    struct Case
    {
        int w, h, frames;
        const char* codec;
    };
    // Odd sides lose their last column or row to 4:2:0 chroma.
    for (Case c : { Case { 320, 240, 30, "h264" }, Case { 161, 121, 12, "h264" }, Case { 320, 240, 20, "mpeg4" } }) {
        kvtest::writeSimConfig(dir, QStringLiteral("[kovranam]\nmp4codec = %1\n").arg(QString::fromUtf8(c.codec)));
        const std::string file = path("clip.mp4");
        HKovranamVideo v = open(c.w, c.h, file, 0); // the measured rate is 0 at first
        ASSERT_NE(v, nullptr) << c.w;
        for (int i = 0; i < c.frames; ++i) {
            // Stream time stamps: the recording starts 5 s into the stream.
            const std::vector<uint8_t> f = makeFrame(c.w, c.h, i);
            ASSERT_EQ(writeVideo(v, f.data(), 5000 + 40ull * unsigned(i)), 0);
        }
        EXPECT_EQ(closeVideo(v), 0);
        const Probe p = probe(QString::fromStdString(file));
        EXPECT_EQ(p.frames, c.frames);
        EXPECT_EQ(p.width, c.w & ~1);
        EXPECT_EQ(p.height, c.h & ~1);
        EXPECT_NEAR(p.duration, c.frames * 0.040, 0.045) << "timing from the millisecond stamps";
        EXPECT_EQ(p.codec, c.codec);
        QFile::remove(QString::fromStdString(file));
    }
}

// Capture times as cameras give them: a little jitter, frames the receiver
// skipped, two that reached it at once. The file runs at the camera's rate,
// lasts as long as the frames' times span (plus the last frame's time), holds
// every frame that the close does not report dropped, and decodes without a
// word from FFmpeg.
TEST_F(KovranamVideo, Mp4RunsAtTheCameraRateForTheTimeRecorded)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned long long> stamps;
    };
    std::vector<unsigned long long> steady, uneven;
    for (int i = 0; i < 90; ++i)
        steady.push_back(5000 + (1000ull * unsigned(i)) / 30 + unsigned((i * 7) % 5)); // 0 to 4 ms late
    for (int i = 0; i < 90; ++i) {
        if (i % 7 == 3)
            continue; // skipped by a busy receiver
        const unsigned long long t = 200 + (1000ull * unsigned(i)) / 30;
        uneven.push_back(t);
        if (i % 20 == 10)
            uneven.push_back(t + 1); // two frames at once
    }
    // A camera held up by a busy machine: frames 40 to 600 ms apart, far
    // fewer than the file's rate.
    std::vector<unsigned long long> heldUp { 1000 };
    for (int i = 1; i < 36; ++i)
        heldUp.push_back(heldUp.back() + 40 + (unsigned(i) * 373) % 561);
    for (const Case& c : { Case { "steady", steady }, Case { "uneven", uneven }, Case { "held up", heldUp } }) {
        const std::string file = path("timed.mp4");
        HKovranamVideo v = open(64, 48, file, 30);
        ASSERT_NE(v, nullptr);
        for (size_t i = 0; i < c.stamps.size(); ++i) {
            const std::vector<uint8_t> f = makeFrame(64, 48, int(i));
            ASSERT_EQ(writeVideo(v, f.data(), c.stamps[i]), 0) << c.name << " " << i;
        }
        const int dropped = closeVideo(v);
        ASSERT_GE(dropped, 0) << c.name;
        const QString name = QString::fromStdString(file);
        const Probe p = probe(name);
        EXPECT_EQ(p.frameRate, "30/1") << c.name;
        EXPECT_EQ(p.frames, int(c.stamps.size()) - dropped) << c.name;
        EXPECT_LE(dropped, 4) << c.name;
        const double span = double(c.stamps.back() - c.stamps.front()) / 1000.0 + 1.0 / 30;
        EXPECT_NEAR(p.duration, span, 1.0 / 30) << c.name;
        EXPECT_EQ(warnings(name), "") << c.name;
        QFile::remove(name);
    }
}

TEST_F(KovranamVideo, Mp4KeepsColoursAndTheRightWayUp)
{
    // Picture: top half red, bottom half blue, given bottom-up as B, G, R.
    const int w = 64, h = 48;
    std::vector<uint8_t> f(size_t(rowBytes(w)) * h);
    for (int memRow = 0; memRow < h; ++memRow) {
        const bool top = memRow >= h / 2;
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &f[size_t(memRow) * size_t(rowBytes(w)) + size_t(x) * 3];
            p[0] = top ? 0 : 255;
            p[1] = 0;
            p[2] = top ? 255 : 0;
        }
    }
    const std::string file = path("colours.mp4");
    HKovranamVideo v = open(w, h, file);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(writeVideo(v, f.data(), 40ull * unsigned(i)), 0);
    ASSERT_EQ(closeVideo(v), 0);

    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", { "-v", "error", "-i", QString::fromStdString(file), "-frames:v", "1", "-f", "rawvideo",
                             "-pix_fmt", "rgb24", "-" });
    ASSERT_TRUE(ffmpeg.waitForFinished(kvtest::kWaitMs));
    const QByteArray rgb = ffmpeg.readAllStandardOutput();
    ASSERT_EQ(rgb.size(), w * h * 3);
    auto at = [&](int x, int y, int c) { return int(uint8_t(rgb[(y * w + x) * 3 + c])); };
    // Top-down R, G, B once decoded; away from the edge between the halves.
    EXPECT_GT(at(8, 4, 0), 200);
    EXPECT_LT(at(8, 4, 2), 60);
    EXPECT_GT(at(8, h - 5, 2), 200);
    EXPECT_LT(at(8, h - 5, 0), 60);
}

TEST_F(KovranamVideo, SerHasTheVersion3LayoutAndTheFramesTopDown)
{
    const int w = 161, h = 120, n = 5; // 161 x 3 bytes: rows padded in memory
    const std::string file = path("clip.SER");
    const int64_t before = int64_t(std::time(nullptr)) * 10000000 + 621355968000000000LL;
    HKovranamVideo v = open(w, h, file);
    ASSERT_NE(v, nullptr);
    const unsigned long long stamps[n] = { 7000, 7040, 7080, 7080, 7200 };
    for (int i = 0; i < n; ++i) {
        const std::vector<uint8_t> f = makeFrame(w, h, i);
        ASSERT_EQ(writeVideo(v, f.data(), stamps[i]), 0);
    }
    EXPECT_EQ(closeVideo(v), 0);

    QFile in(QString::fromStdString(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray b = in.readAll();
    const qint64 frameBytes = qint64(w) * h * 3;
    ASSERT_EQ(b.size(), 178 + n * frameBytes + n * 8);
    EXPECT_EQ(b.left(14), QByteArray("LUCAM-RECORDER"));
    EXPECT_EQ(le32(b, 14), 0u) << "LuID";
    EXPECT_EQ(le32(b, 18), 101u) << "colour id BGR";
    EXPECT_EQ(le32(b, 22), 1u) << "little-endian";
    EXPECT_EQ(le32(b, 26), uint32_t(w));
    EXPECT_EQ(le32(b, 30), uint32_t(h));
    EXPECT_EQ(le32(b, 34), 8u) << "bits per plane";
    EXPECT_EQ(le32(b, 38), uint32_t(n)) << "frame count";
    const int64_t utc = le64(b, 170);
    EXPECT_GE(utc, before - 10000000);
    EXPECT_LT(utc, before + 600000000LL);

    for (int i = 0; i < n; ++i) {
        const char* frame = b.constData() + 178 + i * frameBytes;
        bool same = true;
        for (int y = 0; y < h && same; ++y) {
            for (int x = 0; x < w && same; ++x) {
                uint8_t e[3];
                expected(x, y, i, e);
                same = std::memcmp(frame + (qint64(y) * w + x) * 3, e, 3) == 0;
                EXPECT_TRUE(same) << "frame " << i << " at " << x << "," << y;
            }
        }
    }
    // Trailer: one UTC stamp per frame, spaced as the millisecond stamps.
    const qint64 trailer = 178 + n * frameBytes;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(le64(b, trailer + i * 8) - le64(b, trailer), int64_t(stamps[i] - stamps[0]) * 10000) << i;
    }
    EXPECT_GE(le64(b, trailer), utc);
}

TEST_F(KovranamVideo, SerCutShortByAFullDiskKeepsTheCompleteFrames)
{
    const int w = 64, h = 48;
    const qint64 frameBytes = qint64(w) * h * 3;
    const std::string file = path("full.ser");
    HKovranamVideo v = open(w, h, file);
    ASSERT_NE(v, nullptr);
    int accepted = 0;
    {
        kvtest::FileSizeLimit limit(rlim_t(178 + 3 * frameBytes + frameBytes / 2));
        // Frames are encoded behind the call: the failure of the fourth shows
        // at a later write, and from then on every write fails.
        bool failed = false;
        for (int i = 0; i < 6; ++i) {
            const std::vector<uint8_t> f = makeFrame(w, h, i);
            if (writeVideo(v, f.data(), 100ull * unsigned(i)) < 0) {
                failed = true;
                break;
            }
            ++accepted;
        }
        const std::vector<uint8_t> f = makeFrame(w, h, 9);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::kWaitMs);
        while (!failed && std::chrono::steady_clock::now() < deadline) {
            failed = writeVideo(v, f.data(), 1000) < 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(failed) << "the failure reaches the caller";
        EXPECT_EQ(writeVideo(v, f.data(), 1001), KOVRANAM_VIDEO_E_NOSPACE) << "a failed writer stays failed";
        EXPECT_EQ(closeVideo(v), KOVRANAM_VIDEO_E_NOSPACE) << "the file is reported incomplete, and why";
    }
    EXPECT_GE(accepted, 3);
    QFile in(QString::fromStdString(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray b = in.readAll();
    EXPECT_EQ(le32(b, 38), 3u);
    ASSERT_EQ(b.size(), 178 + 3 * frameBytes + 3 * 8) << "complete frames and their trailer only";
    uint8_t e[3];
    expected(w - 1, h - 1, 2, e);
    EXPECT_EQ(std::memcmp(b.constData() + 178 + 2 * frameBytes + frameBytes - 3, e, 3), 0);
}

// A disk that is full before the first frame is complete leaves no file:
// a header without frames is no video.
TEST_F(KovranamVideo, SerStoppedBeforeItsFirstFrameLeavesNoFile)
{
    const int w = 64, h = 48;
    const std::string file = path("empty.ser");
    HKovranamVideo v = open(w, h, file);
    ASSERT_NE(v, nullptr);
    {
        kvtest::FileSizeLimit limit(rlim_t(178 + 100));
        const std::vector<uint8_t> f = makeFrame(w, h, 0);
        int result = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::kWaitMs);
        while (result >= 0 && std::chrono::steady_clock::now() < deadline) {
            result = writeVideo(v, f.data(), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(result, KOVRANAM_VIDEO_E_NOSPACE);
        EXPECT_EQ(closeVideo(v), KOVRANAM_VIDEO_E_NOSPACE);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
}

// A full disk stops the file where it is: it is cut back to the fragments
// written completely, which play without a warning, or removed when not one
// fragment was complete. The writer names the full disk as the reason.
TEST_F(KovranamVideo, Mp4CutShortByAFullDiskPlaysOrIsGone)
{
    struct Case
    {
        rlim_t limit;
        bool kept;
    };
    // Noise compresses badly: a fragment (a second, five frames) takes
    // about 600 KB, so the first limit stops the file inside its first.
    for (Case c : { Case { 200 * 1024, false }, Case { 2000 * 1024, true } }) {
        const int w = 320, h = 240;
        const std::string file = path("full.mp4");
        HKovranamVideo v = open(w, h, file);
        ASSERT_NE(v, nullptr);
        int accepted = 0;
        {
            kvtest::FileSizeLimit limit(c.limit);
            std::vector<uint8_t> f(size_t(rowBytes(w)) * h);
            uint32_t seed = 12345;
            // Frames are encoded behind the call: writes go on until the
            // failure of an earlier frame reaches them.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            int result = 0;
            for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
                for (uint8_t& byte : f)
                    byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
                result = writeVideo(v, f.data(), 200ull * unsigned(i));
                if (result < 0)
                    break;
                if (result == 0)
                    ++accepted;
            }
            EXPECT_EQ(result, KOVRANAM_VIDEO_E_NOSPACE) << "the limit was never reached, or another reason";
            EXPECT_EQ(closeVideo(v), KOVRANAM_VIDEO_E_NOSPACE) << "the file is reported incomplete";
        }
        const QString name = QString::fromStdString(file);
        EXPECT_EQ(QFile::exists(name), c.kept) << c.limit;
        if (!c.kept)
            continue;
        const Probe p = probe(name);
        EXPECT_GT(p.frames, 0) << "the fragments written before the failure play";
        EXPECT_LE(p.frames, accepted);
        EXPECT_EQ(p.frames % 5, 0) << "whole fragments only";
        EXPECT_EQ(p.width, w);
        EXPECT_EQ(warnings(name), "") << "no broken fragment at the end";
        QFile::remove(name);
    }
}

TEST_F(KovranamVideo, RefusesWhatItCannotWrite)
{
    struct Case
    {
        int w, h;
        std::string file;
    };
    const std::string ok = path("x.mp4");
    for (const Case& c : { Case { 320, 240, path("x.avi") }, Case { 320, 240, path("noext") },
                           Case { 0, 240, ok }, Case { 320, -2, ok }, Case { 100000, 100000, path("x.ser") },
                           Case { 320, 240, path("missing/dir/x.ser") },
                           Case { 320, 240, path("missing/dir/x.mp4") } }) {
        HKovranamVideo v = open(c.w, c.h, c.file);
        EXPECT_EQ(v, nullptr) << c.w << "x" << c.h << " " << c.file;
        if (v)
            closeVideo(v);
    }
    EXPECT_EQ(openVideo(320, 240, 25, 10000000, 100, nullptr, 0), nullptr);

    HKovranamVideo v = open(32, 16, path("y.ser"));
    ASSERT_NE(v, nullptr);
    EXPECT_NE(writeVideo(v, nullptr, 0), 0);
    EXPECT_NE(writeVideo(nullptr, makeFrame(32, 16, 0).data(), 0), 0);
    EXPECT_EQ(closeVideo(v), 0);
    EXPECT_NE(writeVideo(v, makeFrame(32, 16, 0).data(), 0), 0) << "closed handle";
    EXPECT_NE(closeVideo(v), 0) << "closed twice";
}

TEST_F(KovranamVideo, OneHandleTakesFramesFromTwoThreads)
{
    const int w = 40, h = 30, each = 25;
    const std::string file = path("threads.ser");
    HKovranamVideo v = open(w, h, file);
    ASSERT_NE(v, nullptr);
    auto writer = [&](int base) {
        for (int i = 0; i < each; ++i) {
            const std::vector<uint8_t> f = makeFrame(w, h, base);
            EXPECT_EQ(writeVideo(v, f.data(), unsigned(i)), 0);
        }
    };
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();
    EXPECT_EQ(closeVideo(v), 0);
    QFile in(QString::fromStdString(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    const qint64 frameBytes = qint64(w) * h * 3;
    ASSERT_EQ(data.size(), 178 + 2 * each * (frameBytes + 8));
    EXPECT_EQ(le32(data, 38), uint32_t(2 * each));
    // Every frame is whole: one writer's or the other's.
    const std::vector<uint8_t> one = makeFrame(w, h, 1), two = makeFrame(w, h, 2);
    for (int i = 0; i < 2 * each; ++i) {
        const uint8_t* f = reinterpret_cast<const uint8_t*>(data.constData()) + 178 + i * frameBytes;
        uint8_t e1[3], e2[3], l1[3], l2[3];
        expected(0, 0, 1, e1);
        expected(0, 0, 2, e2);
        expected(w - 1, h - 1, 1, l1);
        expected(w - 1, h - 1, 2, l2);
        const bool first = std::memcmp(f, e1, 3) == 0 && std::memcmp(f + frameBytes - 3, l1, 3) == 0;
        const bool second = std::memcmp(f, e2, 3) == 0 && std::memcmp(f + frameBytes - 3, l2, 3) == 0;
        EXPECT_TRUE(first || second) << i;
    }
}

} // namespace

// Frames are copied and encoded on the writer's own thread: a burst of
// frames of the largest simulated camera is taken at once, and all of them
// reach the file.
TEST_F(KovranamVideo, BurstAtTheLargestResolutionKeepsEveryFrame)
{
    const int w = 2592, h = 1944, n = 24;
    const std::string file = path("burst.mp4");
    HKovranamVideo v = open(w, h, file, 12);
    ASSERT_NE(v, nullptr);
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(makeFrame(w, h, i));
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(writeVideo(v, frames[size_t(i % 3)].data(), 80ull * unsigned(i)), 0) << i;
    EXPECT_EQ(closeVideo(v), 0) << "no frame dropped";
    const Probe p = probe(QString::fromStdString(file));
    EXPECT_EQ(p.frames, n);
    EXPECT_EQ(p.width, w);
}

// When the encoder falls behind a burst longer than its queue, frames are
// dropped, never lost silently: the close says how many are not in the file.
TEST_F(KovranamVideo, DroppedFramesAreCountedAtTheEnd)
{
    const int w = 1296, h = 972, n = 400;
    const std::string file = path("dropped.mp4");
    HKovranamVideo v = open(w, h, file, 25);
    ASSERT_NE(v, nullptr);
    const std::vector<uint8_t> f = makeFrame(w, h, 1);
    int taken = 0, dropped = 0;
    for (int i = 0; i < n; ++i) {
        const int r = writeVideo(v, f.data(), 40ull * unsigned(i));
        ASSERT_GE(r, 0) << i;
        (r == 0 ? taken : dropped) += 1;
    }
    const int reported = closeVideo(v);
    EXPECT_EQ(reported, dropped);
    const Probe p = probe(QString::fromStdString(file));
    EXPECT_EQ(p.frames, taken);
    EXPECT_EQ(p.frames + reported, n);
}
