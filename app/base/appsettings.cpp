/*
 * Loads the user's settings into the AppSettings fields and stores them again under the same keys.
 * read() must run before write(), since write() stores whatever the fields hold at that moment and
 * would replace the saved values. read() also publishes the chosen language in a file-level
 * string, which language() returns. saveSettings() and setSaveSettings() regroup the flat image
 * and video fields into one structure and back; they work in memory, and only write() makes a
 * change permanent.
 */
#include "app/base/appsettings.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#include "app/base/appglobals.h"
#include "app/base/edition.h"
#include "app/base/measurenames.h"
#include "app/base/shapecolors.h"
#include "app/base/unithelpers.h"

namespace {
// Stays "en" until read() has run. Only read() changes it, so a new settingLang does not show in
// language() before the next read().
QString g_language = QStringLiteral("en");

// QSettings cannot be copied: the returned temporary is built directly in the caller's variable,
// which needs C++17. read() and write() both open the store here, so they always agree on its
// place.
QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromLatin1(oemCompanyName()), QString::fromLatin1(oemProductName()));
}

// writableLocation() gives an empty string when the platform cannot name the folder; the home
// folder then stands in.
QString standardFolder(QStandardPaths::StandardLocation loc)
{
    const QString p = QStandardPaths::writableLocation(loc);
    return p.isEmpty() ? QDir::homePath() : p;
}
} // namespace

// These names complete the "MeasureState_" keys and their order gives the index into measureState.
// A renamed column therefore loses its stored state and reads as true.
QStringList AppSettings::measureColumnKeys()
{
    return measureListColumns(false);
}

// Two languages also depend on the country: Chinese gives "hant" for Taiwan but "hans" for
// Singapore, and Portuguese gives "ptbr" for Brazil but "pt" for Angola. A language without a
// case, such as Dutch, gives "en".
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

QString AppSettings::language()
{
    return g_language;
}

