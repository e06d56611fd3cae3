#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include "measure/kvmeasureio.h"

class KvShape;

// Writes one page's picture to a file by the page's save rules, for the
// page's own save and the camera's quick save alike: FITS holds the pixels
// only; any other file gets the page's shapes burned into the pixels or kept
// as the measurement block with the calibration, and the watermark on top of
// everything drawn. Shapes are measured and drawn at the page's zoom and
// calibration and clipped to the saved image, whichever page is current.
// Needs no widget.
class KvPageSaver
{
public:
    // Which writer a file name goes to.
    enum class Format {
        Image, // the image library, by the name's suffix
        Fits
    };
    // What becomes of the page's shapes in an image file.
    enum class Shapes {
        Layer,          // the measurement block: shapes and calibration
        Burn,           // drawn into the pixels; no block
        CalibrationOnly // the block holds the calibration alone (a still of
                        // another size than the picture the shapes were drawn on)
    };

    // image: the page's pixels (not changed: the saver draws into copies).
    // resolution: pixels per metre of the page (0: uncalibrated). scale: the
    // page's zoom, which sizes labels and cosmetic pens of burned shapes.
    KvPageSaver(const QImage& image, const QList<KvShape*>& shapes, const QString& watermark, double resolution,
                double scale);

    // Fits when the text after the last "." of path is "fits" (by the
    // caller's letter-case rule), else Image.
    static Format formatOf(const QString& path, Qt::CaseSensitivity cs);

    // Writes the file. A FITS file replaces an existing one only with
    // overwriteFits. Formats that carry the block get it whole or the save
    // fails (BlockTooLarge); a failure leaves an existing file as it was.
    KvMeasureIo::SaveResult save(const QString& path, Format format, Shapes shapes, bool overwriteFits = false);

    // After a save: the pixels with the burned shapes and without the
    // watermark (the page's image itself for FITS and the block modes).
    const QImage& burnedImage() const { return m_burned; }
    // After a failed save: why the file could not be written, in the
    // system's words (empty when that is not what failed).
    const QString& errorText() const { return m_error; }

private:
    QImage m_image;
    QList<KvShape*> m_shapes;
    QString m_watermark;
    double m_resolution;
    double m_scale;
    QImage m_burned;
    QString m_error;
};
