#pragma once

#include "measure/kvmeasurehost.h"

class MainWindow;

// What the shapes and the measurement managers ask of the main window: the
// current page's zoom and geometry, the calibration in force, default pens
// and the text dialog.
class MainWindowMeasureHost : public KvMeasureHost
{
public:
    explicit MainWindowMeasureHost(MainWindow* window);

    double currentScale() const override;
    double currentResolution() const override;
    int currentUnit() const override;
    DefaultProperty defaultProperty(int type) const override;
    QPointF viewOrigin() const override;
    double visibleImageWidth() const override;
    bool askShapeText(QString* text) override;
    bool editShapeInfo(ShapeInfo* info) override;
    bool ctrlHeld() const override;
    int chosenUnit() const override;

private:
    MainWindow* m_window;
};
