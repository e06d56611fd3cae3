// Live stitching with the stage scanner in the program's own window, ended
// by the user, an unplug, a camera error or the page's close: the page keeps
// the mosaic made so far however many of the stitcher's reports had reached
// it, and it is saved like any page; a run that stitched nothing leaves a
// page with nothing to save, and nothing asks to save it.
#include <QtTest>

#include <QAction>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

#include "base/kvmessagebox.h"
#include "base/texttable.h"
#include "app/kvadvbar.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "camera/kvcamera.h"
#include "kovracam_api.h"
#include "livestitch/kvprocessor.h"
#include "livestitch/kvstitchview.h"
#include "livestitch/kvstitchwidget.h"
#include "measure/kvviewprompt.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvtriggerpanel.h"
#include "support_panels.h"
#include "support_simrig.h"
#include "tests/support/simunplug.h"

namespace {

enum StopKind
{
    StopByUser,       // the stitch button again
    StopByUnplug,     // the camera is pulled out
    StopByCameraError, // the camera reports a failure
    StopByClosingPage, // the stitch page's tab is closed
};

// What the running page's stitcher has made so far: the mosaic rectangle
// and how many of its pixels a blended frame covers (0 while the canvas
// grows, when its coverage cannot be read).
struct Made
{
    QSize bounds;
    qint64 covered = 0;
};

Made madeSoFar(KvStitchView* page)
{
    Made made;
    CKvProcessor* processor = page ? page->canvas()->processor() : nullptr;
    if (!processor)
        return made;
    int x = 0, y = 0, w = 0, h = 0;
    processor->getMosaicRect(x, y, w, h);
    QImage mask(w, h, QImage::Format_Grayscale8);
    if (mask.isNull() || !processor->canvas.copyCoverage(mask.bits(), int(mask.bytesPerLine()), x, y, w, h))
        return made;
    made.bounds = QSize(w, h);
    for (int row = 0; row < h; ++row) {
        const uchar* m = mask.constScanLine(row);
        for (int col = 0; col < w; ++col)
            made.covered += m[col] ? 1 : 0;
    }
    return made;
}

// Pixels of a finished mosaic that show the specimen: what no frame covered
// is plain white in the image.
qint64 picturedPixels(const QImage& mosaic)
{
    const QImage img = mosaic.convertToFormat(QImage::Format_RGB888);
    qint64 n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* p = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x, p += 3)
            n += (p[0] != 255 || p[1] != 255 || p[2] != 255) ? 1 : 0;
    }
    return n;
}

// Share of the canvas on screen that is not the empty page's grey.
double shownShare(QWidget* canvas)
{
    const QImage shot = canvas->grab().toImage().convertToFormat(QImage::Format_RGB888);
    qint64 other = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const uchar* p = shot.constScanLine(y);
        for (int x = 0; x < shot.width(); ++x, p += 3)
            other += (p[0] != 171 || p[1] != 171 || p[2] != 171) ? 1 : 0;
    }
    return shot.isNull() ? 0.0 : double(other) / (double(shot.width()) * shot.height());
}

KvStitchView* stitchPageOf(MainWindow* window)
{
    KvTabWidget* tabs = window->tabWidget();
    for (int i = 0; i < tabs->count(); ++i) {
        if (auto* page = qobject_cast<KvStitchView*>(tabs->widget(i)))
            return page;
    }
    return nullptr;
}

} // namespace

class TestStitchStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void keepsTheMosaicMadeSoFar_data();
    void keepsTheMosaicMadeSoFar();
    void nothingStitchedLeavesNothingToSave_data();
    void nothingStitchedLeavesNothingToSave();

private:
    // Opens the stage scanner and starts stitching; the running page, or
    // null when that failed.
    KvStitchView* startStitching(bool triggerMode);
    // Ends the run on page as how says; the camera's messages on the way.
    QStringList stop(StopKind how, KvStitchView* page);

    QTemporaryDir m_dir;
    std::unique_ptr<kvsim::Rig> m_rig;
    QStringList m_asked;  // the questions and messages of the pages and tabs
    QStringList m_saved;  // files named in the save dialog
    bool m_unplugged = false;
};

