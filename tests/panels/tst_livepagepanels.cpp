// The flip and chroma panels of the program's own side dock change the
// picture on its own live page: a simulated camera streams into the main
// window, the panels are expanded and clicked as a user would, and the
// live page's canvas image is compared with the one before the click.
// Also: a network camera's frame notices do not pile up in the window's
// queue while its GUI thread is held up.
#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <vector>

#include "app/mainwindow.h"
#include "base/settingsstore.h"
#include "camera/cameraparam.h"
#include "camera/kvcamera.h"
#include "camera/sdkentrytable.h"
#include "kovranam_api.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvvideoview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvnavbar.h"
#include "support_panels.h"
#include "tests/support/simconfig.h"

namespace {
// The network camera's specimen is held still: it would otherwise drift
// further between the reference and the checked picture the slower the
// machine runs.
const char kConfig[] = "[kovracam]\ncameras = colour\n[kovranam]\ncameras = mono\ndrift = 0\n";

// The picture reduced to a small grey grid: the specimen's layout survives,
// the noise and the fine detail do not.
QImage coarse(const QImage& frame)
{
    return frame.convertToFormat(QImage::Format_Grayscale8).scaled(32, 24, Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation);
}

// Mean absolute difference of two coarse pictures, in grey levels.
double distance(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            sum += qAbs(int(p[x]) - int(q[x]));
    }
    return sum / (a.width() * a.height());
}

// Share of pixels whose channels differ by more than the tolerance.
double colouredShare(const QImage& rgb, int tolerance)
{
    qint64 n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* p = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x, p += 3) {
            const int lo = qMin(p[0], qMin(p[1], p[2]));
            const int hi = qMax(p[0], qMax(p[1], p[2]));
            if (hi - lo > tolerance)
                ++n;
        }
    }
    return double(n) / (double(rgb.width()) * rgb.height());
}

// A click on the box's indicator (a check box or radio takes clicks only on
// its indicator and its text, not on the empty rest of its row).
void clickIndicator(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
}

// Expands the panel through its header and waits for the layout to give
// the widget its room.
bool expand(KvPanel* panel, QWidget* widget)
{
    if (panel->isCollapsed())
        QTest::mouseClick(panel->navBar()->collapseButton(), Qt::LeftButton);
    return QTest::qWaitFor([&] { return widget->isVisible() && !widget->rect().isEmpty(); }, kvtest::kWaitMs)
           && !panel->isCollapsed();
}
} // namespace

class TestLivePagePanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void flipMirrorsTheLivePage_data();
    void flipMirrorsTheLivePage();
    void greyChromaGreysTheLivePage();
    void heldUpWindowFindsOneNetworkFrameNotice();

private:
    bool open(eCameraKind kind);
    // A copy of the live page's picture once the camera has delivered a
    // few more frames into it.
    QImage nextLiveImage(int frames = 3);
    // The first live picture that satisfies shows, or a null image when
    // none did within the ceiling.
    QImage liveImageWhere(const std::function<bool(const QImage&)>& shows);

    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
};

void TestLivePagePanels::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(kvtest::writeSimConfig(m_dir, kConfig));
    kvtest::setUpProgram();
}

void TestLivePagePanels::cleanup()
{
    kvtest::closeWindow(m_window);
}

bool TestLivePagePanels::open(eCameraKind kind)
{
    m_window = new MainWindow;
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window, kvtest::kWaitMs))
        return false;
    // Every camera starts at its smallest preview size (the stored index is
    // clamped to the last one).
    for (const KVCamList& e : m_window->ctrlPanel()->camListPanel()->entries())
        writeSetting(e.name.toUtf8().constData(), "PreviewResolution", 99);
    if (!kvtest::openCameraOfKind(m_window, kind))
        return false;
    return qobject_cast<KvVideoView*>(m_window->videoView()) != nullptr;
}

QImage TestLivePagePanels::nextLiveImage(int frames)
{
    KvCamera* cam = m_window->ctrlPanel()->camera();
    auto* live = qobject_cast<KvVideoView*>(m_window->videoView());
    if (!cam || !live)
        return QImage();
    const unsigned target = cam->totalFrames() + unsigned(frames);
    kvtest::waitUntil([&] { return cam->totalFrames() >= target; }, kvtest::kFrameWaitMs);
    if (cam->totalFrames() < target)
        return QImage();
    return live->canvas()->currentImage().copy();
}

QImage TestLivePagePanels::liveImageWhere(const std::function<bool(const QImage&)>& shows)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kvtest::kFrameWaitMs) {
        const QImage img = nextLiveImage(1);
        if (img.isNull())
            return img;
        if (shows(img))
            return img;
    }
    return QImage();
}

void TestLivePagePanels::flipMirrorsTheLivePage_data()
{
    QTest::addColumn<eCameraKind>("kind");
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("usb left-right") << eCameraUsb << true;
    QTest::newRow("usb top-bottom") << eCameraUsb << false;
    QTest::newRow("network left-right") << eCameraNet << true;
    QTest::newRow("network top-bottom") << eCameraNet << false;
}

