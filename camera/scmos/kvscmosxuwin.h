#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

#include "camera/scmos/kvscmosxu.h"
#include "camera/scmos/scmosdeviceids.h"
#include "kvvideoinput.h"

// The two vendor extension units of a kind-3 sCMOS camera, reached by node
// property requests on the source filter: the control unit takes whole
// settings (auto exposure, target and window, automatic white balance and
// gains, exposure timing), the register unit single sensor registers by
// 16-bit address. Setting types (int) as the device operations pass them:
//   5 gain (%), 6 exposure (us), 7 auto exposure, 8 auto-exposure target,
//   9..12 auto-exposure window left, top, right, bottom (frame pixels),
//   13 automatic white balance (off or on; 3 puts the gains back to unity), 18..20
//   red, green, blue gain, 21 and 22 vertical and horizontal flip.
// The model classes convert types 5, 6, 21 and 22 in their three hooks.
// GUI thread only.
class KVSCMOSXUWIN : public KVSCMOSXU
{
public:
    enum SettingType : int
    {
        TypeGain = 5, TypeExposure = 6, TypeAutoExposure = 7, TypeAeTarget = 8,
        TypeAeLeft = 9, TypeAeTop = 10, TypeAeRight = 11, TypeAeBottom = 12,
        TypeAutoWhiteBalance = 13, TypeRedGain = 18, TypeGreenGain = 19, TypeBlueGain = 20,
        TypeVFlip = 21, TypeHFlip = 22,
    };
    // Values of type 13: the automatic balance off or on, or the gains set
    // to unity (red and blue 128, green 64) in one write.
    enum WhiteBalanceValue : int
    {
        WbOff = 0, WbOn = 1, WbUnityGains = 3,
    };

    KVSCMOSXUWIN();
    ~KVSCMOSXUWIN() override;

    virtual int range(int type, int* minimum, int* maximum, int* def);
    virtual int set(int type, int value);
    virtual int get(int type, int* out);

    // Whether the model's sensor flips in that direction (type 21 or 22).
    virtual bool hasFlip(int type) const { return type == TypeVFlip || type == TypeHFlip; }

    // Finds the two device-specific nodes and the property interface.
    void attach(kvvin::SourceFilter* source);
    bool isAttached() const { return m_control != nullptr; }
    // The current capture size and the largest width and height offered.
    void setGeometry(int frameWidth, int frameHeight, int fullWidth, int fullHeight);
    // Stores a window edge as set() does, without sending it.
    void storeWindowEdge(int type, int value);
    // value x numerator / denominator, rounded to the nearest integer.
    static int scaledRound(int value, int numerator, int denominator);

    int readReg8(quint16 address, quint8* out);
    int readReg16(quint16 address, quint16* out);
    int writeReg8(quint16 address, quint8 value);
    int writeReg16(quint16 address, quint16 value);

protected:
    virtual int modelRange(int type, int* minimum, int* maximum, int* def);
    virtual int modelSet(int type, int value);
    virtual int modelGet(int type, int* out);

    // Control-unit requests; a get fills `data` with what the device returned.
    int controlSet(int selector, const QByteArray& data);
    int controlGet(int selector, int length, QByteArray* data);

    // Hook bodies the model classes share (kvscmosxuwin_models.cpp). A
    // failed register access is repeated once and then ends the hook with
    // the repetition's result.
    int modelRangeOf(eSensorModel model, int type, int* minimum, int* maximum, int* def, int otherResult);
    // Gain and exposure by the model's conversions, flips by flip().
    int modelSetOf(eSensorModel model, int type, int value, int otherResult);
    int modelGetOf(eSensorModel model, int type, int* out, int otherResult);
    // A model's flip of type 21 (vertical) or 22 (horizontal).
    virtual int flip(int type, bool on);
    int gainSet(eSensorModel model, int percent);
    int gainGet(eSensorModel model, int* out);
    int timingSet(eSensorModel model, int microseconds);
    int timingGet(eSensorModel model, int* out, bool retryRead);
    int linesSet(int microseconds);
    int linesGet(int* out);
    // Read, change and write back one 16-bit register.
    int updateReg16(quint16 address, quint16 (*change)(quint16 old, bool on), bool on, quint16* written);

private:
    int request(quint32 unit, int node, int selector, quint32 flags, void* data, unsigned long length,
                unsigned long* returned);
    int sendWindow();

    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_fullWidth = 0;
    int m_fullHeight = 0;
    quint16 m_window[4] = {0, 0, 0, 0}; // left, top, right, bottom
    std::shared_ptr<kvvin::PropertyControl> m_control;
    int m_controlNode = -1;
    int m_registerNode = -1;
};
