#pragma once

#include <QString>

// One magnification's calibration: how many image pixels make one metre.
struct Calibration
{
    QString magnification;   // empty: no calibration
    double resolution = 1.0; // pixels per metre; 0 or below: uncalibrated
    int unit = 0;            // eLengthUnit in which it was entered
};
