// Fuzz entry of the settings reader: any bytes as the settings file. Every
// value read lies within what the program uses, and what it read, written
// back and read again, is read the same and says nothing.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "base/appsettings.h"
#include "base/iovalueranges.h"
#include "base/settingsfileguard.h"
#include "base/unithelpers.h"
#include "tests/support/fuzzapplication.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool within(int v, int min, int max)
{
    return v >= min && v <= max;
}

void checkBounds(const AppSettings& a)
{
    check(within(a.triggerShowMode, eTriggerShowLive, eTriggerShowFiles));
    check(within(a.calibrationIndex, 0, kMaxCalibrations));
    check(within(a.saveSubPathImage, eSubFolderNone, eSubFolderYearMonthDay)
          && within(a.saveSubPathVideo, eSubFolderNone, eSubFolderYearMonthDay));
    check(within(a.saveRulesImage, eNameDateTime, eNameCounter) && within(a.saveRulesVideo, eNameDateTime, eNameCounter));
    check(within(a.saveTypeImage, eImageJpg, eImageFits));
    check(within(a.debouncerTimeIso, 0, IoValueRanges::kDebouncerTime.max));
    check(within(a.debouncerTimeG0, 0, IoValueRanges::kDebouncerTime.max));
    for (int v : { a.triggerDelay, a.strobeDelayTime, a.strobeDuration })
        check(within(v, 0, IoValueRanges::kDelayTime.max));
    check(within(a.userValue, 0, IoValueRanges::kUserValue.max));
    check(within(a.counterValue, 0, IoValueRanges::kCounterValue.max));
    check(a.measureState.size() == AppSettings::measureColumnKeys().size());
    check(a.defaultProperties.size() == DefaultProperty::kCount);
    for (const DefaultProperty& p : a.defaultProperties)
        check(within(p.width, 0, DefaultProperty::kMaxWidth) && within(p.style, 0, DefaultProperty::kMaxStyle)
              && p.color.isValid());
    check(a.calibrations.size() <= kMaxCalibrations);
    for (const Calibration& c : a.calibrations)
        check(within(c.unit, 0, 6) && (c.resolution == 0.0 || isPlausibleResolution(c.resolution)));
}

bool sameValues(const AppSettings& a, const AppSettings& b)
{
    if (a.triggerShowMode != b.triggerShowMode || a.calibrationIndex != b.calibrationIndex
        || a.measureWithLayer != b.measureWithLayer || a.saveRulesImage != b.saveRulesImage
        || a.saveTypeVideo != b.saveTypeVideo || a.userValue != b.userValue || a.counterValue != b.counterValue
        || a.triggerDelay != b.triggerDelay || a.measureState != b.measureState
        || a.calibrations.size() != b.calibrations.size())
        return false;
    for (int i = 0; i < a.defaultProperties.size(); ++i) {
        const DefaultProperty& p = a.defaultProperties.at(i);
        const DefaultProperty& q = b.defaultProperties.at(i);
        if (p.width != q.width || p.style != q.style || p.color.rgba() != q.color.rgba())
            return false;
    }
    for (int i = 0; i < a.calibrations.size(); ++i)
        if (a.calibrations.at(i).unit != b.calibrations.at(i).unit
            || a.calibrations.at(i).resolution != b.calibrations.at(i).resolution)
            return false;
    return true;
}

// The store syncs every file it writes to disk: in memory where the
// system offers it, a run is many times quicker.
QString scratchTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString folder = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return folder + QStringLiteral("/kvsettingsfuzz-XXXXXX");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The program reads its settings with its application made, so that a
    // stored value of a type of the GUI (a pixmap, say) is read as such.
    kvtest::ensureFuzzApplication("fuzz_appsettings");
    static QTemporaryDir dir(scratchTemplate());
    if (!dir.isValid())
        std::abort();
    // The store keeps what it parsed of a file by name: each input gets
    // names of its own.
    static quint64 run = 0;
    ++run;
    const QString in = dir.filePath(QStringLiteral("in%1.conf").arg(run));
    const QString out = dir.filePath(QStringLiteral("out%1.conf").arg(run));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    // As the program reads its settings file.
    AppSettings first;
    {
        const QStringList foreign = SettingsFileGuard::removeForeignValues(in);
        QSettings s(in, QSettings::IniFormat);
        first.readFrom(s);
        first.ignored = foreign + first.ignored;
    }
    checkBounds(first);
    {
        QSettings s(out, QSettings::IniFormat);
        first.writeTo(s);
    }
    AppSettings again;
    {
        QSettings s(out, QSettings::IniFormat);
        again.readFrom(s);
    }
    check(again.ignored.isEmpty());
    check(sameValues(first, again));
    QFile::remove(in);
    QFile::remove(out);
    return 0;
}
