// Drives the simulated network camera library through its entry names, as
// the program does.
#include "kovranam_api.h"
#include "kovrasim_api.h"
#include "tests/support/standinlibrary.h"
#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include "tests/support/kvtestwait.h"
#include "tests/support/simconfig.h"

using namespace std::chrono_literals;

namespace {

struct Events
{
    struct E
    {
        unsigned code, value;
        std::thread::id thread;
        std::chrono::steady_clock::time_point when;
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<E> list;
    std::atomic<int> notices { 0 };
    std::atomic<int> afterClose { 0 };
    std::atomic<bool> closed { false };
    std::atomic<int> slowMs { 0 };
    // Called in each image call before it is recorded (set before the
    // stream starts).
    std::function<void()> onImage;

    static void callback(unsigned code, unsigned value, void* ctx)
    {
        auto* self = static_cast<Events*>(ctx);
        if (self->closed)
            ++self->afterClose;
        if (self->slowMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(self->slowMs.load()));
        if (code == KOVRANAM_EVENT_IMAGE && self->onImage)
            self->onImage();
        std::lock_guard<std::mutex> lock(self->m);
        self->list.push_back({ code, value, std::this_thread::get_id(), std::chrono::steady_clock::now() });
        self->cv.notify_all();
    }
    static void notice(void* ctx)
    {
        auto* self = static_cast<Events*>(ctx);
        std::lock_guard<std::mutex> lock(self->m);
        ++self->notices;
        self->cv.notify_all();
    }
    // Waits until `count` events (code, value or any value when value < 0)
    // arrived since index `from`.
    bool waitFor(unsigned code, long value, size_t from = 0, int count = 1, std::chrono::milliseconds t = std::chrono::milliseconds(kvtest::kWaitMs))
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, t, [&] {
            int n = 0;
            for (size_t i = from; i < list.size(); ++i)
                if (list[i].code == code && (value < 0 || list[i].value == unsigned(value)))
                    ++n;
            return n >= count;
        });
    }
    bool waitNotices(int count)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(kvtest::kWaitMs), [&] { return notices >= count; });
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock(m);
        return list.size();
    }
};

class KovranamCamera : public ::testing::Test
{
protected:
    kvtest::StandInLibrary lib { kvtest::kNetworkLibrary };
    PKovranam_Init init = lib.entry<PKovranam_Init>("Kovranam_Init");
    PKovranam_Fini fini = lib.entry<PKovranam_Fini>("Kovranam_Fini");
    PKovranam_PriFlag priFlag = lib.entry<PKovranam_PriFlag>("Kovranam_PriFlag");
    PKovranam_Enum enumerate = lib.entry<PKovranam_Enum>("Kovranam_Enum");
    PKovranam_Open openFn = lib.entry<PKovranam_Open>("Kovranam_Open");
    PKovranam_Close closeFn = lib.entry<PKovranam_Close>("Kovranam_Close");
    PKovranam_StartPullModeWithCallback start =
        lib.entry<PKovranam_StartPullModeWithCallback>("Kovranam_StartPullModeWithCallback");
    PKovranam_Stop stop = lib.entry<PKovranam_Stop>("Kovranam_Stop");
    PKovranam_get_Para getPara = lib.entry<PKovranam_get_Para>("Kovranam_get_Para");
    PKovranam_put_Para putPara = lib.entry<PKovranam_put_Para>("Kovranam_put_Para");
    PKovranam_get_Device getDevice = lib.entry<PKovranam_get_Device>("Kovranam_get_Device");
    PKovranam_get_Size getSize = lib.entry<PKovranam_get_Size>("Kovranam_get_Size");
    PKovranam_get_Resolution getResolution = lib.entry<PKovranam_get_Resolution>("Kovranam_get_Resolution");
    PKovranam_PullImage pull = lib.entry<PKovranam_PullImage>("Kovranam_PullImage");
    PKovranam_Record record = lib.entry<PKovranam_Record>("Kovranam_Record");
    PKovraSim_SetDeviceNotify setNotify = lib.entry<PKovraSim_SetDeviceNotify>("KovraSim_SetDeviceNotify");

