#pragma once
// Replay harness for the live stitcher: a procedural high-contrast scene,
// camera paths over it, and a synchronous replay that pushes one crop at a
// time into a CKvProcessor, waits for its report and its blend, and records
// the reports and events.

#include "livestitch/kvprocessor.h"

#include <opencv2/core.hpp>

#include <vector>

namespace replay {

// Deterministic RGB scene full of small high-contrast shapes.
cv::Mat makeScene(cv::Size size, unsigned seed);

// Top-left corners of n frames from start, step by step.
std::vector<cv::Point> straight(cv::Point start, cv::Point step, int n);
// Appends a straight leg from the path's last point.
void extend(std::vector<cv::Point>& path, cv::Point step, int n);

struct Report {
    int canvasX, canvasY;  // as reported
    int procX, procY;      // the same in processor coordinates (first frame at 0, 0)
    int quality;
    float sharpness;
    bool update, size;
    int frameIndex;        // index of the pushed frame this report belongs to
};

struct Result {
    std::vector<Report> reports;
    std::vector<int> events;          // in order of arrival
    std::vector<size_t> eventReport;  // number of reports seen when each event arrived
    cv::Mat mosaic, mask;             // final canvas and coverage
    cv::Point canvasOfOrigin;         // canvas pixel of processor (0, 0) at the end
    bool stalled = false;             // a frame got no report in time
    int queuedAfterStop = -1;         // frames still waiting for blending after stop
    bool sessionMismatch = false;     // a report carried another session id
};

// Pushes scene crops of the frame size at the path's corners one at a time,
// waiting for each report and for the blend of all but the last; canvas 0
// means 8 frames.
Result run(const cv::Mat& scene, const std::vector<cv::Point>& path, cv::Size frame, cv::Size canvas = cv::Size());

// Comparison of the covered mosaic with the scene.
struct MosaicError {
    long long covered = 0;  // covered pixels
    double meanAbs = 0;     // mean absolute grey difference
    double over8 = 0;       // share of covered pixels that differ by more than 8 grey levels
    long long outsideScene = 0;
};
MosaicError compareMosaic(const Result& r, const cv::Mat& scene, cv::Point firstFrame);

} // namespace replay
