#pragma once

#include <QPointF>
#include <QString>

#include "base/defaultproperty.h"
#include "measure/shapeinfo.h"

class QWidget;

// What the shapes and the measurement manager need of the main window. The
// main window implements it and installs itself with setInstance; without a
// host the measurement core still works: no current page (zoom 1, handle
// size 8), no calibration, built-in default pens, and the text and property
// dialogs are treated as cancelled.
class KvMeasureHost
{
public:
    virtual ~KvMeasureHost();

    // Zoom of the main window's current page; 0 or below when there is none.
    virtual double currentScale() const = 0;
    // Pixels per metre in force (0 or below: none) and the eLengthUnit shown.
    virtual double currentResolution() const = 0;
    virtual int currentUnit() const = 0;
    // The default pen of a shape type 0 to 24.
    virtual DefaultProperty defaultProperty(int type) const = 0;
    // The current page's view origin and visible image width (the
    // calibration line is laid out from them).
    virtual QPointF viewOrigin() const = 0;
    virtual double visibleImageWidth() const = 0;
    // The text tool's modal dialog: true and *text when accepted.
    virtual bool askShapeText(QString* text) = 0;
    // The property dialog for one shape: true and *info edited when accepted.
    virtual bool editShapeInfo(ShapeInfo* info) = 0;
    // Ctrl held, as the results panel's key handling keeps it.
    virtual bool ctrlHeld() const = 0;
    // The eLengthUnit chosen for calibrated pages, whichever page is current.
    virtual int chosenUnit() const { return currentUnit(); }

    static KvMeasureHost* instance();
    static void setInstance(KvMeasureHost* host);

    // What the measurement core uses, with the fall-backs of a missing host.
    static double scale();          // 0 when no page is current
    static double resolution();     // 0 when none
    static int unit();              // 0 when uncalibrated
    static double unitFactor();     // length of one pixel in the unit in force
    static DefaultProperty defaultPen(int type);

    // While one lives, scale, resolution and unit are those of one page
    // (saving or burning in a page that is not current) instead of the
    // current page's. Scopes nest; the GUI thread only.
    class PageScope
    {
    public:
        PageScope(double scale, double resolution);
        ~PageScope();
        PageScope(const PageScope&) = delete;
        PageScope& operator=(const PageScope&) = delete;

    private:
        const PageScope* m_outer;
        double m_scale;
        double m_resolution;
        int m_unit;
        friend class KvMeasureHost;
    };
};
