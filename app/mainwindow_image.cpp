// The image commands of the main window: open an image file with its
// measurements, save the current page, the frames of a trigger sequence and
// the About box.
#include "app/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>

#include "base/edition.h"
#include "base/fitsreader.h"
#include "base/fitswriter.h"
#include "app/kvfileprompt.h"
#include "base/kvmessagebox.h"
#include "base/kvsavepanel.h"
#include "app/kvtriggeroptiondlg.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtabwidget.h"
#include "base/texttable.h"
#include "base/unithelpers.h"
#include "camera/kvcamera.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvvideoview.h"
#include "measure/kvview.h"
#include "measure/kvviewprompt.h"
#include "panels/kvctrlpanel.h"

namespace {
// The build this edition stands for.
const char kBuildDate[] = "Aug 28 2022";
const char kBuildTime[] = "20:26:09";

bool isFitsName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("fits") || suffix == QLatin1String("fit") || suffix == QLatin1String("fts");
}

// name with "(n)" in front of its extension.
QString numberedName(const QString& name, int n)
{
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString tag = QStringLiteral("(%1)").arg(n);
    if (dot <= slash + 1)
        return name + tag;
    return name.left(dot) + tag + name.mid(dot);
}
} // namespace

QString MainWindow::openImageFilter()
{
    return QStringLiteral("*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.fits");
}

void MainWindow::onOpenImage()
{
    if (!QFileInfo(m_settings.defaultWorkDir).isDir())
        m_settings.defaultWorkDir = QDir::homePath();
    const QString path = KvFilePrompt::openFileName(nullptr, QString(), m_settings.defaultWorkDir, openImageFilter());
    onShowImage(QFileInfo(path));
}

void MainWindow::onShowImage(QFileInfo fileinfo)
{
    const QString path = fileinfo.filePath();
    if (path.isEmpty())
        return;
    if (selectTabByPath(path))
        return;

    QImage image;
    const bool fits = isFitsName(path);
    if (fits) {
        image = FitsReader::read(path);
    } else {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        // The size from the header, before any pixel is decoded: an image
        // beyond the bound the FITS reader keeps is refused with a reason.
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * qint64(size.height()) > FitsReader::kMaxPixels) {
            KvViewPrompt::ask(this, textWithPath("ids_imagetoolarge", QDir::toNativeSeparators(path)), MSG_OK, MSG_OK);
            return;
        }
        image = reader.read();
    }
    if (image.isNull()) {
        KvViewPrompt::ask(this, textWithPath("ids_openimagefail", QDir::toNativeSeparators(path)), MSG_OK, MSG_OK);
        return;
    }

    KvImageView* page = createImageView(false);
    page->filePath = path;

    // A FITS file holds no measurement block.
    double resolution = 0.0;
    int skipped = 0;
    bool refused = false;
    QList<KvShape*> shapes;
    if (!fits)
        shapes = KvMeasureIo::instance().readFromFile(path, &resolution, &skipped, &refused);
    // A damaged block can give any number: only a resolution a microscope
    // can have is taken, anything else but 0 (none) is said.
    QStringList notes;
    if (refused || (resolution != 0.0 && !isPlausibleResolution(resolution))) {
        resolution = 0.0;
        notes << textById("ids_measureresrange");
    }
    if (skipped > 0)
        notes << QString(textById("ids_measureskipped")).replace(QLatin1String("%1"), QString::number(skipped));

    addView(page, fileinfo.fileName(), image.width(), image.height(), resolution, true);
    if (m_tabWidget->indexOf(page) < 0) {
        qDeleteAll(shapes);
        delete page;
        return;
    }
    page->setImage(image);
    if (KvMeasureManager* m = page->measureManager()) {
        // The rows of all shapes are built in one pass.
        m_measureInfo->beginBatch();
        m->setShapes(shapes);
        m->refresh();
        m_measureInfo->endBatch();
    } else {
        qDeleteAll(shapes);
    }
    m_settings.defaultWorkDir = fileinfo.absolutePath();
    updateStatusBar();
    if (!notes.isEmpty())
        KvViewPrompt::ask(this, notes.join(QLatin1Char('\n')), MSG_OK, MSG_OK);
}

void MainWindow::onSaveImage()
{
    auto* page = qobject_cast<KvView*>(m_tabWidget->currentWidget());
    if (!page)
        return;
    const QString name = page->saveTo(false, m_settings.measureWithLayer);
    if (name.isEmpty() || page->viewType() == eVideoView)
        return;
    const int index = m_tabWidget->indexOf(page);
    if (index >= 0) {
        m_tabWidget->setPageTitle(index, name);
        m_tabWidget->setPageModified(index, page->isModified());
        // From now on the page shows the file it was saved as.
        if (auto* image = qobject_cast<KvImageView*>(page))
            m_tabWidget->setPagePath(index, image->filePath);
    }
    m_saveAct->setEnabled(false);
}