    QTemporaryDir dir;
    Events events;
    NetDeviceInfo devs[KOVRANAM_MAX_DEVICES];
    int found = 0;

    // The cameras a test opened and has not closed: closed when it ends,
    // also when a check ended it early, so the next test finds them free.
    std::vector<HKovranam> opened;
    HKovranam open(const NetDeviceInfo* dev)
    {
        HKovranam h = openFn(dev);
        if (h)
            opened.push_back(h);
        return h;
    }
    void close(HKovranam h)
    {
        opened.erase(std::remove(opened.begin(), opened.end(), h), opened.end());
        closeFn(h);
    }

    void SetUp() override
    {
        ASSERT_TRUE(lib.loaded());
        for (void* e : { (void*)init, (void*)fini, (void*)priFlag, (void*)enumerate, (void*)openFn, (void*)closeFn,
                         (void*)start, (void*)stop, (void*)getPara, (void*)putPara, (void*)getDevice,
                         (void*)getSize, (void*)getResolution, (void*)pull, (void*)record, (void*)setNotify })
            ASSERT_NE(e, nullptr);
    }
    void TearDown() override
    {
        while (!opened.empty())
            close(opened.back());
        if (fini)
            fini();
        if (setNotify)
            setNotify(nullptr, nullptr);
    }
    // The control file is read again at Init while no camera is open.
    void startLibrary(const std::string& config)
    {
        kvtest::writeSimConfig(dir, QString::fromStdString("[kovranam]\n" + config));
        ASSERT_EQ(init(&Events::callback, &events), 0);
        priFlag(KOVRANAM_PRIFLAG_ECHO, 1);
        std::memset(devs, 0, sizeof devs);
        found = enumerate(devs, KOVRANAM_MAX_DEVICES);
    }
    // The first camera at its smallest resolution, 640 x 360 at 90 frames a
    // second (the index takes effect at the next open); null when it fails.
    HKovranam openSmall()
    {
        HKovranam h = open(&devs[0]);
        if (!h)
            return nullptr;
        const bool set = putPara(h, KOVRANAM_PARA_RESOLUTION, 2) == 0;
        close(h);
        return set ? open(&devs[0]) : nullptr;
    }
    std::vector<uint8_t> pullFrame(HKovranam h, int* w, int* h2)
    {
        EXPECT_EQ(pull(h, nullptr, 24, w, h2), 0);
        std::vector<uint8_t> buf(size_t((24 * *w + 31) / 32 * 4) * size_t(*h2));
        EXPECT_EQ(pull(h, buf.data(), 24, w, h2), 0);
        return buf;
    }
    static const uint8_t* pixel(const std::vector<uint8_t>& f, int w, int memRow, int x)
    {
        return &f[size_t(memRow) * size_t((24 * w + 31) / 32 * 4) + size_t(x) * 3];
    }
};

TEST_F(KovranamCamera, EnumeratesTheConfiguredCamerasWithTheirDescriptors)
{
    startLibrary("cameras = colour, mono\n");
    ASSERT_EQ(found, 2);
    EXPECT_EQ(enumerate(nullptr, 0), 2);
    // Cameras found on the network are announced as a device-list change.
    EXPECT_TRUE(events.waitFor(KOVRANAM_EVENT_DEVICES, 0));

    const NetDeviceInfo& c = devs[0];
    EXPECT_STREQ(c.name, "NC20C");
    EXPECT_STRNE(c.id, devs[1].id);
    EXPECT_EQ(c.flags, KOVRANAM_FLAG_WB_RGBGAIN | KOVRANAM_FLAG_WB_RECT | KOVRANAM_FLAG_HZ_AUTOEXPO);
    const NetParaDescriptor& expo = c.para[KOVRANAM_PARA_EXPOTIME];
    EXPECT_EQ(expo.unsupported, 0);
    EXPECT_LT(expo.minimum, expo.defValue);
    EXPECT_LT(expo.defValue, expo.maximum);
    EXPECT_NE(c.para[15].unsupported, 0);
    EXPECT_EQ(c.para[KOVRANAM_PARA_VFLIP].unsupported, 0);

    // The mono model: white balance by temperature flag without id 12, and
    // flips through the ids above 128.
    const NetDeviceInfo& m = devs[1];
    EXPECT_EQ(m.flags & (KOVRANAM_FLAG_WB_RGBGAIN | KOVRANAM_FLAG_WB_TEMPTINT), KOVRANAM_FLAG_WB_TEMPTINT);
    EXPECT_NE(m.para[KOVRANAM_PARA_AWB].unsupported, 0);
    EXPECT_NE(m.para[KOVRANAM_PARA_VFLIP].unsupported, 0);

    // A short list gets only what fits.
    NetDeviceInfo one[2];
    std::memset(one, 0x5a, sizeof one);
    EXPECT_EQ(enumerate(one, 1), 1);
    EXPECT_STREQ(one[0].id, c.id);
    EXPECT_EQ(uint8_t(one[1].id[0]), 0x5a);

    const size_t mark = events.size();
    startLibrary("cameras = none\n");
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(events.waitFor(KOVRANAM_EVENT_DEVICES, -1, mark, 1, 200ms)) << "nothing to announce";
}