void TestLivePagePanels::flipMirrorsTheLivePage()
{
    QFETCH(eCameraKind, kind);
    QFETCH(bool, horizontal);
    QVERIFY(open(kind));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    KvFlipPanel* flip = ctrl->flipPanel();
    QVERIFY(!flip->isHidden());
    QCheckBox* box = horizontal ? flip->hFlipBox() : flip->vFlipBox();
    QVERIFY(expand(flip, box));
    QVERIFY(box->isEnabled());
    QVERIFY(!box->isChecked());

    const QImage first = nextLiveImage(5);
    QVERIFY(!first.isNull());
    QCOMPARE(first.size(), ctrl->camera()->frameSize());
    const QImage before = coarse(first);
    const QImage mirrored = before.mirrored(horizontal, !horizontal);
    // The specimen is not symmetric about that axis, or the check could not fail.
    const double asymmetry = distance(before, mirrored);
    QVERIFY2(asymmetry > 2, qPrintable(QString::number(asymmetry)));

    // The picture is noisy: the live page counts as mirrored once it is far
    // nearer the mirrored picture than the unflipped one.
    clickIndicator(box);
    QVERIFY(box->isChecked());
    const CameraParam::Index id = horizontal ? CameraParam::HFlip : CameraParam::VFlip;
    QCOMPARE(ctrl->camera()->currentParams()[id].value, qint64(1));
    const QImage after = liveImageWhere([&](const QImage& img) {
        const QImage c = coarse(img);
        return distance(c, mirrored) < distance(c, before) / 3;
    });
    QVERIFY2(!after.isNull(), "the live page never showed the mirrored picture");
    QVERIFY(distance(coarse(after), mirrored) < asymmetry / 3);

    // Unchecked, the live page comes back the right way round.
    clickIndicator(box);
    QVERIFY(!box->isChecked());
    QCOMPARE(ctrl->camera()->currentParams()[id].value, qint64(0));
    const QImage back = liveImageWhere([&](const QImage& img) {
        const QImage c = coarse(img);
        return distance(c, before) < distance(c, mirrored) / 3;
    });
    QVERIFY2(!back.isNull(), "the live page stayed mirrored");
}

void TestLivePagePanels::greyChromaGreysTheLivePage()
{
    QVERIFY(open(eCameraUsb));
    KvChromaPanel* chroma = m_window->ctrlPanel()->chromaPanel();
    QVERIFY(!chroma->isHidden());
    QVERIFY(expand(chroma, chroma->greyRadio()));
    QVERIFY(chroma->colorRadio()->isChecked());

    const QImage colour = nextLiveImage(5);
    QVERIFY(!colour.isNull());
    // The stained specimen is coloured to begin with.
    QVERIFY2(colouredShare(colour, 3) > 0.2, qPrintable(QString::number(colouredShare(colour, 3))));

    clickIndicator(chroma->greyRadio());
    QVERIFY(chroma->greyRadio()->isChecked());
    QCOMPARE(m_window->ctrlPanel()->camera()->currentParams()[CameraParam::MonochromeEnable].value, qint64(1));
    const QImage grey = liveImageWhere([](const QImage& img) { return colouredShare(img, 1) < 0.001; });
    QVERIFY2(!grey.isNull(), "the live page never turned grey");

    clickIndicator(chroma->colorRadio());
    QVERIFY(chroma->colorRadio()->isChecked());
    const QImage again = liveImageWhere([](const QImage& img) { return colouredShare(img, 3) > 0.2; });
    QVERIFY2(!again.isNull(), "the live page stayed grey");
}

// Each notice pulls the latest frame; one that waits covers every frame
// made after it, so a held-up window finds one, not one per frame.
void TestLivePagePanels::heldUpWindowFindsOneNetworkFrameNotice()
{
    QVERIFY(open(eCameraNet));
    KvCamera* cam = m_window->ctrlPanel()->camera();
    QVERIFY(!nextLiveImage(3).isNull());
    auto pull = sdkEntry<PKovranam_PullImage>(&SdkEntryTable::Kovranam_PullImage);
    QVERIFY(pull);
    const QSize size = cam->frameSize();
    const size_t bytes = size_t((24 * size.width() + 31) / 32 * 4) * size_t(size.height());
    std::vector<uchar> last(bytes), now(bytes);
    for (int round = 0; round < 3; ++round) {
        // No events run here until the camera has made five more frames
        // (each differs from the one before in its noise).
        int w = 0, h = 0, made = 0;
        QCOMPARE(pull(cam->deviceHandle(), last.data(), 24, &w, &h), 0);
        QElapsedTimer held;
        held.start();
        while (made < 5 && held.elapsed() < kvtest::kFrameWaitMs) {
            QThread::msleep(5);
            QCOMPARE(pull(cam->deviceHandle(), now.data(), 24, &w, &h), 0);
            if (now != last) {
                ++made;
                last.swap(now);
            }
        }
        QCOMPARE(made, 5);
        const unsigned before = cam->totalFrames();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(cam->totalFrames(), before + 1);
    }
}

QTEST_MAIN(TestLivePagePanels)
#include "tst_livepagepanels.moc"

