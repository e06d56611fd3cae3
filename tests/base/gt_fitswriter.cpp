/*
 * Saves small images, and one large one, through FitsWriter and examines the files that result.
 * Most tests read the pixels back with CFITSIO through readFits(), and several also have the
 * separate tool fitsverify judge the format. Others look at the folder, to see that a refused save
 * leaves files as they were and that no extra file appears. Each test writes into a temporary
 * folder of its own, while all of them use the one FitsWriter instance. The memory test reads and
 * resets counters under /proc and so needs Linux.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fitsio.h>

#include "base/fitswriter.h"
#include "base/texttable.h"
#include "tests/support/kvtestwait.h"

namespace {
// What a file holds, with pixels as double whatever their stored type, so that one comparison
// serves all types. The 64-bit values used below are small enough to be exact in a double.
struct FitsContents
{
    int bitpix = 0;
    int naxis = 0;
    long axes[3] = { 0, 0, 0 };
    std::vector<double> values; // every pixel, plane after plane
};

// Reads a FITS primary image back plane by plane. The name is taken literally.
bool readFits(const QString& path, FitsContents& out)
{
    int status = 0;
    fitsfile* f = nullptr;
    // fits_open_file() would read brackets and other signs in the name as instructions; this call
    // opens the file of exactly that name.
    fits_open_diskfile(&f, QFile::encodeName(path).constData(), READONLY, &status);
    if (status)
        return false;
    fits_get_img_param(f, 3, &out.bitpix, &out.naxis, out.axes, &status);
    // An image with two axes counts as a single plane, so the loop reads it like the first plane
    // of a colour image.
    const long planes = out.naxis == 3 ? out.axes[2] : 1;
    const LONGLONG count = LONGLONG(out.axes[0]) * out.axes[1];
    for (long p = 1; p <= planes && status == 0; ++p) {
        std::vector<double> plane(static_cast<size_t>(count));
        // CFITSIO counts pixels from 1, and p moves along the third axis.
        LONGLONG first[3] = { 1, 1, p };
        int anynul = 0;
        fits_read_pixll(f, TDOUBLE, first, count, nullptr, plane.data(), &anynul, &status);
        // Also reached when the read has just failed. The loop then ends and the result is false,
        // so the caller must not use the contents.
        out.values.insert(out.values.end(), plane.begin(), plane.end());
    }
    // Closing gets a status of its own, so that the result tells about the reading alone.
    int closeStatus = 0;
    fits_close_file(f, &closeStatus);
    return status == 0;
}

// fitsverify's verdict on the file: empty when it finds nothing. The tool
// is one of the packages the build needs; without it the check fails.
std::string verify(const QString& path)
{
    const QString exe = QStandardPaths::findExecutable("fitsverify");
    if (exe.isEmpty())
        return "fitsverify is not installed (tools/packages.txt lists it)";
    QProcess p;
    p.start(exe, { "-q", path });
    // Also false when the tool could not be started, so that case ends here too.
    if (!p.waitForFinished(kvtest::kWaitMs))
        return "fitsverify did not finish";
    const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "fitsverify failed: " + out.toStdString();
    return {};
}

// A macro and not a function, so that a failure is reported at the line of the test that used it.
// The do-while makes it one statement, and the test goes on after a failure.
#define EXPECT_VERIFIES(path)                                              \
    do {                                                                   \
        const std::string problem = verify(path);                          \
        EXPECT_TRUE(problem.empty()) << problem;                           \
    } while (0)

FitsWriter& writer() { return FitsWriter::instance(); }
} // namespace

TEST(FitsWriter, RgbImageBecomesThreePlanesWithoutPadding)
{
    QTemporaryDir dir;
    // 3 x 2 RGB888: rows of 9 bytes followed by 3 padding bytes (0xEE).
    const uchar data[24] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,
                             10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE };
    const QString path = dir.path() + "/rgb.fits";
    // No row length is passed, so the writer has to work it out: 9 bytes of pixels are rounded up
    // to 12. A 238 (0xEE) among the values would mean that padding was taken for pixels.
    ASSERT_TRUE(writer().writeFitsImage(path.toUtf8().constData(), 3, 2, data, 3, 8));
    EXPECT_VERIFIES(path);
    FitsContents c;
    ASSERT_TRUE(readFits(path, c));
    EXPECT_EQ(c.bitpix, 8);
    EXPECT_EQ(c.naxis, 3);
    EXPECT_EQ(c.axes[0], 3);
    EXPECT_EQ(c.axes[1], 2);
    EXPECT_EQ(c.axes[2], 3);
    // Plane c holds data[12 * y + 3 * x + c], top row first. The fourth green value is x = 0, y =
    // 1, c = 1: data[13], which is 11.
    const std::vector<double> expected = { 1, 4, 7, 10, 13, 16,   // red
                                           2, 5, 8, 11, 14, 17,   // green
                                           3, 6, 9, 12, 15, 18 }; // blue
    EXPECT_EQ(c.values, expected);
}

TEST(FitsWriter, ElementTypesAndChannelCounts)
{
    QTemporaryDir dir;
    const int w = 5, h = 3;
    {   // one channel of 8 bits: two axes
        // Five pixels of one byte take a row of 8 bytes; the three left over keep 0xEE.
        std::vector<uchar> px(size_t(8 * h), 0xEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[size_t(8 * y + x)] = uchar(200 + 10 * y + x);
        const QString path = dir.path() + "/grey.fits";
        ASSERT_TRUE(writer().writeFitsImage(path.toUtf8().constData(), w, h, px.data(), 1, 8));
        EXPECT_VERIFIES(path);
        FitsContents c;
        ASSERT_TRUE(readFits(path, c));
        EXPECT_EQ(c.naxis, 2);
        ASSERT_EQ(c.values.size(), size_t(w * h));
        EXPECT_EQ(c.values[0], 200);
        // Row 2, column 4 was set to 200 + 20 + 4 = 224.
        EXPECT_EQ(c.values[size_t(w * h - 1)], 224);
    }
    {   // four float channels
        std::vector<float> px(size_t(w * 4 * h));
        // Steps of a half from -3.25 are exact in a float, so the values read back can be
        // foretold, negative ones included.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = float(i) * 0.5f - 3.25f;
        const QString path = dir.path() + "/float4.fits";
        ASSERT_TRUE(writer().writeFitsImage(path.toUtf8().constData(), w, h, px.data(), 4, -32));
        EXPECT_VERIFIES(path);
        FitsContents c;
        ASSERT_TRUE(readFits(path, c));
        EXPECT_EQ(c.bitpix, -32);
        EXPECT_EQ(c.axes[2], 4);
        // plane 4, last pixel: element (w*h-1)*4 + 3
        EXPECT_FLOAT_EQ(float(c.values.back()), px.back());
        // Each plane has 15 pixels, so index 15 opens the second one: channel 1 of the first
        // pixel, px[1] = -2.75.
        EXPECT_FLOAT_EQ(float(c.values[size_t(w * h)]), px[1]); // plane 2, first pixel
    }
    {   // signed integers of 16, 32 and 64 bits (rows of 3 pixels are 4-byte aligned already)
        // The two ends of the 16-bit range would show a lost sign or swapped bytes at once.
        const int16_t p16[3] = { -32768, 0, 32767 };
        const int32_t p32[3] = { -2000000000, 1, 2000000000 };
        const int64_t p64[3] = { -5, 7, 1000000 };
        const struct { int bitpix; const void* data; double v0, v2; } cases[] = {
            { 16, p16, -32768, 32767 }, { 32, p32, -2000000000.0, 2000000000.0 }, { 64, p64, -5, 1000000 },
        };
        for (const auto& k : cases) {
            const QString path = dir.path() + QString("/int%1.fits").arg(k.bitpix);
            ASSERT_TRUE(writer().writeFitsImage(path.toUtf8().constData(), 3, 1, k.data, 1, k.bitpix)) << k.bitpix;
            EXPECT_VERIFIES(path);
            FitsContents c;
            ASSERT_TRUE(readFits(path, c));
            EXPECT_EQ(c.bitpix, k.bitpix);
            ASSERT_EQ(c.values.size(), 3u);
            EXPECT_EQ(c.values[0], k.v0) << k.bitpix;
            EXPECT_EQ(c.values[2], k.v2) << k.bitpix;
        }
    }
}

TEST(FitsWriter, NamesAreTakenLiterally)
{
    QTemporaryDir dir;
    const uchar px[4] = { 9, 8, 7, 0 };
    // To CFITSIO's extended file names, round brackets name an output file, square ones pick a
    // part of the file, a leading ! overwrites and .gz compresses. Here each has to be plain text,
    // as do the space, the plus and the two-byte UTF-8 letters.
    for (const char* name : { "0001(1).fits", "a[1].fits", "!bang.fits", "sp ace+x.fits", "img.fits.gz",
                              "\xc3\xa9t\xc3\xa9.fits" }) {
        const QString path = dir.path() + "/" + QString::fromUtf8(name);
        ASSERT_TRUE(writer().writeFitsImage(path.toUtf8().constData(), 1, 1, px, 3, 8)) << name;
        EXPECT_TRUE(QFile::exists(path)) << name;
        FitsContents c;
        ASSERT_TRUE(readFits(path, c)) << name;
        EXPECT_EQ(c.values, (std::vector<double>{ 9, 8, 7 })) << name;
    }
    // Six names, six files. Hidden files are counted too, so a scratch file whose name starts with
    // a dot would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 6) << "nothing else was written";
}

TEST(FitsWriter, ExistingFileIsReplacedOnlyWhenConfirmed)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/keep.fits";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a fits file");
    }
    const uchar px[4] = { 1, 2, 3, 0 };
    // Called without the last argument, the writer has to refuse, and the bytes read next prove
    // that the old file was not even emptied.
    EXPECT_FALSE(writer().writeFitsImage(path.toUtf8().constData(), 1, 1, px, 3, 8));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("not a fits file"));
    }
    EXPECT_TRUE(writer().writeFitsImage(path.toUtf8().constData(), 1, 1, px, 3, 8, true));
    FitsContents c;
    ASSERT_TRUE(readFits(path, c));
    EXPECT_EQ(c.values, (std::vector<double>{ 1, 2, 3 }));
    // Replacing must end with the one file under its own name, whatever was used on the way.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no scratch file left behind";
}

// Why a file that is there is not replaced is said in the user's language.
TEST(FitsWriter, ExistingFileIsSaidInTheTextsLanguage)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/keep.fits";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    TextTable texts{ { "ids_fileexists", "Es gibt schon eine Datei dieses Namens." } };
    installTextTable(texts);
    const uchar px[4] = { 1, 2, 3, 0 };
    QString error;
    EXPECT_FALSE(writer().writeFitsImage(path.toUtf8().constData(), 1, 1, px, 3, 8, false, &error));
    EXPECT_EQ(error.toStdString(), "Es gibt schon eine Datei dieses Namens.");
    error.clear();
    // The QImage entry has to give the same reason as the raw one. The text was cleared before, so
    // an old message cannot pass for a new one.
    EXPECT_FALSE(writer().writeImage(path, QImage(2, 2, QImage::Format_RGB888), false, &error));
    EXPECT_EQ(error.toStdString(), "Es gibt schon eine Datei dieses Namens.");
    // Only EXPECT checks stand between installing the table and this line, so it is always
    // reached. A failing ASSERT would return early and leave the table installed for later tests.
    releaseTextTable();
}

namespace {
// A field of the process's status in kB ("VmRSS", "VmHWM"); -1 without it.
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The key ends in a colon, so a longer field name cannot match. From "VmRSS:   1234 kB"
        // the rest is trimmed to "1234 kB" and its first word gives 1234.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}
} // namespace

// The memory a save takes beside the image, measured, not timed: the file
// is built in CFITSIO's buffer (about the image's size) from one plane at a
// time (a third of it) and written from that buffer, about 1.4 times the
// image in all. A copy of the file beside the buffer took twice the image
// (a 12000 x 12000 colour mosaic peaked at three times its size).
TEST(FitsWriter, ColourImageIsWrittenFromCfitsiosOwnBuffer)
{
    QTemporaryDir dir;
    QImage img(3000, 3000, QImage::Format_RGB888);
    quint32 v = 7;
    for (int y = 0; y < img.height(); ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < img.width() * 3; ++x) {
            // The product wraps at 32 bits, which unsigned arithmetic allows, and the top byte is
            // used. Writing every byte also makes the image's memory resident before the measuring
            // starts; otherwise it could be counted as the save's.
            v = v * 1103515245u + 12345u;
            row[x] = uchar(v >> 24);
        }
    }
    const double imageBytes = double(img.sizeInBytes());
    // The peak starts again from the resident set of now.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(reset.open(QIODevice::WriteOnly)) << "the peak resident set cannot be reset";
    ASSERT_EQ(reset.write("5"), 1);
    // QFile buffers the write, so closing is what hands the 5 to the kernel and resets the peak.
    // It has to come before the resident size is read.
    reset.close();
    const long before = statusKb("VmRSS");
    // Also stops at the -1 that statusKb() gives when the field cannot be read.
    ASSERT_GT(before, 0);

    ASSERT_TRUE(writer().writeImage(dir.path() + "/mosaic.fits", img));
    // The kernel keeps the highest value, so it can be read after the save has given its memory
    // back.
    const long peak = statusKb("VmHWM");
    const double taken = double(peak - before) * 1024.0;
    // The image has 27,000,000 bytes, so the limit is 45,900,000: above the expected 1.4 times,
    // below the two times that a second copy would take.
    EXPECT_LT(taken, 1.7 * imageBytes) << "the save took " << taken / imageBytes << " times the image's size";
    // One block of header, the data in whole blocks.
    const qint64 data = (qint64(imageBytes) + 2879) / 2880 * 2880;
    // The data fill 9375 blocks of 2880 bytes exactly, so the rounding adds nothing and the file
    // has 27,002,880 bytes.
    EXPECT_EQ(QFileInfo(dir.path() + "/mosaic.fits").size(), 2880 + data);
}

TEST(FitsWriter, BadInputGivesFalseAndNoFile)
{
    QTemporaryDir dir;
    const uchar px[16] = {};
    const QString path = dir.path() + "/bad.fits";
    const QByteArray p = path.toUtf8();
    // Each call is wrong in one way only: no pixels, no width, a negative height, two channels, no
    // name, and a folder that does not exist and must not be made.
    EXPECT_FALSE(writer().writeFitsImage(p.constData(), 1, 1, nullptr, 3, 8));
    EXPECT_FALSE(writer().writeFitsImage(p.constData(), 0, 1, px, 3, 8));
    EXPECT_FALSE(writer().writeFitsImage(p.constData(), 1, -1, px, 3, 8));
    EXPECT_FALSE(writer().writeFitsImage(p.constData(), 1, 1, px, 2, 8));
    EXPECT_FALSE(writer().writeFitsImage(nullptr, 1, 1, px, 3, 8));
    EXPECT_FALSE(writer().writeFitsImage((dir.path() + "/missing/dir/x.fits").toUtf8().constData(), 1, 1, px, 3, 8));
    // The four calls that were given this path are covered by the one check.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(FitsWriter, QImageConvenience)
{
    QTemporaryDir dir;
    QImage img(4, 2, QImage::Format_RGB32);
    img.fill(QColor(10, 20, 30));
    // Only the last pixel differs: index 1 * 4 + 3 = 7 in each plane of 8, hence 7, 15 and 23
    // below. A wrong row or channel order would put its colours elsewhere.
    img.setPixelColor(3, 1, QColor(200, 100, 50));
    const QString path = dir.path() + "/img.fits";
    ASSERT_TRUE(writer().writeImage(path, img));
    FitsContents c;
    ASSERT_TRUE(readFits(path, c));
    ASSERT_EQ(c.values.size(), 24u);
    EXPECT_EQ(c.values[0], 10);
    EXPECT_EQ(c.values[7], 200);
    EXPECT_EQ(c.values[15], 100);
    EXPECT_EQ(c.values[23], 50);
    // A null image has no pixels to save and must be refused like other bad input.
    EXPECT_FALSE(writer().writeImage(dir.path() + "/null.fits", QImage()));
}
