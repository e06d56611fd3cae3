#pragma once
// A video file as FFmpeg's own tools read it: ffprobe's count of frames,
// size, stream rate and duration, and what "ffmpeg -v warning" says while
// it decodes the whole file (nothing for a sound file).
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

struct VideoProbe
{
    int frames = -1; // -1: unreadable
    int width = 0, height = 0;
    double duration = 0; // seconds, of the file
    std::string codec;
    std::string frameRate; // the stream's rate as ffprobe gives it ("30/1")
};

inline VideoProbe probeVideo(const QString& file, int waitMs)
{
    VideoProbe p;
    QProcess proc;
    proc.start(QStringLiteral("ffprobe"),
               { "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=codec_name,width,height,r_frame_rate,nb_read_frames:format=duration", "-of", "csv=p=0",
                 file });
    if (!proc.waitForFinished(waitMs) || proc.exitCode() != 0)
        return p;
    const QStringList lines = QString::fromUtf8(proc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return p;
    const QStringList s = lines[0].trimmed().split(',');
    if (s.size() != 5)
        return p;
    p.codec = s[0].toStdString();
    p.width = s[1].toInt();
    p.height = s[2].toInt();
    p.frameRate = s[3].toStdString();
    p.frames = s[4].toInt();
    p.duration = lines[1].trimmed().toDouble();
    return p;
}

inline QString decodeWarnings(const QString& file, int waitMs)
{
    QProcess proc;
    proc.start(QStringLiteral("ffmpeg"), { "-v", "warning", "-i", file, "-f", "null", "-" });
    if (!proc.waitForFinished(waitMs) || proc.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromUtf8(proc.readAllStandardError());
    return QString::fromUtf8(proc.readAllStandardOutput() + proc.readAllStandardError()).trimmed();
}
