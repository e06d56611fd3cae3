#pragma once

#include "camera/kvcamerahost.h"

class MainWindow;

// What the cameras ask of the window around them, answered by the main
// window: file names, the current page, calibration, time lapse, the I/O
// settings and the processing pages.
class MainWindowCameraHost : public KvCameraHost
{
public:
    explicit MainWindowCameraHost(MainWindow* window);

    QString makeSaveFileName(SaveSettings::Kind kind) override;
    KvView* currentPage() override;
    double currentResolution() override;
    bool layerMode() override;
    QWidget* messageParent() override;

    double timeLapseInterval() override;
    int timeLapseCount() override;
    int timedCaptureTotalTime() override;
    int timedCaptureOption() override;
    IoControlSettings ioControlSettings() override;

    KvView* createStitchView() override;
    KvView* createEdfView(ePOS corner) override;
    void addView(KvView* page, const QString& title, int width, int height, double resolution,
                 bool makeCurrent) override;
    KvView* runningProcessingView() override;
    void stopProcessingView() override;
    void resetAdvBar(bool enable) override;

private:
    MainWindow* m_window;
};
