#pragma once

#include <QString>

// Where under the base folder the files of a kind go.
enum eSubFolderRule : int
{
    eSubFolderNone = 0,
    eSubFolderDay = 1,          // one folder per day: "yyMMdd"
    eSubFolderYearMonthDay = 2, // year/month/day folders: "yy/MM/dd"
};

// The stamp after a file name's prefix: the date and time in one of four
// formats, or a running counter.
enum eNamingRule : int
{
    eNameDateTime = 0,           // yyMMddHHmmss
    eNameLongDateTime = 1,       // yyyyMMddHHmmss
    eNameDashedDateTime = 2,     // yy-MM-dd-HH-mm-ss
    eNameLongDashedDateTime = 3, // yyyy-MM-dd-HH-mm-ss
    eNameCounter = 4,            // the counter, at least four digits
};

// The file types of images.
enum eImageFileType : int
{
    eImageJpg = 0,
    eImagePng = 1,
    eImageTif = 2,
    eImageFits = 3,
};

// The file types of videos; any number but eVideoMp4 is ser.
enum eVideoFileType : int
{
    eVideoMp4 = 0,
    eVideoSer = 1,
};

// How the files of one kind (images or videos) are named and where they go.
struct SaveKindSettings
{
    QString folder;        // base folder
    eSubFolderRule subFolderRule = eSubFolderNone;
    QString prefix; // put in front of every file name
    eNamingRule namingRule = eNameCounter;
    int fileType = 0; // an eImageFileType or an eVideoFileType, by kind
};

// The save settings of the main window, edited by the save panels.
struct SaveSettings
{
    enum Kind { Image = 0, Video = 1 };

    SaveKindSettings image;
    SaveKindSettings video;

    SaveKindSettings& kind(Kind k) { return k == Video ? video : image; }
    const SaveKindSettings& kind(Kind k) const { return k == Video ? video : image; }
};
