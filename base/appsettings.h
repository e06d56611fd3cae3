#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "base/calibration.h"
#include "base/defaultproperty.h"
#include "base/savesettings.h"

class QSettings;

// What happens to the frames of a trigger sequence ("Trigger_ShowMode").
enum eTriggerShowMode : int
{
    eTriggerShowLive = 0,  // shown on the live page
    eTriggerShowPages = 1, // each opened as a new image page
    eTriggerShowFiles = 2, // each written to a file named by the dialog's save panel
};

// The main window's settings, read once at construction and written once
// when a close is accepted. The store is QSettings' native format under the
// edition's organisation and application names.
class AppSettings
{
public:
    QString defaultWorkDir;
    eTriggerShowMode triggerShowMode = eTriggerShowLive;
    int calibrationIndex = 1;
    bool measureWithLayer = true;
    int panelWidth = 320;

    QString savePathImage;
    eSubFolderRule saveSubPathImage = eSubFolderNone;
    QString savePrefixImage;
    eNamingRule saveRulesImage = eNameCounter;
    int saveTypeImage = 0;
    QString savePathVideo;
    eSubFolderRule saveSubPathVideo = eSubFolderNone;
    QString savePrefixVideo;
    eNamingRule saveRulesVideo = eNameCounter;
    int saveTypeVideo = 0;

    int debouncerTimeIso = 0;
    int debouncerTimeG0 = 0;
    int triggerDelay = 0;
    int strobeDelayTime = 0;
    int strobeDuration = 0;
    int counterValue = 0;
    int userValue = 0;

    QString settingLang;
    QList<bool> measureState;              // 19 column flags
    QList<DefaultProperty> defaultProperties; // 25 pens
    QList<Calibration> calibrations;

    // What the last read found stored but could not use, as "key=value";
    // that key got its default (an amount past a limit: the limit).
    QStringList ignored;
    // The settings file, and why the last read could not take out of it the
    // values the store cannot read safely (empty when it could). The file is
    // then not written until the next read; the read took the rest of the
    // file from a copy without those values (storeCopyRead), or, where the
    // disk had no room for the file or the copy, gave the defaults, and the
    // file is not read either.
    QString storeFile;
    QString storeError;
    bool storeCopyRead = false;

    // The program's own store. write() gives why the settings could not be
    // stored, in the system's words where it has them; empty when they are
    // in the store, and when the last read withheld the writing (it said
    // so).
    void read();
    QString write() const;
    // Any store (a file of the settings' format, for one).
    void readFrom(QSettings& store);
    void writeTo(QSettings& store) const;

    // The one line that says what the last read ignored (empty when
    // nothing): the texts must be loaded.
    QString ignoredNotice() const;

    // The ten save keys as the record the save panels edit.
    SaveSettings saveSettings() const;
    void setSaveSettings(const SaveSettings& save);

    // The 19 untranslated column names behind the "MeasureState_" keys.
    static QStringList measureColumnKeys();
    // Language code for a system locale (the table used when none is set).
    static QString languageForLocale(const class QLocale& locale);

    // The language code read by the last read() (used by the text loader).
    static QString language();
};
