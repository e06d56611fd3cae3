#pragma once

#include <QList>
#include <QPointF>
#include <QString>

#include "measure/kvmeasurehost.h"
#include "tests/support/englishtexts.h"

// A scripted main window for the measurement tests: zoom, calibration,
// dialogs and Ctrl state are plain fields. Installs itself while it lives.
class TestMeasureHost : public KvMeasureHost
{
public:
    TestMeasureHost();
    ~TestMeasureHost() override;

    double currentScale() const override { return scale; }
    double currentResolution() const override { return resolution; }
    int currentUnit() const override { return resolution > 0 ? unit : 0; }
    int chosenUnit() const override { return unit; }
    DefaultProperty defaultProperty(int type) const override;
    QPointF viewOrigin() const override { return origin; }
    double visibleImageWidth() const override { return visibleWidth; }
    bool askShapeText(QString* text) override;
    bool editShapeInfo(ShapeInfo* info) override;
    bool ctrlHeld() const override { return ctrl; }

    double scale = 1.0;
    double resolution = 0.0;
    int unit = 0;
    QList<DefaultProperty> pens; // empty: built-in pens
    QPointF origin;
    double visibleWidth = 0;
    bool acceptText = false;
    QString textAnswer;
    bool ctrl = false;
    int textAsked = 0;
};

// Fills the process-wide text table from the source tree's English file
// (tests/support/englishtexts.h).
using kvtest::installEnglishTexts;
