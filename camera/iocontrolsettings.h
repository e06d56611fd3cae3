#pragma once

#include <QMetaType>

// The I/O-line settings of the trigger option dialog, handed to the open
// camera as one record.
struct IoControlSettings
{
    int lineSelector = 0;
    int gpioMode = 0;
    int reserved = 0;
    int outputInverter = 0;
    int inputActivation = 0;
    int debouncerTimeIsolated = 0;
    int debouncerTimeGpio0 = 0;
    int triggerDelay = 0;
    int outputMode = 0;
    int strobeDelayMode = 0;
    int strobeDelayTime = 0;
    int strobeDuration = 0;
    int userValue = 0;
    int counterSource = 0;
    int counterValue = 0;
    int psSource = 0;
};

static_assert(sizeof(IoControlSettings) == 16 * sizeof(int), "sixteen values");

Q_DECLARE_METATYPE(IoControlSettings)
