#pragma once

#include <QString>

// How the files of one kind (images or videos) are named and where they go.
struct SaveKindSettings
{
    QString folder;        // base folder
    int subFolderRule = 0; // 0 none, 1 one folder per day, 2 year/month/day folders
    QString prefix;        // put in front of every file name
    int namingRule = 4;    // 0 to 3 a date-and-time stamp, 4 a running counter
    int fileType = 0;      // image: 0 jpg, 1 png, 2 tif, 3 fits; video: 0 mp4, other ser
};

// The save settings of the main window, edited by the save panels.
struct SaveSettings
{
    enum Kind { Image = 0, Video = 1 };

    SaveKindSettings image;
    SaveKindSettings video;

    SaveKindSettings& kind(int k) { return k == Video ? video : image; }
    const SaveKindSettings& kind(int k) const { return k == Video ? video : image; }
};
