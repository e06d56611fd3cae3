#pragma once

#include <QString>

// One magnification's calibration: how many image pixels make one metre.
struct Calibration
{
    QString magnification;   // empty: no calibration
    double resolution = 1.0; // pixels per metre; 0 or below: uncalibrated
    int unit = 0;            // eLengthUnit in which it was entered
};

// The most calibrations the settings keep: far more magnifications than any
// microscope has, and few enough for the magnification list to stay quick.
constexpr int kMaxCalibrations = 1000;