// A missing key takes the default beside it, so an empty store still yields a full set of values.
// The lists are cleared before they are filled, so a second call does not double them.
void AppSettings::read()
{
    QSettings s = openStore();
    defaultWorkDir = s.value("DefaultWorkDir", QDir::homePath()).toString();
    triggerShowMode = s.value("Trigger_ShowMode", 0).toInt();
    calibrationIndex = s.value("CalibrationIndex", 1).toInt();
    measureWithLayer = s.value("MeasureWithLayer", true).toBool();
    // The limits follow the screen scaling, so a width stored under another scaling is brought
    // back into the present range. With a scale of 1, a stored 200 becomes 320 and 900 becomes
    // 640.
    const int minWidth = dpiScaled(320), maxWidth = dpiScaled(640);
    panelWidth = s.value("PanelWidth", minWidth).toInt();
    if (panelWidth < minWidth)
        panelWidth = minWidth;
    else if (panelWidth > maxWidth)
        panelWidth = maxWidth;

    savePathImage = s.value("SavePath_Image", standardFolder(QStandardPaths::PicturesLocation)).toString();
    saveSubPathImage = s.value("SaveSubPath_Image", 0).toInt();
    savePrefixImage = s.value("SavePrefix_Image", QString()).toString();
    // Naming rule 4 is the running counter, the same default as in SaveKindSettings.
    saveRulesImage = s.value("SaveRules_Image", 4).toInt();
    saveTypeImage = s.value("SaveType_Image", 0).toInt();
    savePathVideo = s.value("SavePath_Video", standardFolder(QStandardPaths::MoviesLocation)).toString();
    saveSubPathVideo = s.value("SaveSubPath_Video", 0).toInt();
    savePrefixVideo = s.value("SavePrefix_Video", QString()).toString();
    saveRulesVideo = s.value("SaveRules_Video", 4).toInt();
    saveTypeVideo = s.value("SaveType_Video", 0).toInt();

    debouncerTimeIso = s.value("DebouncerTime_ISO", 0).toInt();
    debouncerTimeG0 = s.value("DebouncerTime_G0", 0).toInt();
    triggerDelay = s.value("TriggerDelay", 0).toInt();
    strobeDelayTime = s.value("StrobeDelayTime", 0).toInt();
    strobeDuration = s.value("StrobeDuration", 0).toInt();
    counterValue = s.value("CounterValue", 0).toInt();
    userValue = s.value("UserValue", 0).toInt();

    settingLang = s.value("SettingLang", QString()).toString();
    // With no stored choice the system locale decides. The result goes into settingLang, so the
    // next write() stores it and later starts no longer ask the system.
    if (settingLang.isEmpty())
        settingLang = languageForLocale(QLocale::system());
    g_language = settingLang;

    // One entry per key, in key order; write() pairs them again by index.
    measureState.clear();
    for (const QString& name : measureColumnKeys())
        measureState.append(s.value("MeasureState_" + name, true).toBool());

    defaultProperties.clear();
    // The stored array size is ignored: 25 entries are made in every case. With 10 stored, indexes
    // 10 to 24 get defaultShapeColor(i), width 0 and style 0.
    s.beginReadArray("Default_Property");
    for (int i = 0; i < 25; ++i) {
        s.setArrayIndex(i);
        DefaultProperty p;
        const QVariant c = s.value("DefaultColor", defaultShapeColor(i));
        p.color = c.value<QColor>();
        p.width = s.value("DefaultWidth", 0).toInt();
        p.style = s.value("DefaultStyle", 0).toInt();
        defaultProperties.append(p);
    }
    s.endArray();

    calibrations.clear();
    // Here the stored size does decide: an empty store gives an empty list.
    const int n = s.beginReadArray("Calibration");
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        Calibration c;
        c.magnification = s.value("Magnification", QString()).toString();
        c.resolution = s.value("Resolution", 0.0).toDouble();
        c.unit = s.value("Unit", 0).toInt();
        // A stored value no microscope can have (damaged or edited by
        // hand) would make every length 0 or infinite: the entry keeps its
        // place and name (the stored index still picks it) but measures in
        // pixels, as an entry without a resolution does.
        if (c.resolution != 0.0 && !isPlausibleResolution(c.resolution)) {
            qWarning("Calibration \"%s\": resolution %g pixels per metre is out of range; not used",
                     qPrintable(c.magnification), c.resolution);
            c.resolution = 0.0;
        }
        calibrations.append(c);
    }
    s.endArray();
}

// Stores the fields without range checks; limiting the panel width and the resolutions is left to
// read(). QSettings writes pending changes at the latest when `s` is destroyed.
void AppSettings::write() const
{
    QSettings s = openStore();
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

    // Before read() the list may not match the keys in length. The stored states are then left
    // alone, as indexing by key could run past the end of the list.
    const QStringList keys = measureColumnKeys();
    if (measureState.size() == keys.size())
        for (int i = 0; i < keys.size(); ++i)
            s.setValue("MeasureState_" + keys[i], measureState[i]);

    // Removing "" inside a group deletes all its keys. Without this, a shorter list would leave
    // old entries behind, and read() would pick them up because it looks at 25 indexes whatever
    // the stored size.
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

    // Cleared for the same reason: going from 5 calibrations to 3 would otherwise leave the last
    // two in the store, beyond the new size.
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

// The braces fill SaveKindSettings by position: folder, subfolder rule, prefix, naming rule, file
// type. Three of these are plain ints, so a changed member order would compile and mix them up.
SaveSettings AppSettings::saveSettings() const
{
    SaveSettings save;
    save.image = { savePathImage, saveSubPathImage, savePrefixImage, saveRulesImage, saveTypeImage };
    save.video = { savePathVideo, saveSubPathVideo, savePrefixVideo, saveRulesVideo, saveTypeVideo };
    return save;
}

// The reverse of saveSettings(). It changes the fields only; write() has to follow for the values
// to last.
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
