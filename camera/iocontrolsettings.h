#pragma once

#include <QMetaType>

// The lines of the line selector (the line index the camera takes).
enum eIoLine : int
{
    eIoLineIsolatedInput = 0,
    eIoLineIsolatedOutput = 1,
    eIoLineGpio0 = 2,
};

// The direction of a GPIO line.
enum eGpioMode : int
{
    eGpioInput = 0,
    eGpioOutput = 1,
};

// What an output line signals.
enum eIoOutputMode : int
{
    eOutputFrameTrigger = 0, // waiting for a frame trigger
    eOutputExposureActive = 1,
    eOutputStrobe = 2,
    eOutputUser = 3,         // the user value
};

// The trigger sources of a camera with I/O lines (the SDK's numbers).
enum eIoTriggerSource : int
{
    eIoSourceIsolatedInput = 0,
    eIoSourceGpio0 = 1,
    eIoSourceGpio1 = 2,
    eIoSourceCounter = 3,
    eIoSourcePwm = 4,
    eIoSourceSoftware = 5, // KOVRACAM_TRIGGERSOURCE_SOFTWARE
};

// The trigger sources of a camera without I/O lines.
enum ePlainTriggerSource : int
{
    ePlainSourceSoftware = 0,
    ePlainSourceExternal = 1,
};

// The I/O-line settings of the trigger option dialog, handed to the open
// camera as one record.
struct IoControlSettings
{
    int lineSelector = 0; // an eIoLine
    int gpioMode = 0;     // an eGpioMode
    int reserved = 0;
    int outputInverter = 0;
    int inputActivation = 0;
    int debouncerTimeIsolated = 0;
    int debouncerTimeGpio0 = 0;
    int triggerDelay = 0;
    int outputMode = 0; // an eIoOutputMode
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
