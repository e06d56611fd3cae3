#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class KvShape;
class QImage;

// The measurement layer of saved images: a binary block (little-endian,
// behind a 16-byte marker) in the Exif tag "Exif.Photo.MakerNote", and the
// drawing of the watermark and of burned-in shapes. Stateless; one instance.
class KvMeasureIo
{
public:
    // How a whole image save ended.
    enum class SaveResult {
        Saved,
        WriteFailed,   // not encoded or not written: the old file is as it was
        BlockTooLarge  // the format cannot hold the measurement block
    };

    static KvMeasureIo& instance();

    // Saves image in the format of path's suffix (quality 100) with the
    // measurement block of shapes and resolution when withBlock (and there
    // is something to keep). The file is written beside the target and
    // replaces it only once it is complete and holds the whole block, so a
    // failure leaves an existing file untouched and no partial file behind.
    // *error (when given) is why the file could not be written (empty when
    // it was, and for a failure before writing).
    SaveResult saveImage(const QImage& image, const QString& path, bool withBlock, double resolution,
                         const QList<KvShape*>& shapes, QString* error = nullptr);
    // Whether a block is due for these shapes and resolution.
    static bool blockDue(double resolution, const QList<KvShape*>& shapes);

    // Writes the block into the image file; false when a block was due and
    // the file does not hold it afterwards (nothing is due for no shapes
    // and no resolution). What was written is read back, as the library
    // drops a block that does not fit the format with a warning only; on
    // failure the file stays as it was.
    bool writeToFile(const QString& path, double resolution, const QList<KvShape*>& shapes);
    // The shapes of the file's block (new objects owned by the caller);
    // *resolution is set only when a block was parsed; *skipped (when
    // given) is the number of stored records that gave no shape, and
    // *refusedResolution whether the stored resolution was none a page can
    // take (not a number, infinite or negative: read as 0).
    QList<KvShape*> readFromFile(const QString& path, double* resolution, int* skipped = nullptr,
                                 bool* refusedResolution = nullptr);

    void drawWatermark(const QString& text, QImage* image);
    void burnShapes(const QList<KvShape*>& shapes, QImage* image);

    // The block's pieces, headless.
    static const unsigned char kOuterMarker[16];
    static const unsigned char kInnerMarker[16];
    // Byte layout: inner marker, digest and total size; the body's header;
    // each record's header, with the shape's name at kNameOffset in
    // kNameUnits UTF-16 units (the terminating 0 included).
    static constexpr int kBlockHeader = 36;
    static constexpr int kBodyHeader = 156;
    static constexpr int kRecordHeader = 197;
    static constexpr int kNameOffset = 69;
    static constexpr int kNameUnits = 64;
    // Record kinds of the block (the number at record offset 4).
    enum eRecordKind : int {
        eRecordPoint = 0,
        eRecordAngle = 1,
        eRecordBox = 3, // rectangle, ellipse, lines and arrow
        eRecordPolygon = 6,
        eRecordText = 7,
        eRecordParallels = 8, // parallels and perpendiculars
        eRecordCircle = 10,
        eRecordArc = 11,
        eRecordAnnulus = 12,
        eRecordTwoCircles = 13,
        eRecordScaleBar = 15,
        eRecordCurve = 16,
    };
    // The form, the first number of a record body, within a kind.
    enum eBoxForm : int {
        eFormRect = 0,
        eFormEllipse = 2,
        eFormLine = 3, // free line, or arrow with the arrow flag
        eFormVLine = 4,
        eFormHLine = 5,
    };
    enum eParallelsForm : int {
        eFormParallel = 0,
        eForm4PtVertical = 1,
        eFormVertical = 2,
        eFormTwoParallels = 3,
    };
    enum eCircleForm : int {
        eFormCircle = 0,
        eForm2PtCircle = 1,
        eForm3PtCircle = 2,
        eFormAnnulus = 4,
        eFormTwoCircles = 5,
        eForm3PtTwoCircles = 6,
    };
    // The Exif tag that carries the block.
    static constexpr const char* kTagKey = "Exif.Photo.MakerNote";
    static int blockSize(const QList<KvShape*>& shapes);
    // Inner marker, digest, total size and body.
    static QByteArray buildBlock(const QList<KvShape*>& shapes, double resolution);
    // The whole tag value: outer marker and block.
    static QByteArray buildTagValue(const QList<KvShape*>& shapes, double resolution);
    static void writeRecordHeader(QByteArray* out, const KvShape* shape, int recordSize);
    // Reads a block (after the outer marker); bad records (of a kind, form,
    // size or point count that does not fit) are skipped and counted in
    // *skipped, as are all records behind a negative record count; a
    // refused resolution is read as 0 and flagged in *refusedResolution. A
    // block too short for its header gives no shapes and false. Shapes
    // carry the names stored with them (empty when the record holds none).
    static bool parseBlock(const QByteArray& block, double* resolution, QList<KvShape*>* shapes,
                           int* skipped = nullptr, bool* refusedResolution = nullptr);
    // Reads a whole tag value; false when the marker or block is missing.
    static bool parseTagValue(const QByteArray& value, double* resolution, QList<KvShape*>* shapes,
                              int* skipped = nullptr, bool* refusedResolution = nullptr);

private:
    KvMeasureIo() = default;
    // Puts the block into the encoded image file in bytes and reads it
    // back: Saved when the bytes now hold it whole.
    static SaveResult embedBlock(QByteArray* bytes, double resolution, const QList<KvShape*>& shapes);
    // Replaces the file at path by bytes, only once they are all written;
    // empty, or why not.
    static QString commitFile(const QString& path, const QByteArray& bytes);
};