TEST_F(KovranamCamera, ListsResolutionsWidthsFirstThenHeights)
{
    startLibrary("cameras = colour, mono\n");
    ASSERT_EQ(found, 2);
    int32_t table[2 * KOVRANAM_MAX_RESOLUTIONS] = {};
    ASSERT_EQ(getResolution(&devs[0], table), 3);
    EXPECT_EQ(table[0], 1920);
    EXPECT_EQ(table[64], 1080);
    EXPECT_EQ(table[2], 640);
    EXPECT_EQ(table[66], 360);
    ASSERT_EQ(getResolution(&devs[1], table), 2);
    EXPECT_EQ(table[0], 1280);
    EXPECT_EQ(table[64], 960);

    NetDeviceInfo unknown {};
    std::strcpy(unknown.id, "no-such-camera");
    EXPECT_EQ(getResolution(&unknown, table), 0);
    EXPECT_EQ(open(&unknown), nullptr);
}

TEST_F(KovranamCamera, StreamsBottomUpBgrFramesAnnouncedOnTheLibraryThread)
{
    startLibrary("cameras = colour\n");
    ASSERT_EQ(found, 1);
    HKovranam h = open(&devs[0]);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(open(&devs[0]), nullptr) << "a camera takes one client";

    // The resolution index takes effect at the next open.
    ASSERT_EQ(putPara(h, KOVRANAM_PARA_RESOLUTION, 2), 0);
    int w = 0, ht = 0;
    ASSERT_EQ(getSize(h, &w, &ht), 0);
    EXPECT_EQ(w, 1920);
    close(h);
    h = open(&devs[0]);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(getSize(h, &w, &ht), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(ht, 360);
    NetDeviceInfo copy {};
    ASSERT_EQ(getDevice(h, &copy), 0);
    EXPECT_STREQ(copy.id, devs[0].id);

    std::vector<uint8_t> none(size_t(640 * 3) * 360);
    EXPECT_LT(pull(h, none.data(), 24, &w, &ht), 0) << "no frame before the stream starts";
    ASSERT_EQ(start(h, &events), 0);
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1));
    {
        std::lock_guard<std::mutex> lock(events.m);
        EXPECT_NE(events.list.front().thread, std::this_thread::get_id());
    }
    std::vector<uint8_t> f = pullFrame(h, &w, &ht);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(ht, 360);
    EXPECT_NE(pull(h, f.data(), 32, &w, &ht), 0) << "only 24 bits per pixel";

    // The red mark of the picture's top-left corner sits in the last row in
    // memory, as B, G, R.
    const uint8_t* top = pixel(f, w, ht - 1, 0);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(top[2], 255);
    const uint8_t* bottom = pixel(f, w, 0, 0);
    EXPECT_FALSE(bottom[0] == 0 && bottom[1] == 0 && bottom[2] == 255);

    // Mirrored, the mark moves to the right end of the top row.
    ASSERT_EQ(putPara(h, KOVRANAM_PARA_HFLIP, 1), 0);
    size_t from = events.size();
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, from, 2));
    f = pullFrame(h, &w, &ht);
    EXPECT_EQ(pixel(f, w, ht - 1, w - 1)[2], 255);
    EXPECT_EQ(pixel(f, w, ht - 1, w - 1)[0], 0);
    EXPECT_NE(pixel(f, w, ht - 1, 0)[2] == 255 && pixel(f, w, ht - 1, 0)[0] == 0, true);

    // The picture moves from frame to frame.
    from = events.size();
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, from, 2));
    std::vector<uint8_t> g = pullFrame(h, &w, &ht);
    EXPECT_NE(std::memcmp(f.data() + f.size() / 2, g.data() + g.size() / 2, size_t(w) * 3), 0);
    close(h);
}

