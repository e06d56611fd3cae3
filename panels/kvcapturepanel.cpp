/*
 * Supplies the parts that the capture panel variants share: the snapshot and record buttons and
 * the two resolution lists. A variant calls buildButtonRow and addResolutionRows while building
 * its content; until then the control pointers are null, and the setters here ignore calls for
 * controls that do not exist. User actions leave as signals, and the container sets the state back
 * through the setters.
 */
#include "panels/kvcapturepanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/appglobals.h"
#include "base/texttable.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvnavbar.h"

// Does not call initPanel, unlike the complete panels: the content comes from a variant, whose
// overrides cannot be reached while this base constructor runs.
KvCapturePanel::KvCapturePanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
}

// Null when the owner is not a KvCtrlPanel, so callers must check the result.
KvCtrlPanel* KvCapturePanel::owner() const
{
    return qobject_cast<KvCtrlPanel*>(m_owner);
}

void KvCapturePanel::createNavBar()
{
    m_iconPath = QStringLiteral(":/images/res.png");
    m_title = textById("ids_capres");
    m_navBar = new KvNavBar(makeHeaderIcon(m_iconPath), m_title, m_owner);
}

void KvCapturePanel::buildButtonRow(QVBoxLayout* layout)
{
    const int big = dpiScaled(48);
    const QSize iconSize(dpiScaled(45), dpiScaled(45));
    m_snapButton = new QPushButton(QIcon(QStringLiteral(":/images/capture.png")), textById("ids_snap"), m_owner);
    m_recordButton = new QPushButton(QIcon(QStringLiteral(":/images/record_start.png")), textById("ids_reco"), m_owner);
    for (QPushButton* b : { m_snapButton, m_recordButton }) {
        // Both start disabled, which also keeps their shortcuts from acting, until ItemSnap or
        // ItemRecord is enabled.
        b->setEnabled(false);
        b->setFixedHeight(big);
        b->setIconSize(iconSize);
    }
    m_snapButton->setShortcut(QKeySequence(Qt::Key_F8));
    m_recordButton->setShortcut(QKeySequence(Qt::Key_F9));
    // The buttons are not checkable, so the signal's flag is a constant false.
    connect(m_snapButton, &QPushButton::clicked, this, [this] { emit clickedBtnCapture(false); });
    connect(m_recordButton, &QPushButton::clicked, this, [this] { emit clickedBtnRecord(false); });

    auto* row = new QHBoxLayout;
    row->addWidget(m_snapButton);
    row->addWidget(m_recordButton);
    layout->addLayout(row);
}

// Labels take column 0; with span 3 the boxes cover columns 1 to 3.
void KvCapturePanel::addResolutionRows(QGridLayout* grid, int span)
{
    m_previewBox = new QComboBox;
    m_snapBox = new QComboBox;
    auto* live = new QLabel(textById("IDD_CAMERATRIGGER.live"));
    auto* snap = new QLabel(textById("ids_snap") + QLatin1Char(':'));
    grid->addWidget(live, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_previewBox, 0, 1, 1, span);
    grid->addWidget(snap, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_snapBox, 1, 1, 1, span);
    // currentIndexChanged also fires for changes made from code, so filling, clearing or setting a
    // list is forwarded like a user's choice. QOverload picks the version that carries the index.
    connect(m_previewBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvCapturePanel::curPrevResIndexChanged);
    connect(m_snapBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvCapturePanel::curSnapResIndexChanged);
}

// The virtual entry point; a variant that overrides it can still pass the shared items to
// setBaseCtrlEnabled.
void KvCapturePanel::setCtrlEnabled(int item, bool on)
{
    setBaseCtrlEnabled(item, on);
}

void KvCapturePanel::setBaseCtrlEnabled(int item, bool on)
{
    switch (item) {
    case ItemSnap:
        if (m_snapButton)
            m_snapButton->setEnabled(on);
        break;
    case ItemRecord:
        if (m_recordButton)
            m_recordButton->setEnabled(on);
        break;
    case ItemSnapRes:
        if (m_snapBox)
            m_snapBox->setEnabled(on);
        break;
    case ItemPreviewRes:
        if (m_previewBox)
            m_previewBox->setEnabled(on);
        break;
    default:
        break;
    }
}

// Clearing a box that had a selection sends index -1 through the forwarded signal, so receivers
// must expect it.
void KvCapturePanel::clearResolutions()
{
    if (m_previewBox)
        m_previewBox->clear();
    if (m_snapBox)
        m_snapBox->clear();
}

void KvCapturePanel::addPreviewResolution(const QString& text)
{
    if (m_previewBox)
        m_previewBox->addItem(text);
}

void KvCapturePanel::addSnapResolution(const QString& text)
{
    if (m_snapBox)
        m_snapBox->addItem(text);
}

void KvCapturePanel::setPreviewResIndex(int index)
{
    // Setting the current index again sends nothing; one outside the list clears the selection and
    // sends -1.
    if (m_previewBox)
        m_previewBox->setCurrentIndex(index);
}

void KvCapturePanel::setSnapResIndex(int index)
{
    if (m_snapBox)
        m_snapBox->setCurrentIndex(index);
}

void KvCapturePanel::setRecording(bool recording)
{
    // Stored before the button check, so isRecordingShown answers correctly even without a record
    // button.
    m_recordingShown = recording;
    if (!m_recordButton)
        return;
    m_recordButton->setIcon(QIcon(recording ? QStringLiteral(":/images/record_stop.png")
                                            : QStringLiteral(":/images/record_start.png")));
    m_recordButton->setText(textById(recording ? "ids_stop" : "ids_reco"));
    // A text with an accelerator would replace the shortcut: set it again.
    m_recordButton->setShortcut(QKeySequence(Qt::Key_F9));
}
