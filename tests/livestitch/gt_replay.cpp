// Replays synthetic camera paths over a known scene through the live
// stitcher and checks placements, tracking events, growth and the mosaic.
#include "support_replay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const cv::Mat& scene()
{
    static const cv::Mat s = replay::makeScene(cv::Size(3600, 2800), 7);
    return s;
}

// Every placed frame lies within 1 px of where its crop was taken.
void expectPlacementsExact(const replay::Result& r, const std::vector<cv::Point>& path)
{
    const cv::Point first = path.front();
    int placed = 0;
    for (const replay::Report& rep : r.reports) {
        if (rep.quality != eStitchPlaced)
            continue;
        ++placed;
        const cv::Point truth = path[size_t(rep.frameIndex)] - first;
        EXPECT_LE(std::abs(rep.procX - truth.x), 1) << "frame " << rep.frameIndex;
        EXPECT_LE(std::abs(rep.procY - truth.y), 1) << "frame " << rep.frameIndex;
    }
    // Most frames of a smooth path are placed, not merely matched.
    EXPECT_GE(placed, int(r.reports.size()) / 2);
}

void expectMosaicMatchesScene(const replay::Result& r, const std::vector<cv::Point>& path, cv::Size frame,
                              double minFrames = 2)
{
    const replay::MosaicError e = replay::compareMosaic(r, scene(), path.front());
    // The blended frames cover the path's area, not just a frame or two.
    EXPECT_GE(double(e.covered), minFrames * frame.area());
    EXPECT_EQ(e.outsideScene, 0);
    EXPECT_LT(e.meanAbs, 2.0);
    EXPECT_LT(e.over8, 0.01);
}

void expectCleanRun(const replay::Result& r, size_t pushed)
{
    EXPECT_FALSE(r.stalled);
    EXPECT_FALSE(r.sessionMismatch);
    EXPECT_EQ(r.reports.size(), pushed);
    // stop() leaves nothing unblended, and a blend done before a report is
    // announced by it.
    EXPECT_EQ(r.queuedAfterStop, 0);
    EXPECT_TRUE(std::any_of(r.reports.begin() + 1, r.reports.end(), [](const replay::Report& x) { return x.update; }));
    for (int e : r.events) {
        EXPECT_NE(e, eStitchError);
        EXPECT_NE(e, eStitchNoMemory);
        EXPECT_NE(e, eStitchGrowFailed);
    }
}

} // namespace

TEST(Replay, StraightPathIsPlacedExactly)
{
    const cv::Size frame(320, 240);
    const auto path = replay::straight(cv::Point(400, 600), cv::Point(23, 4), 40);
    const replay::Result r = replay::run(scene(), path, frame);
    expectCleanRun(r, path.size());
    ASSERT_FALSE(r.reports.empty());
    // First report: placed at the canvas centre, with a size change.
    EXPECT_EQ(r.reports[0].quality, eStitchPlaced);
    EXPECT_EQ(r.reports[0].canvasX, 8 * frame.width / 2);
    EXPECT_EQ(r.reports[0].canvasY, 8 * frame.height / 2);
    EXPECT_TRUE(r.reports[0].size);
    expectPlacementsExact(r, path);
    expectMosaicMatchesScene(r, path, frame);
}

TEST(Replay, SerpentinePathAt640)
{
    const cv::Size frame(640, 480);
    auto path = replay::straight(cv::Point(300, 300), cv::Point(45, 0), 10);
    replay::extend(path, cv::Point(0, 40), 5);
    replay::extend(path, cv::Point(-45, 0), 10);
    replay::extend(path, cv::Point(0, 40), 5);
    replay::extend(path, cv::Point(45, 0), 10);
    const replay::Result r = replay::run(scene(), path, frame);
    expectCleanRun(r, path.size());
    expectPlacementsExact(r, path);
    expectMosaicMatchesScene(r, path, frame);
}

TEST(Replay, JumpAwayAndBackLosesAndRegainsTrackingOnce)
{
    const cv::Size frame(320, 240);
    auto path = replay::straight(cv::Point(500, 500), cv::Point(20, 0), 8);
    const cv::Point left = path.back();
    // Far away, no overlap with anything seen so far.
    for (int i = 0; i < 14; ++i)
        path.push_back(cv::Point(2600, 2000) + cv::Point(9 * i, 5 * i));
    // Back next to where the path left.
    path.push_back(left + cv::Point(10, 5));
    replay::extend(path, cv::Point(20, 0), 6);
    const replay::Result r = replay::run(scene(), path, frame);
    expectCleanRun(r, path.size());
    ASSERT_EQ(std::count(r.events.begin(), r.events.end(), int(eStitchTrackLost)), 1);
    ASSERT_EQ(std::count(r.events.begin(), r.events.end(), int(eStitchTrackFound)), 1);
    const auto lost = std::find(r.events.begin(), r.events.end(), int(eStitchTrackLost)) - r.events.begin();
    const auto found = std::find(r.events.begin(), r.events.end(), int(eStitchTrackFound)) - r.events.begin();
    EXPECT_LT(lost, found);
    // Lost while away, regained after the return.
    // (an event raised while frame i is processed arrives after i reports)
    EXPECT_GE(r.eventReport[size_t(lost)], 8u);
    EXPECT_LT(r.eventReport[size_t(lost)], 8u + 14u);
    EXPECT_GE(r.eventReport[size_t(found)], 8u + 14u);
    // No frame from far away is placed.
    for (const replay::Report& rep : r.reports) {
        if (rep.frameIndex >= 8 && rep.frameIndex < 22) {
            EXPECT_NE(rep.quality, eStitchPlaced) << "frame " << rep.frameIndex;
        }
    }
    expectPlacementsExact(r, path);
    expectMosaicMatchesScene(r, path, frame, 1.4);
}

TEST(Replay, TravelBeyondCanvasLeftAndUpGrowsIt)
{
    const cv::Size frame(320, 240);
    // A canvas of three frames: the origin sits 1.5 frames from its edges.
    const cv::Size canvas(3 * frame.width, 3 * frame.height);
    const auto path = replay::straight(cv::Point(1600, 1400), cv::Point(-24, -18), 40);
    const replay::Result r = replay::run(scene(), path, frame, canvas);
    expectCleanRun(r, path.size());
    const auto growing = std::find(r.events.begin(), r.events.end(), int(eStitchGrowing));
    ASSERT_NE(growing, r.events.end());
    ASSERT_NE(growing + 1, r.events.end());
    EXPECT_EQ(*(growing + 1), int(eStitchGrown));
    EXPECT_GT(r.mosaic.cols, canvas.width);
    EXPECT_GT(r.mosaic.rows, canvas.height);
    // The report after a growth says the size changed.
    const size_t after = r.eventReport[size_t(growing - r.events.begin())];
    ASSERT_LT(after, r.reports.size());
    EXPECT_TRUE(r.reports[after].size);
    expectPlacementsExact(r, path);
    expectMosaicMatchesScene(r, path, frame);
}