TEST_F(KovranamCamera, TheSpecimenDriftsUnlessHeldStill)
{
    // With the noise denoised away, only the drift changes the picture.
    for (const char* drift : { "", "drift = 0\n" }) {
        SCOPED_TRACE(*drift ? "held still" : "drifting");
        startLibrary(std::string("cameras = mono\n") + drift);
        HKovranam h = open(&devs[0]);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(putPara(h, KOVRANAM_PARA_DENOISE, 100), 0);
        ASSERT_EQ(start(h, &events), 0);
        ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, events.size(), 2));
        int w = 0, ht = 0;
        const std::vector<uint8_t> f = pullFrame(h, &w, &ht);
        ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, events.size(), 2));
        const std::vector<uint8_t> g = pullFrame(h, &w, &ht);
        ASSERT_EQ(f.size(), g.size());
        EXPECT_EQ(f == g, *drift != 0);
        close(h);
        fini();
    }
}

TEST_F(KovranamCamera, ParametersKeepTheirRangesAndReportChanges)
{
    startLibrary("cameras = colour, mono\n");
    ASSERT_EQ(found, 2);
    HKovranam h = open(&devs[0]);
    ASSERT_NE(h, nullptr);
    const NetParaDescriptor& gain = devs[0].para[KOVRANAM_PARA_AGAIN];
    int v = -1;
    ASSERT_EQ(getPara(h, KOVRANAM_PARA_AGAIN, &v), 0);
    EXPECT_EQ(v, gain.defValue);

    const size_t from = events.size();
    ASSERT_EQ(putPara(h, KOVRANAM_PARA_AGAIN, gain.maximum), 0);
    ASSERT_EQ(getPara(h, KOVRANAM_PARA_AGAIN, &v), 0);
    EXPECT_EQ(v, gain.maximum);
    EXPECT_TRUE(events.waitFor(KOVRANAM_EVENT_PARA, KOVRANAM_PARA_AGAIN, from));

    struct Case
    {
        unsigned id;
        int value;
    };
    for (Case bad : { Case { KOVRANAM_PARA_AGAIN, gain.maximum + 1 }, Case { KOVRANAM_PARA_AGAIN, gain.minimum - 1 },
                      Case { 15, 0 }, Case { KOVRANAM_PARA_VFLIP_ALT, 1 }, Case { 500, 0 } }) {
        EXPECT_LT(putPara(h, bad.id, bad.value), 0) << bad.id << " " << bad.value;
    }
    EXPECT_LT(getPara(h, 15, &v), 0);
    ASSERT_EQ(getPara(h, KOVRANAM_PARA_AGAIN, &v), 0);
    EXPECT_EQ(v, gain.maximum) << "a refused value leaves the old one";
    EXPECT_LT(getPara(nullptr, KOVRANAM_PARA_AGAIN, &v), 0);
    EXPECT_LT(putPara(reinterpret_cast<HKovranam>(&v), KOVRANAM_PARA_AGAIN, 100), 0) << "foreign handle";
    close(h);

    // Values stay with the device across close and open.
    h = open(&devs[0]);
    ASSERT_EQ(getPara(h, KOVRANAM_PARA_AGAIN, &v), 0);
    EXPECT_EQ(v, gain.maximum);
    close(h);

    // The mono model flips vertically through id 129; its output is grey.
    HKovranam m = open(&devs[1]);
    ASSERT_NE(m, nullptr);
    EXPECT_LT(getPara(m, KOVRANAM_PARA_VFLIP, &v), 0);
    ASSERT_EQ(putPara(m, KOVRANAM_PARA_VFLIP_ALT, 1), 0);
    ASSERT_EQ(start(m, &events), 0);
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, events.size()));
    int w = 0, ht = 0;
    std::vector<uint8_t> f = pullFrame(m, &w, &ht);
    const uint8_t* mark = pixel(f, w, 0, 0); // picture top is now at the bottom
    EXPECT_EQ(mark[0], 76);
    EXPECT_EQ(mark[1], 76);
    EXPECT_EQ(mark[2], 76);
    close(m);
}

