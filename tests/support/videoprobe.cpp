/*
 * Runs ffprobe and ffmpeg as child processes and turns their text into a record or a message.
 */
#include "videoprobe.h"

#include <QProcess>
#include <QStringList>

namespace kvtest {

VideoProbe probeVideo(const QString& file, int waitMs)
{
    VideoProbe p;
    QProcess proc;
    proc.start(QStringLiteral("ffprobe"),
               { "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=codec_name,width,height,r_frame_rate,nb_read_frames:format=duration", "-of", "csv=p=0",
                 file });
    // Each early return comes before a field is set, so frames stays -1.
    if (!proc.waitForFinished(waitMs) || proc.exitCode() != 0)
        return p;
    const QStringList lines = QString::fromUtf8(proc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The stream's line comes first, then the format's: "h264,640,480,30/1,90" gives five fields
    // and 90 frames, and "3.000000" the duration.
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

QString decodeWarnings(const QString& file, int waitMs)
{
    QProcess proc;
    // The null output discards the decoded frames, so the run serves only to draw out warnings.
    proc.start(QStringLiteral("ffmpeg"), { "-v", "warning", "-i", file, "-f", "null", "-" });
    if (!proc.waitForFinished(waitMs) || proc.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromUtf8(proc.readAllStandardError());
    // Trimmed, so that a lone line break still counts as no warning.
    return QString::fromUtf8(proc.readAllStandardOutput() + proc.readAllStandardError()).trimmed();
}

} // namespace kvtest
