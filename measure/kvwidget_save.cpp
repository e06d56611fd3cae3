// Saving the page image through the page saver: FITS by suffix, else the
// image library in layer mode (measurement block in the file) or burn mode
// (shapes drawn in, and then gone from the page).
#include "measure/kvwidget.h"

#include <QUndoStack>

#include "base/texttable.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpagesaver.h"

bool KvWidget::saveImage(const QString& path, bool withLayer)
{
    m_lastSave = KvMeasureIo::SaveResult::WriteFailed;
    m_lastSaveError.clear();
    if (path.isEmpty() || m_image.isNull())
        return false;

    // The shown image stays as it is until the file is written: the saver
    // draws the watermark and burned shapes into copies. The save dialog has
    // confirmed replacing an existing FITS file.
    const KvPageSaver::Format format = KvPageSaver::formatOf(path, Qt::CaseSensitive);
    const bool fits = format == KvPageSaver::Format::Fits;
    KvPageSaver saver(m_image, m_manager ? m_manager->shapes() : QList<KvShape*>(), m_watermark,
                      m_manager ? m_manager->resolution() : 0.0, m_scale);
    m_lastSave = saver.save(path, format, withLayer ? KvPageSaver::Shapes::Layer : KvPageSaver::Shapes::Burn,
                            true);
    if (m_lastSave != KvMeasureIo::SaveResult::Saved) {
        m_lastSaveError = saver.errorText();
        return false;
    }

    if (withLayer || fits) {
        // The page is saved: what the file cannot hold is not asked about
        // again when the page closes.
        if (QUndoStack* stack = undoStack())
            stack->clear();
        return true;
    }

    // Burn mode: the page now shows what the file holds, without shapes.
    m_image = saver.burnedImage();
    if (m_manager)
        m_manager->clearAll();
    update();
    return true;
}

QString KvWidget::saveFailureText(const QString& path) const
{
    const char* id = m_lastSave == KvMeasureIo::SaveResult::BlockTooLarge ? "ids_savemeasuretoolarge"
                                                                          : "ids_savefilefail2";
    return textWithPathAndReason(id, path, m_lastSaveError);
}