TEST_F(KovranamCamera, AutoExposureSteersTheExposureTimeAndReportsIt)
{
    startLibrary("cameras = colour\n");
    HKovranam h = openSmall();
    ASSERT_NE(h, nullptr);
    int before = 0;
    ASSERT_EQ(getPara(h, KOVRANAM_PARA_EXPOTIME, &before), 0);
    ASSERT_EQ(putPara(h, KOVRANAM_PARA_EXPOTARGET, 200), 0);
    ASSERT_EQ(putPara(h, KOVRANAM_PARA_AEXPO, 1), 0);
    ASSERT_EQ(start(h, &events), 0);
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_PARA, KOVRANAM_PARA_EXPOTIME, 0, 1));
    int after = 0;
    ASSERT_EQ(getPara(h, KOVRANAM_PARA_EXPOTIME, &after), 0);
    EXPECT_GT(after, before) << "a bright target lengthens the exposure";
    close(h);
}

TEST_F(KovranamCamera, ScriptedUnplugAndReplugChangeTheDeviceList)
{
    // Fault times count from the library's start: late enough for a busy
    // machine to have the stream running before the unplug (under the
    // sanitizers and a full load the first frame took nearly 10 s), and the
    // replug long after it, so that this thread sees the camera gone before
    // it is back (a loaded machine held it up for over 2 s).
    const auto started = std::chrono::steady_clock::now();
    startLibrary("cameras = colour, mono\nfaults = unplug:1@30000, replug:1@50000\n");
    ASSERT_EQ(found, 2);
    setNotify(&Events::notice, &events);
    HKovranam m = open(&devs[1]);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(start(m, &events), 0);
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1));
    {
        std::lock_guard<std::mutex> lock(events.m);
        const auto first = std::find_if(events.list.begin(), events.list.end(),
                                        [](const Events::E& e) { return e.code == KOVRANAM_EVENT_IMAGE; });
        ASSERT_LT(first->when - started, 30000ms) << "the stream started after the unplug was due";
    }

    // The first device-list event announces the cameras found at start.
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_DEVICES, -1, 0, 2));
    EXPECT_TRUE(events.waitNotices(1));
    NetDeviceInfo now[KOVRANAM_MAX_DEVICES];
    ASSERT_EQ(enumerate(now, KOVRANAM_MAX_DEVICES), 1);
    EXPECT_STREQ(now[0].id, devs[0].id);
    int w = 0, ht = 0;
    std::vector<uint8_t> buf(size_t(1280 * 3) * 960);
    EXPECT_LT(pull(m, buf.data(), 24, &w, &ht), 0) << "the unplugged camera delivers nothing";
    EXPECT_EQ(open(&devs[1]), nullptr);
    // Frames stop with the unplug: none comes before the re-plug's
    // device-list event, long after.
    const size_t mark = events.size();
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_DEVICES, -1, mark));
    {
        std::lock_guard<std::mutex> lock(events.m);
        for (size_t i = mark; i < events.list.size() && events.list[i].code != KOVRANAM_EVENT_DEVICES; ++i)
            EXPECT_NE(events.list[i].code, unsigned(KOVRANAM_EVENT_IMAGE));
    }

    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_DEVICES, -1, 0, 3));
    EXPECT_EQ(enumerate(now, KOVRANAM_MAX_DEVICES), 2);
    // Back on the network, the camera opens again although the old
    // connection was never closed.
    HKovranam again = open(&devs[1]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(start(again, &events), 0);
    EXPECT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, events.size()));
    EXPECT_TRUE(events.waitNotices(2));
    close(again);
    close(m);
}