void TestStitchStop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    kvsim::setUp("stitch");
    // The user answers yes to every save question and names a new file.
    KvViewPrompt::setAsker([this](QWidget*, const QString& text, int buttons, int) {
        m_asked << text;
        return (buttons & MSG_YES) ? MSG_YES : MSG_OK;
    });
    KvViewPrompt::setSaveNameAsker([this](QWidget*, const QString&, const QString&, const QString&) {
        m_saved << m_dir.filePath(QStringLiteral("mosaic%1.png").arg(m_saved.size() + 1));
        return m_saved.last();
    });
}

void TestStitchStop::init()
{
    m_asked.clear();
    m_saved.clear();
    m_unplugged = false;
    m_rig.reset(new kvsim::Rig);
}

void TestStitchStop::cleanup()
{
    // An unplugged camera comes back before the next case opens it.
    if (m_unplugged && m_rig->ctrl) {
        KvCtrlPanel* ctrl = m_rig->ctrl;
        QVERIFY(QTest::qWaitFor([ctrl] {
            ctrl->enumerateCameras(true);
            return ctrl->camListPanel()->entries().value(0).kind == eCameraUsb;
        }, kvtest::kWaitMs));
    }
    kvtest::closeModalsDuring([this] { m_rig.reset(); });
}

void TestStitchStop::cleanupTestCase()
{
    KvViewPrompt::setAsker(nullptr);
    KvViewPrompt::setSaveNameAsker(nullptr);
}

KvStitchView* TestStitchStop::startStitching(bool triggerMode)
{
    if (!m_rig->open(eCameraUsb, QStringLiteral("Stage Scanner")) || !m_rig->trigger)
        return nullptr;
    if (triggerMode) {
        // Without a trigger the camera sends no frame: nothing can be
        // stitched, however long the run lasts. A frame notice still queued
        // finds no frame to pull.
        m_rig->trigger->triggerModeButton()->click();
        if (!m_rig->trigger->triggerModeButton()->isChecked())
            return nullptr;
    }
    QAction* stitch = m_rig->window->advBar()->stitchAction();
    if (!stitch->isEnabled())
        return nullptr;
    stitch->trigger();
    KvStitchView* page = stitchPageOf(m_rig->window);
    return page && page->isRunning() && page->canvas()->processor() ? page : nullptr;
}

QStringList TestStitchStop::stop(StopKind how, KvStitchView* page)
{
    KvCtrlPanel* ctrl = m_rig->ctrl;
    KvCamera* cam = m_rig->cam;
    return kvtest::closeModalsDuring([&] {
        switch (how) {
        case StopByUser:
            m_rig->window->advBar()->stitchAction()->trigger();
            break;
        case StopByUnplug:
            m_unplugged = kvtest::simUnplugNow(cam, 300);
            (void)QTest::qWaitFor([ctrl] { return !ctrl->isCameraOpen(); }, kvtest::kFrameWaitMs);
            break;
        case StopByCameraError:
            // As the camera library reports a failed camera.
            emit cam->eventOccurred(KOVRACAM_EVENT_ERROR, 0);
            (void)QTest::qWaitFor([ctrl] { return !ctrl->isCameraOpen(); }, kvtest::kFrameWaitMs);
            break;
        case StopByClosingPage: {
            KvTabWidget* tabs = m_rig->window->tabWidget();
            tabs->closeWidgetAt(tabs->indexOf(page));
            break;
        }
        }
        // The camera's message comes once its call has returned.
        if (how == StopByUnplug || how == StopByCameraError) {
            const int answered = kvtest::modalsAnswered();
            (void)QTest::qWaitFor([answered] { return kvtest::modalsAnswered() > answered; }, kvtest::kWaitMs);
        }
    });
}

