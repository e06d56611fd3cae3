// Reading the main window's settings. Every value is bounded to what the
// program can use; what a damaged or hand-edited store holds beyond that
// gets its default and is listed in `ignored`, to be said once.
#include "base/appsettings.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <climits>

#include "base/appglobals.h"
#include "base/iovalueranges.h"
#include "base/settingsreader.h"
#include "base/shapecolors.h"
#include "base/unithelpers.h"

namespace {
QString g_language = QStringLiteral("en");

QString standardFolder(QStandardPaths::StandardLocation loc)
{
    const QString p = QStandardPaths::writableLocation(loc);
    return p.isEmpty() ? QDir::homePath() : p;
}

// An I/O value as stored: up to its box's maximum; 0 stands for a value
// never chosen (the counter box starts at 1).
int ioAmount(SettingsReader& r, const char* key, const IoValueRange& range)
{
    return r.amount(QLatin1String(key), 0, 0, range.max);
}
} // namespace

QString AppSettings::language()
{
    return g_language;
}

void AppSettings::readFrom(QSettings& s)
{
    SettingsReader r(s);
    defaultWorkDir = r.text("DefaultWorkDir", QDir::homePath());
    triggerShowMode
        = eTriggerShowMode(r.choice("Trigger_ShowMode", eTriggerShowLive, eTriggerShowLive, eTriggerShowFiles));
    // Bounded to its list by its users; here only to what a list can hold.
    calibrationIndex = r.amount("CalibrationIndex", 1, 0, kMaxCalibrations);
    measureWithLayer = r.flag("MeasureWithLayer", true);
    // The dock width follows the screen's DPI: outside its bounds is not
    // damage (the DPI may have changed), so it is clamped without a word.
    const int minWidth = dpiScaled(320), maxWidth = dpiScaled(640);
    panelWidth = s.value("PanelWidth", minWidth).toInt();
    if (panelWidth < minWidth)
        panelWidth = minWidth;
    else if (panelWidth > maxWidth)
        panelWidth = maxWidth;

    savePathImage = r.text("SavePath_Image", standardFolder(QStandardPaths::PicturesLocation));
    saveSubPathImage
        = eSubFolderRule(r.choice("SaveSubPath_Image", eSubFolderNone, eSubFolderNone, eSubFolderYearMonthDay));
    savePrefixImage = r.text("SavePrefix_Image", QString());
    saveRulesImage = eNamingRule(r.choice("SaveRules_Image", eNameCounter, eNameDateTime, eNameCounter));
    saveTypeImage = r.choice("SaveType_Image", eImageJpg, eImageJpg, eImageFits);
    savePathVideo = r.text("SavePath_Video", standardFolder(QStandardPaths::MoviesLocation));
    saveSubPathVideo
        = eSubFolderRule(r.choice("SaveSubPath_Video", eSubFolderNone, eSubFolderNone, eSubFolderYearMonthDay));
    savePrefixVideo = r.text("SavePrefix_Video", QString());
    saveRulesVideo = eNamingRule(r.choice("SaveRules_Video", eNameCounter, eNameDateTime, eNameCounter));
    // eVideoMp4 is mp4, any other number ser.
    saveTypeVideo = r.choice("SaveType_Video", eVideoMp4, INT_MIN, INT_MAX);

    debouncerTimeIso = ioAmount(r, "DebouncerTime_ISO", IoValueRanges::kDebouncerTime);
    debouncerTimeG0 = ioAmount(r, "DebouncerTime_G0", IoValueRanges::kDebouncerTime);
    triggerDelay = ioAmount(r, "TriggerDelay", IoValueRanges::kDelayTime);
    strobeDelayTime = ioAmount(r, "StrobeDelayTime", IoValueRanges::kDelayTime);
    strobeDuration = ioAmount(r, "StrobeDuration", IoValueRanges::kDelayTime);
    counterValue = ioAmount(r, "CounterValue", IoValueRanges::kCounterValue);
    userValue = ioAmount(r, "UserValue", IoValueRanges::kUserValue);

    settingLang = r.text("SettingLang", QString());
    if (settingLang.isEmpty())
        settingLang = languageForLocale(QLocale::system());
    g_language = settingLang;

    measureState.clear();
    for (const QString& name : measureColumnKeys())
        measureState.append(r.flag("MeasureState_" + name, true));

    // One pen per shape type whatever count is stored; a count past them
    // is said.
    defaultProperties.clear();
    r.arraySize("Default_Property", DefaultProperty::kCount);
    s.beginReadArray("Default_Property");
    for (int i = 0; i < DefaultProperty::kCount; ++i) {
        s.setArrayIndex(i);
        DefaultProperty p;
        p.color = r.colour("DefaultColor", defaultShapeColor(i));
        p.width = r.amount("DefaultWidth", 0, 0, DefaultProperty::kMaxWidth);
        p.style = r.choice("DefaultStyle", 0, 0, DefaultProperty::kMaxStyle);
        defaultProperties.append(p);
    }
    s.endArray();

    // Only as many entries as are stored, up to the most the list keeps: a
    // damaged count costs nothing.
    calibrations.clear();
    const int n = r.arraySize("Calibration", kMaxCalibrations);
    s.beginReadArray("Calibration");
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        Calibration c;
        c.magnification = r.text("Magnification", QString());
        c.resolution = r.number("Resolution", 0.0);
        c.unit = r.choice("Unit", 0, 0, 6);
        // A resolution no microscope can have would make every length 0 or
        // infinite: the entry keeps its place and name (the stored index
        // still picks it) but measures in pixels, as an entry without a
        // resolution does.
        if (c.resolution != 0.0 && !isPlausibleResolution(c.resolution)) {
            r.note("Resolution", c.resolution);
            c.resolution = 0.0;
        }
        calibrations.append(c);
    }
    s.endArray();
    ignored = r.ignored();
}
