#include "base/appsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include "base/edition.h"
#include "base/measurenames.h"
#include "base/settingsfileguard.h"
#include "base/settingsstore.h"
#include "base/texttable.h"
#include "base/wholefilewriter.h"

namespace {

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromLatin1(oemCompanyName()), QString::fromLatin1(oemProductName()));
}

// Why the store could not write its file: the store says only that it
// could not, so the file and a file of the size it writes beside it are
// tried, as the store would write them, for the system's words.
QString whyNotStored(const QString& file)
{
    const QFileInfo info(file);
    if (info.exists()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite))
            return f.errorString();
    }
    // Larger than the new content can be, so that a disk that has no room
    // for the file has no room for the probe either.
    const qint64 size = (info.exists() ? info.size() : 0) * 2 + 64 * 1024;
    const WholeFileWriter::Outcome probe = WholeFileWriter::tryRoom(file, size);
    return probe.written() ? textById("ids_settingsstorefault") : probe.reason;
}

} // namespace

QStringList AppSettings::measureColumnKeys()
{
    return measureListColumns(false);
}

QString AppSettings::languageForLocale(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Bulgarian: return "bg";
    case QLocale::Catalan: return "ca";
    case QLocale::Chinese: {
        const QLocale::Country c = locale.country();
        return (c == QLocale::HongKong || c == QLocale::Macau || c == QLocale::Taiwan) ? "hant" : "hans";
    }
    case QLocale::French: return "fr";
    case QLocale::German: return "de";
    case QLocale::Indonesian: return "id";
    case QLocale::Italian: return "it";
    case QLocale::Japanese: return "ja";
    case QLocale::Korean: return "ko";
    case QLocale::Polish: return "pl";
    case QLocale::Portuguese: return locale.country() == QLocale::Brazil ? "ptbr" : "pt";
    case QLocale::Russian: return "ru";
    case QLocale::Spanish: return "es";
    case QLocale::Thai: return "th";
    case QLocale::Turkish: return "tr";
    case QLocale::Ukrainian: return "uk";
    default: return "en";
    }
}

void AppSettings::read()
{
    // Before the store parses the file: values it could not read safely.
    const QString file = openStore().fileName();
    const SettingsFileGuard::Cleaning cleaning = SettingsFileGuard::clean(file);
    storeFile = file;
    storeError = cleaning.error;
    storeCopyRead = false;
    setSettingsStoreWithheld(false);
    if (!cleaning.error.isEmpty() && !cleaning.noRoom) {
        // They are still in a file that cannot be written (read-only): the
        // rest of it is read from a copy without them, and this run writes
        // nothing to it, so it is as it was at the next start.
        storeCopyRead = setSettingsStoreReadFromCopy(cleaning.content);
    }
    if (!cleaning.error.isEmpty() && !storeCopyRead) {
        // They are still in the file: this run keeps to the defaults (a
        // store without a file) and leaves the file as it is, so the
        // settings stored there are there at the next start.
        setSettingsStoreWithheld(true);
        QSettings none(QString(), QSettings::IniFormat);
        readFrom(none);
        ignored = cleaning.removed;
        return;
    }
    QSettings s = openSettingsStore();
    readFrom(s);
    ignored = cleaning.removed + ignored;
}

QString AppSettings::ignoredNotice() const
{
    // The first few are named; a damaged file may hold thousands.
    constexpr int kNamed = 5;
    if (!storeError.isEmpty())
        return textById(storeCopyRead ? "ids_settingsreadonly" : "ids_settingswithheld")
            .arg(QDir::toNativeSeparators(storeFile), storeError);
    if (ignored.isEmpty())
        return QString();
    QString list = ignored.mid(0, kNamed).join(QStringLiteral(", "));
    if (ignored.size() > kNamed)
        list += QStringLiteral(" (+%1)").arg(ignored.size() - kNamed);
    return textById("ids_settingsignored").arg(list);
}