void TestStitchStop::keepsTheMosaicMadeSoFar_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("pageShown");
    // Behind the live page the stitch page gets no report while the
    // stitcher works on.
    QTest::newRow("user stop, page shown") << int(StopByUser) << true;
    QTest::newRow("user stop, page behind the live page") << int(StopByUser) << false;
    QTest::newRow("unplug, page shown") << int(StopByUnplug) << true;
    QTest::newRow("unplug, page behind the live page") << int(StopByUnplug) << false;
    QTest::newRow("camera error, page shown") << int(StopByCameraError) << true;
    QTest::newRow("camera error, page behind the live page") << int(StopByCameraError) << false;
    QTest::newRow("page closed, saved on the way") << int(StopByClosingPage) << true;
}

void TestStitchStop::keepsTheMosaicMadeSoFar()
{
    QFETCH(int, how);
    QFETCH(bool, pageShown);
    QPointer<KvStitchView> page = startStitching(false);
    QVERIFY(page);
    MainWindow* w = m_rig->window;
    KvTabWidget* tabs = w->tabWidget();
    QCOMPARE(w->currentPage(), static_cast<KvView*>(page.data()));
    if (!pageShown)
        tabs->setCurrentWidget(w->videoView());

    // At least one whole frame is in the mosaic.
    const QSize frame = m_rig->cam->frameSize();
    Made before;
    QTRY_VERIFY_WITH_TIMEOUT((before = madeSoFar(page)).covered >= qint64(frame.width()) * frame.height(),
                             kvtest::kFrameWaitMs);

    const QStringList messages = stop(StopKind(how), page);
    if (how == StopByUnplug)
        QVERIFY(m_unplugged);
    if (how == StopByUnplug || how == StopByCameraError) {
        QVERIFY(!m_rig->ctrl->isCameraOpen());
        const char* id = how == StopByUnplug ? "ids_surpriseremoval" : "ids_streamfail";
        QVERIFY2(messages.filter(textById(id)).size() == 1, qPrintable(messages.join(" | ")));
    }
    QVERIFY2(messages.filter(textById("ids_stitchfail")).isEmpty(), qPrintable(messages.join(" | ")));

    QImage mosaic;
    if (how == StopByClosingPage) {
        // Closing asked once whether to save, and the file has the mosaic.
        QVERIFY(!page);
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_saved.size(), 1);
        mosaic = QImage(m_saved.first());
        QVERIFY(!mosaic.isNull());
    } else {
        QVERIFY(page);
        QVERIFY(!page->isRunning());
        QVERIFY(!page->canvas()->processor());
        // The user looks at the page.
        tabs->setCurrentWidget(page);
        mosaic = page->canvas()->currentImage();
        QVERIFY(!mosaic.isNull());
        QCOMPARE(page->imageSize(), mosaic.size());
        QCOMPARE(w->statusItems().at(4)->text(),
                 QStringLiteral("%1 x %2").arg(mosaic.width()).arg(mosaic.height()));
        // On screen the mosaic fills its share of the canvas at the page's zoom.
        QWidget* canvas = page->canvas();
        const double footprint = qMin(1.0, mosaic.width() * page->scale() / canvas->width())
                                 * qMin(1.0, mosaic.height() * page->scale() / canvas->height());
        const double shown = shownShare(canvas);
        QVERIFY2(footprint > 0 && shown >= 0.9 * footprint,
                 qPrintable(QStringLiteral("%1 of the canvas shows a picture, %2 expected").arg(shown).arg(footprint)));
    }
    // The mosaic as far as it had come, at full resolution.
    QVERIFY2(mosaic.width() >= before.bounds.width() && mosaic.height() >= before.bounds.height(),
             qPrintable(QStringLiteral("%1 x %2, made %3 x %4")
                            .arg(mosaic.width()).arg(mosaic.height())
                            .arg(before.bounds.width()).arg(before.bounds.height())));
    QVERIFY2(picturedPixels(mosaic) >= before.covered * 99 / 100,
             qPrintable(QStringLiteral("%1 pixels of the specimen, %2 covered before the stop")
                            .arg(picturedPixels(mosaic)).arg(before.covered)));
    if (how == StopByClosingPage)
        return;

    // Marked as changed until it is saved, and saved like any page.
    const int index = tabs->indexOf(page);
    QVERIFY(page->isModified());
    QVERIFY(tabs->isPageMarked(index));
    QVERIFY(w->saveAction()->isEnabled());
    w->saveAction()->trigger();
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(" | ")));
    QCOMPARE(m_saved.size(), 1);
    const QImage back = QImage(m_saved.first());
    QCOMPARE(back.size(), mosaic.size());
    QCOMPARE(back.convertToFormat(QImage::Format_RGB888), mosaic.convertToFormat(QImage::Format_RGB888));
    QVERIFY(!page->isModified());
    QVERIFY(!tabs->isPageMarked(index));
    // Saved, it asks nothing when the window closes.
    const QStringList closing = kvtest::closeModalsDuring([w] { w->close(); });
    QVERIFY2(closing.isEmpty() && m_asked.isEmpty(), qPrintable((closing + m_asked).join(" | ")));
    QVERIFY(!w->isVisible());
}

