#pragma once

#include <QMetaType>

// What kind of page fills a tab (the argument of KvView::close).
enum eViewType : int
{
    eVideoView = 0,   // the live camera page
    eImageView = 1,   // an opened or captured image
    eProcessView = 2, // an EDF or stitching result page
};

// The camera's two adjustable rectangles over the live picture.
enum eAuxRectType : int
{
    eAuxRectWhiteBalance = 1,
    eAuxRectExposure = 2,
};

Q_DECLARE_METATYPE(eViewType)
Q_DECLARE_METATYPE(eAuxRectType)