TEST_F(KovranamCamera, RecordsItsOwnStreamUntilANullPath)
{
    startLibrary("cameras = colour\n");
    HKovranam h = openSmall();
    ASSERT_NE(h, nullptr);
    EXPECT_LT(record(h, nullptr), 0) << "nothing to stop";
    EXPECT_LT(record(h, dir.filePath("own.avi").toUtf8().constData()), 0);
    ASSERT_EQ(start(h, &events), 0);
    const std::string file = dir.filePath("own.ser").toStdString();
    ASSERT_EQ(record(h, file.c_str()), 0);
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, events.size(), 5));
    ASSERT_EQ(record(h, nullptr), 0);
    close(h);

    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t header[178] = {};
    ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    auto le32 = [&](int at) { return uint32_t(header[at] | header[at + 1] << 8 | header[at + 2] << 16 | header[at + 3] << 24); };
    EXPECT_EQ(le32(26), 640u);
    EXPECT_EQ(le32(30), 360u);
    const uint32_t frames = le32(38);
    EXPECT_GE(frames, 4u);
    EXPECT_EQ(size, long(178 + frames * (640 * 360 * 3 + 8)));
    // Stored top-down: the red mark opens the first frame (B, G, R).
    std::vector<uint8_t> first(3);
    f = std::fopen(file.c_str(), "rb");
    std::fseek(f, 178, SEEK_SET);
    ASSERT_EQ(std::fread(first.data(), 1, 3, f), 3u);
    std::fclose(f);
    EXPECT_EQ(first, (std::vector<uint8_t> { 0, 0, 255 }));
}

// A recording that the disk stops is announced as it happens (event 5 with
// the reason), keeps recording nothing, and its stop names the full disk;
// the file holds the frames written completely, as many as the camera says.
TEST_F(KovranamCamera, AFullDiskStopsTheOwnRecordingAndSaysWhy)
{
    startLibrary("cameras = colour\n");
    HKovranam h = openSmall();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(start(h, &events), 0);
    const long frameBytes = 640 * 360 * 3;
    const std::string file = dir.filePath("full.ser").toStdString();
    {
        kvtest::FileSizeLimit limit(rlim_t(178 + 2 * frameBytes + frameBytes / 2));
        ASSERT_TRUE(limit.isSet());
        const size_t from = events.size();
        ASSERT_EQ(record(h, file.c_str()), 0);
        ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_RECORD, -KOVRANAM_VIDEO_E_NOSPACE, from, 1,
                                   std::chrono::milliseconds(kvtest::kFrameWaitMs)));
        // Announced once, however many frames come after.
        const size_t after = events.size();
        ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, after, 3, std::chrono::milliseconds(kvtest::kFrameWaitMs)));
        EXPECT_FALSE(events.waitFor(KOVRANAM_EVENT_RECORD, -1, after, 1, std::chrono::milliseconds(0)));
        EXPECT_EQ(record(h, nullptr), KOVRANAM_VIDEO_E_NOSPACE);
    }
    int recorded = -1;
    EXPECT_EQ(getPara(h, KOVRANAM_PARA_SIM_RECORDED, &recorded), 0);
    close(h);
    EXPECT_EQ(recorded, 2);
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t header[178] = {};
    ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    EXPECT_EQ(header[38], 2);
    EXPECT_EQ(size, 178 + 2 * (frameBytes + 8));
}

TEST_F(KovranamCamera, ScriptedErrorAndSlowFrameAndTheCallLog)
{
    const std::string log = dir.filePath("calls.log").toStdString();
    // Fault times count from the library's start (Init), so the mark is
    // taken before it.
    const auto started = std::chrono::steady_clock::now();
    // Both faults meet only a running stream: they come late enough for a
    // busy machine to have started it.
    // The error comes well after the slow frame, so that frames delivered
    // between the two show the gap even when the dispatch thread was held up.
    startLibrary("cameras = colour\nfaults = slow:0@30000+500, error:0@34000\nlog = " + log + "\n");
    HKovranam h = open(&devs[0]);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(start(h, &events), 0);
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1));
    {
        std::lock_guard<std::mutex> lock(events.m);
        ASSERT_LT(events.list.front().when - started, 30000ms) << "the stream started after the slow frame was due";
    }
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_ERROR, 0));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 34000ms);
    close(h);

    // The slow frame shows as one long gap between two frame events.
    std::vector<std::chrono::steady_clock::time_point> at;
    {
        std::lock_guard<std::mutex> lock(events.m);
        for (const auto& e : events.list)
            if (e.code == KOVRANAM_EVENT_IMAGE)
                at.push_back(e.when);
    }
    auto longest = std::chrono::steady_clock::duration::zero();
    for (size_t i = 1; i < at.size(); ++i)
        longest = std::max(longest, at[i] - at[i - 1]);
    EXPECT_GE(longest, 450ms) << at.size() << " frame events";

    FILE* f = std::fopen(log.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string text(4096, '\0');
    text.resize(std::fread(&text[0], 1, text.size(), f));
    std::fclose(f);
    EXPECT_NE(text.find("Kovranam_Open NC20C"), std::string::npos) << text;
    EXPECT_NE(text.find("fault: error"), std::string::npos) << text;
}

