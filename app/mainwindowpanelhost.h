#pragma once

#include "panels/kvpanelhost.h"

class MainWindow;

// What the control container asks of the window around it, answered by
// the main window: pages, calibration, tool bars, status bar and the
// trigger-sequence images.
class MainWindowPanelHost : public KvPanelHost
{
public:
    explicit MainWindowPanelHost(MainWindow* window);

    KvView* createVideoView() override;
    KvView* createImageView(bool unsaved) override;
    bool addView(KvView* page, const QString& title, int width, int height, double resolution,
                 bool makeCurrent) override;
    KvView* videoView() override;
    KvView* currentPage() override;
    double calibrationResolution() override;
    bool layerMode() override;
    void resetAdvBar(bool enable) override;
    void setTimeLapseEnabled(bool enable) override;
    void setTimedCaptureMode(bool on) override;
    QString nextTimeLapseFileName() override;
    void reLayoutActions() override;
    void updateStatusBar() override;
    void showStatusMessage(const QString& text) override;
    void showMessageLater(const QString& text) override;
    void showTriggerImage(const QImage& image) override;
    QWidget* dialogParent() override;

private:
    MainWindow* m_window;
};