void TestStitchStop::nothingStitchedLeavesNothingToSave_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("user stop") << int(StopByUser);
    QTest::newRow("unplug") << int(StopByUnplug);
    QTest::newRow("camera error") << int(StopByCameraError);
    QTest::newRow("page closed") << int(StopByClosingPage);
}

void TestStitchStop::nothingStitchedLeavesNothingToSave()
{
    QFETCH(int, how);
    QPointer<KvStitchView> page = startStitching(true);
    QVERIFY(page);
    MainWindow* w = m_rig->window;
    KvTabWidget* tabs = w->tabWidget();
    const int index = tabs->indexOf(page);
    // Nothing is marked while nothing is stitched.
    QVERIFY(!page->isModified());
    QCOMPARE(tabs->tabText(index), textById("ids_stitch") + QLatin1Char('1'));

    const QStringList messages = stop(StopKind(how), page);
    if (how == StopByUnplug)
        QVERIFY(m_unplugged);
    QVERIFY2(messages.filter(textById("ids_stitchfail")).isEmpty(), qPrintable(messages.join(" | ")));
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(" | ")));
    if (how == StopByClosingPage) {
        // It closed without a question.
        QVERIFY(!page);
        QVERIFY(m_saved.isEmpty());
        return;
    }

    QVERIFY(page);
    QVERIFY(!page->isRunning());
    tabs->setCurrentWidget(page);
    QVERIFY(page->canvas()->currentImage().isNull());
    QVERIFY(!page->isModified());
    // The live page of a camera that went has gone with it.
    QCOMPARE(tabs->tabText(tabs->indexOf(page)), textById("ids_stitch") + QLatin1Char('1'));
    QVERIFY(!w->saveAction()->isEnabled());
    // An empty grey page without image size or scroll bars.
    QVERIFY(page->imageSizeText().isEmpty());
    QVERIFY(w->statusItems().at(4)->text().isEmpty());
    QVERIFY(page->horizontalBar()->isHidden());
    QVERIFY(page->verticalBar()->isHidden());
    QCOMPARE(shownShare(page->canvas()), 0.0);

    // Closing the window asks nothing for it.
    const QStringList closing = kvtest::closeModalsDuring([w] { w->close(); });
    QVERIFY2(closing.isEmpty() && m_asked.isEmpty(), qPrintable((closing + m_asked).join(" | ")));
    QVERIFY(!w->isVisible());
    QVERIFY(m_saved.isEmpty());
}

QTEST_MAIN(TestStitchStop)
#include "tst_stitchstop.moc"