QString AppSettings::write() const
{
    // Said once when the settings were read.
    if (settingsStoreWritesWithheld())
        return QString();
    QSettings s = openStore();
    writeTo(s);
    s.sync();
    if (s.status() == QSettings::NoError)
        return QString();
    // A file that is not in the store's format is not written over.
    if (s.status() == QSettings::FormatError)
        return textById("ids_settingsstorefault");
    return whyNotStored(s.fileName());
}

void AppSettings::writeTo(QSettings& s) const
{
    s.setValue("DefaultWorkDir", defaultWorkDir);
    s.setValue("Trigger_ShowMode", triggerShowMode);
    s.setValue("CalibrationIndex", calibrationIndex);
    s.setValue("MeasureWithLayer", measureWithLayer);
    s.setValue("PanelWidth", panelWidth);
    s.setValue("SavePath_Image", savePathImage);
    s.setValue("SaveSubPath_Image", saveSubPathImage);
    s.setValue("SavePrefix_Image", savePrefixImage);
    s.setValue("SaveRules_Image", saveRulesImage);
    s.setValue("SaveType_Image", saveTypeImage);
    s.setValue("SavePath_Video", savePathVideo);
    s.setValue("SaveSubPath_Video", saveSubPathVideo);
    s.setValue("SavePrefix_Video", savePrefixVideo);
    s.setValue("SaveRules_Video", saveRulesVideo);
    s.setValue("SaveType_Video", saveTypeVideo);
    s.setValue("DebouncerTime_ISO", debouncerTimeIso);
    s.setValue("DebouncerTime_G0", debouncerTimeG0);
    s.setValue("TriggerDelay", triggerDelay);
    s.setValue("StrobeDelayTime", strobeDelayTime);
    s.setValue("StrobeDuration", strobeDuration);
    s.setValue("CounterValue", counterValue);
    s.setValue("UserValue", userValue);
    s.setValue("SettingLang", settingLang);

    const QStringList keys = measureColumnKeys();
    if (measureState.size() == keys.size())
        for (int i = 0; i < keys.size(); ++i)
            s.setValue("MeasureState_" + keys[i], measureState[i]);

    s.beginGroup("Default_Property");
    s.remove("");
    s.endGroup();
    s.beginWriteArray("Default_Property", defaultProperties.size());
    for (int i = 0; i < defaultProperties.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue("DefaultColor", defaultProperties[i].color);
        s.setValue("DefaultWidth", defaultProperties[i].width);
        s.setValue("DefaultStyle", defaultProperties[i].style);
    }
    s.endArray();

    s.beginGroup("Calibration");
    s.remove("");
    s.endGroup();
    s.beginWriteArray("Calibration", calibrations.size());
    for (int i = 0; i < calibrations.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue("Magnification", calibrations[i].magnification);
        s.setValue("Resolution", calibrations[i].resolution);
        s.setValue("Unit", calibrations[i].unit);
    }
    s.endArray();
}

SaveSettings AppSettings::saveSettings() const
{
    SaveSettings save;
    save.image = { savePathImage, saveSubPathImage, savePrefixImage, saveRulesImage, saveTypeImage };
    save.video = { savePathVideo, saveSubPathVideo, savePrefixVideo, saveRulesVideo, saveTypeVideo };
    return save;
}

void AppSettings::setSaveSettings(const SaveSettings& save)
{
    savePathImage = save.image.folder;
    saveSubPathImage = save.image.subFolderRule;
    savePrefixImage = save.image.prefix;
    saveRulesImage = save.image.namingRule;
    saveTypeImage = save.image.fileType;
    savePathVideo = save.video.folder;
    saveSubPathVideo = save.video.subFolderRule;
    savePrefixVideo = save.video.prefix;
    saveRulesVideo = save.video.namingRule;
    saveTypeVideo = save.video.fileType;
}