TEST_F(KovranamCamera, ASlowReceiverIsToldOfTheLatestFrameWithoutBacklog)
{
    startLibrary("cameras = colour\n");
    HKovranam h = openSmall();
    ASSERT_NE(h, nullptr);
    int w = 0, ht = 0;
    ASSERT_EQ(pull(h, nullptr, 24, &w, &ht), 0);
    const size_t bytes = size_t((24 * w + 31) / 32 * 4) * size_t(ht);
    // The receiver is busy in each image call until it has seen the
    // picture change three times, whatever pace the machine allows: the
    // camera has then made at least two frames after the one announced and
    // announced all but the last (each frame is shown before it is
    // announced, and the next made after).
    std::atomic<int> heldTooLong { 0 };
    events.onImage = [&, bytes] {
        std::vector<uint8_t> seen(bytes), now(bytes);
        if (pull(h, seen.data(), 24, nullptr, nullptr) != 0)
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::kWaitMs);
        for (int changes = 0; changes < 3;) {
            if (std::chrono::steady_clock::now() > until) {
                ++heldTooLong;
                return;
            }
            std::this_thread::sleep_for(2ms);
            if (pull(h, now.data(), 24, nullptr, nullptr) != 0)
                return;
            if (now != seen) {
                ++changes;
                seen.swap(now);
            }
        }
    };
    ASSERT_EQ(start(h, &events), 0);
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, 0, 4));
    close(h);
    EXPECT_EQ(heldTooLong.load(), 0) << "the camera kept making frames";
    std::vector<unsigned> frames;
    {
        std::lock_guard<std::mutex> lock(events.m);
        for (const auto& e : events.list)
            if (e.code == KOVRANAM_EVENT_IMAGE)
                frames.push_back(e.value);
    }
    ASSERT_GE(frames.size(), 4u);
    // Each call tells of the latest frame: those made while the receiver
    // was busy are skipped, none waits in a backlog.
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i], frames[i - 1] + 2) << "call " << i << " after frame " << frames[i - 1];
}

TEST_F(KovranamCamera, NoCallbackArrivesAfterCloseOrFini)
{
    startLibrary("cameras = colour\n");
    events.slowMs = 15; // a slow receiver, so that close meets a call in progress
    HKovranam h = open(&devs[0]);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(start(h, &events), 0);
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, 0, 3));
    close(h);
    events.closed = true;
    // Grace periods here and below: once closed, stopped or ended nothing is
    // left to wait for; a call that came late anyway would most likely land
    // in them. A library that keeps its word passes whatever the load.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(events.afterClose.load(), 0);
    EXPECT_LT(pull(h, nullptr, 24, nullptr, nullptr), 0) << "a closed handle is refused";

    events.closed = false;
    h = open(&devs[0]);
    ASSERT_EQ(start(h, &events), 0);
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, events.size(), 2));
    ASSERT_EQ(stop(h), 0);
    events.closed = true;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(events.afterClose.load(), 0) << "stopped";
    events.closed = false;
    ASSERT_EQ(start(h, &events), 0);
    ASSERT_TRUE(events.waitFor(KOVRANAM_EVENT_IMAGE, -1, events.size(), 2)) << "started again";
    fini();
    events.closed = true;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(events.afterClose.load(), 0);
    close(h);
}

} // namespace