KvSavePanel* MainWindow::triggerSavePanel()
{
    return m_triggerDlg->savePanel();
}

void MainWindow::onMultiTrigger(QImage img)
{
    if (m_currentPage && m_currentPage->viewType() == eVideoView)
        m_fpsItem->setText(m_ctrlPanel->videoInfoText());
    if (img.isNull())
        return;

    switch (m_settings.triggerShowMode) {
    case eTriggerShowLive:
        for (int i = 0; i < m_tabWidget->count(); ++i) {
            auto* page = qobject_cast<KvView*>(m_tabWidget->widget(i));
            if (page && page->viewType() == eVideoView) {
                if (qobject_cast<KvVideoView*>(page))
                    page->setImage(img);
                break;
            }
        }
        break;
    case eTriggerShowPages: {
        KvImageView* page = createImageView(true);
        addView(page, QString(), img.width(), img.height(), 0.0, true);
        if (m_tabWidget->indexOf(page) < 0) {
            delete page;
            return;
        }
        page->setImage(img);
        break;
    }
    case eTriggerShowFiles:
        writeTriggerFrame(img);
        break;
    default:
        break;
    }
}

void MainWindow::writeTriggerFrame(const QImage& img)
{
    // After a frame that could not be written the others are not tried
    // (the folder or the disk that refused one refuses the next): each is
    // dropped and counted until the user acts.
    if (m_triggerSavesStopped) {
        dropTriggerFrame(QString());
        return;
    }
    // The frames arrive from inside the camera's frame handler: a message
    // waits until that has returned.
    QString name = triggerSavePanel()->makeFileName(SaveSettings::Image);
    if (name.isEmpty()) {
        dropTriggerFrame(QStringLiteral("Failed to make path"));
        return;
    }
    if (QFileInfo::exists(name)) {
        const QString base = name;
        for (int n = 0; QFileInfo::exists(name); ++n)
            name = numberedName(base, n);
    }
    QString reason;
    bool written = false;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.mid(dot + 1) == QLatin1String("fits")) {
        const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
        const QByteArray path = name.toUtf8();
        written = FitsWriter::instance().writeFitsImage(path.constData(), rgb.width(), rgb.height(),
                                                        rgb.constBits(), 3, 8, false, &reason);
    } else {
        // Whole or not at all: a failure leaves no partial file.
        written = KvMeasureIo::instance().saveImage(img, name, false, 0.0, {}, &reason)
                  == KvMeasureIo::SaveResult::Saved;
    }
    if (!written)
        dropTriggerFrame(textWithPathAndReason("ids_savefilefail2", QDir::toNativeSeparators(name), reason));
}

void MainWindow::dropTriggerFrame(const QString& message)
{
    // The first frame lost says why, once; the status bar counts the rest.
    if (!m_triggerSavesStopped) {
        m_triggerSavesStopped = true;
        m_triggerDropped = 0;
        showMessageLater(message);
    }
    ++m_triggerDropped;
    if (KvCamera* camera = m_ctrlPanel ? m_ctrlPanel->camera() : nullptr)
        camera->noteTriggerFrameLost();
    m_triggerStatus = QString(textById("ids_trigframesdropped")).replace(QLatin1String("%1"),
                                                                          QString::number(m_triggerDropped));
    statusBar()->showMessage(m_triggerStatus);
}

void MainWindow::resumeTriggerSaves()
{
    if (!m_triggerSavesStopped)
        return;
    m_triggerSavesStopped = false;
    m_triggerDropped = 0;
    if (statusBar()->currentMessage() == m_triggerStatus)
        statusBar()->clearMessage();
    m_triggerStatus.clear();
}

QString MainWindow::aboutText()
{
#ifdef Q_OS_WIN
    const QString platform = QStringLiteral("Windows x64");
#else
    const QString platform = QStringLiteral("Linux x64");
#endif
    QString text = QStringLiteral("<p>") + QString::fromLatin1(oemCompanyName())
        + QStringLiteral(" imaging software for microscope cameras.");
    text += QStringLiteral("<p>") + textById("ids_built") + QStringLiteral(": ") + QLatin1String(kBuildDate)
        + QLatin1Char(' ') + QLatin1String(kBuildTime);
    text += QStringLiteral("<p>") + textById("ids_version") + QStringLiteral(": ") + platform + QLatin1Char(' ')
        + QString::fromLatin1(oemVersion()) + QLatin1Char('.') + QString::fromLatin1(oemBuildVersion());
    const QString web = QString::fromLatin1(oemWebAddress());
    if (web.size() > 1)
        text += QStringLiteral("<p><a href = ") + web + QStringLiteral(" >") + web + QStringLiteral("</a>");
    return text;
}

void MainWindow::onOpenAbout()
{
    KvViewPrompt::ask(this, aboutText(), MSG_OK, MSG_OK);
}
