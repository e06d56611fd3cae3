#pragma once
// A video file as FFmpeg's own tools read it: ffprobe's count of frames,
// size, stream rate and duration, and what "ffmpeg -v warning" says while
// it decodes the whole file (nothing for a sound file).
#include <QString>

#include <string>

#include "tests/support/kvtestwait.h"

namespace kvtest {

struct VideoProbe
{
    int frames = -1; // -1: unreadable
    int width = 0, height = 0;
    double duration = 0; // seconds, of the file
    std::string codec;
    std::string frameRate; // the stream's rate as ffprobe gives it ("30/1")
};

VideoProbe probeVideo(const QString& file, int waitMs = kWaitMs);
// Empty when the whole file decodes without a word from ffmpeg.
QString decodeWarnings(const QString& file, int waitMs = kWaitMs);

} // namespace kvtest
