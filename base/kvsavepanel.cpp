/*
 * Edits one set of save settings for images and one for videos, and builds file names from them.
 * m_settings is the record and the controls are a view of it: showKind() fills them from one kind
 * with their signals held back, and the slots write changes into that kind through shown(). The
 * video radio button is the state that says which kind is on screen. Changes end in
 * refreshPreview(), which asks SaveNaming for a name from the record and m_counter.
 */
#include "base/kvsavepanel.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "base/kvpathelider.h"
#include "base/savenaming.h"
#include "base/texttable.h"

KvSavePanel::KvSavePanel(int showKinds, QWidget* parent) : QWidget(parent), m_showKinds(showKinds != 0)
{
    auto* folderBox = new QGroupBox(textById("IDD_AUTO.dir"));
    auto* folderGrid = new QGridLayout(folderBox);
    // The folder and the preview are paths of any length: shown whole where
    // they fit, else shortened with the whole path in the tooltip.
    m_folderEdit = new QLineEdit;
    m_folderEdit->setEnabled(false);
    // Room for an ordinary folder (the user's pictures folder) in the
    // smallest dialog that holds the panel.
    m_folderEdit->setMinimumWidth(m_folderEdit->fontMetrics().averageCharWidth() * 32);
    m_folderPath = new KvPathElider(m_folderEdit);
    m_folderPath->setPath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    m_browseButton = new QPushButton(QStringLiteral("..."));
    // Clicking the button leaves the keyboard focus where it was, and Tab skips it.
    m_browseButton->setFocusPolicy(Qt::NoFocus);
    connect(m_browseButton, &QPushButton::clicked, this, &KvSavePanel::onBrowsePath);
    m_subFolderList = new QComboBox;
    // The order of the entries matters: onCurSubPathChanged() casts the list index straight to
    // eSubFolderRule.
    m_subFolderList->addItem(textById("ids_none"));
    m_subFolderList->addItem(textById("ids_date") + QStringLiteral("(YYMMDD)"));
    m_subFolderList->addItem(textById("ids_year") + QStringLiteral("(YYYY)\\") + textById("ids_month")
                             + QStringLiteral("(MM)\\") + textById("ids_day") + QStringLiteral("(DD)"));
    // Connected after the entries are added: the first addItem moves the index from -1 to 0, and
    // the slot would then reach m_videoButton, which is still null here.
    connect(m_subFolderList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvSavePanel::onCurSubPathChanged);
    folderGrid->addWidget(new QLabel(textById("IDD_AUTO.base")), 0, 0);
    folderGrid->addWidget(m_folderEdit, 0, 1);
    folderGrid->addWidget(m_browseButton, 0, 2);
    folderGrid->addWidget(new QLabel(textById("IDD_AUTO.sub")), 1, 0);
    folderGrid->addWidget(m_subFolderList, 1, 1, 1, 2);

    auto* fileBox = new QGroupBox(textById("ids_file"));
    auto* fileGrid = new QGridLayout(fileBox);
    m_rulesList = new QComboBox;
    m_rulesList->addItems({ QStringLiteral("yymmddHHMMSS"), QStringLiteral("yyyymmddHHMMSS"),
                            QStringLiteral("yy-mm-dd-HH-MM-SS"), QStringLiteral("yyyy-mm-dd-HH-MM-SS"),
                            textById("ids_nameformatnnnn") });
    m_rulesList->setCurrentIndex(4);
    connect(m_rulesList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KvSavePanel::onCurRulesChanged);
    m_prefixEdit = new QLineEdit;
    connect(m_prefixEdit, &QLineEdit::textChanged, this, &KvSavePanel::onCurPrefixChanged);
    m_typeList = new QComboBox;
    fileGrid->addWidget(new QLabel(textById("IDD_AUTO.for")), 0, 0);
    fileGrid->addWidget(m_rulesList, 0, 1);
    fileGrid->addWidget(new QLabel(textById("IDD_AUTO.pre")), 1, 0);
    fileGrid->addWidget(m_prefixEdit, 1, 1);
    fileGrid->addWidget(new QLabel(textById("ids_ftype")), 2, 0);
    fileGrid->addWidget(m_typeList, 2, 1);

    // Both buttons are made even when the switch is not shown, because shownKind() reads
    // m_videoButton. Having the same parent makes them exclude each other.
    m_imageButton = new QRadioButton(textById("ids_quicksave"), this);
    m_imageButton->setChecked(true);
    m_videoButton = new QRadioButton(textById("ids_record"), this);
    connect(m_imageButton, &QRadioButton::clicked, this, &KvSavePanel::onImageClicked);
    connect(m_videoButton, &QRadioButton::clicked, this, &KvSavePanel::onVideoClicked);

    m_preview = new QLabel;
    m_preview->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_previewPath = new KvPathElider(m_preview);
    m_previewPath->setPath(QStringLiteral("0001.png"));

    auto* layout = new QVBoxLayout(this);
    if (m_showKinds) {
        auto* kinds = new QHBoxLayout;
        kinds->addWidget(m_imageButton);
        kinds->addWidget(m_videoButton);
        kinds->addStretch(1);
        layout->addLayout(kinds);
    } else {
        // Children outside the layout would be drawn over the panel's top left corner.
        m_imageButton->hide();
        m_videoButton->hide();
    }
    layout->addWidget(folderBox);
    layout->addWidget(fileBox);
    layout->addWidget(m_preview);
    layout->addStretch(1);

    // Must come last, as it uses all three lists, the prefix field, the video button and both path
    // eliders.
    showKind(true);
}

void KvSavePanel::setSettings(const SaveSettings& settings)
{
    m_settings = settings;
    // Both kinds are replaced, but the kind on screen stays the same, and m_counter keeps its
    // value.
    showKind(!m_videoButton->isChecked());
}

SaveSettings::Kind KvSavePanel::shownKind() const
{
    return m_videoButton->isChecked() ? SaveSettings::Video : SaveSettings::Image;
}

// Gives a reference into m_settings, so a slot that assigns through it changes the record itself.
SaveKindSettings& KvSavePanel::shown()
{
    return m_settings.kind(shownKind());
}

void KvSavePanel::showKind(bool image)
{
    const SaveKindSettings& s = m_settings.kind(image ? SaveSettings::Image : SaveSettings::Video);
    // Filling the controls from the record must not write back into it.
    {
        const QSignalBlocker b1(m_prefixEdit), b2(m_subFolderList), b3(m_rulesList);
        m_folderPath->setPath(s.folder);
        m_prefixEdit->setText(s.prefix);
        // A stored rule outside the list shows as entry 0. The record keeps its value here, but
        // makeFileName() later stores the index shown.
        m_subFolderList->setCurrentIndex(s.subFolderRule >= 0 && s.subFolderRule < m_subFolderList->count()
                                             ? s.subFolderRule : 0);
        // An unknown naming rule leaves the list without a selection instead of showing a rule
        // that is not the stored one.
        m_rulesList->setCurrentIndex(s.namingRule >= 0 && s.namingRule < m_rulesList->count() ? s.namingRule : -1);
    }

    // Refilling the list moves its index to -1 and then to 0. With the slot connected, a stored
    // type 2 (tif) would be overwritten with 0 (jpg) before it is read through s below.
    disconnect(m_typeList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KvSavePanel::onCurTypeChanged);
    m_typeList->clear();
    if (image)
        m_typeList->addItems({ QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tif"), QStringLiteral("fits") });
    else
        m_typeList->addItem(QStringLiteral("mp4"));
    connect(m_typeList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KvSavePanel::onCurTypeChanged);
    {
        // A stored type the list does not offer (video "ser") stays in the record.
        const QSignalBlocker block(m_typeList);
        // For video the list has one entry, so a stored type 1 gives -1 and nothing is selected.
        m_typeList->setCurrentIndex(s.fileType >= 0 && s.fileType < m_typeList->count() ? s.fileType : -1);
    }
    m_typeList->setEnabled(m_typeList->count() > 1);
    refreshPreview();
}

void KvSavePanel::onCurSubPathChanged(int index)
{
    shown().subFolderRule = eSubFolderRule(index);
    refreshPreview();
}

void KvSavePanel::onCurRulesChanged(int index)
{
    shown().namingRule = eNamingRule(index);
    refreshPreview();
}

void KvSavePanel::onCurTypeChanged(int index)
{
    // An index of -1 means no selection and must not replace the stored type.
    if (index >= 0)
        shown().fileType = index;
    refreshPreview();
}

void KvSavePanel::onCurPrefixChanged(const QString& prefix)
{
    shown().prefix = prefix;
    refreshPreview();
}

void KvSavePanel::onBrowsePath()
{
    QString start = m_folderPath->path();
    // Without a stored folder the dialog opens in the user's standard folder for the kind on
    // screen.
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(shownKind() == SaveSettings::Video ? QStandardPaths::MoviesLocation
                                                                                     : QStandardPaths::PicturesLocation);
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), start, QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns an empty string, and the old folder stays.
    if (!dir.isEmpty()) {
        m_folderPath->setPath(dir);
        // The folder field has no slot that writes to the record, so the new folder is stored
        // here.
        shown().folder = dir;
    }
    refreshPreview();
}

void KvSavePanel::onImageClicked(bool on)
{
    // A checked radio button in an exclusive pair ignores setChecked(false), so with on true it is
    // the next line that clears the other button. Both must be settled before showKind(), whose
    // preview reads the kind from m_videoButton.
    m_videoButton->setChecked(!on);
    m_imageButton->setChecked(on);
    showKind(on);
}

void KvSavePanel::onVideoClicked(bool on)
{
    m_imageButton->setChecked(!on);
    m_videoButton->setChecked(on);
    showKind(!on);
}

QString KvSavePanel::previewText() const
{
    return m_previewPath->path();
}

void KvSavePanel::refreshPreview()
{
    // The name the next save writes: this panel's counter and the files
    // that are there now.
    const SaveSettings::Kind kind = shownKind();
    // Native separators are for display; makeFileName() returns the name as SaveNaming gives it.
    m_previewPath->setPath(QDir::toNativeSeparators(
        SaveNaming::previewName(m_settings.kind(kind), kind, QDateTime::currentDateTime(), m_counter)));
}

void KvSavePanel::showEvent(QShowEvent* event)
{
    // Files may have been saved since the panel was last filled.
    refreshPreview();
    QWidget::showEvent(event);
}

QString KvSavePanel::makeFileName(SaveSettings::Kind kind)
{
    // The sub-folder rule goes to the kind on screen, while the name below is built for the kind
    // asked for; the two may differ.
    if (m_subFolderList->currentIndex() >= 0)
        shown().subFolderRule = eSubFolderRule(m_subFolderList->currentIndex());
    const SaveSettings::Kind k = kind == SaveSettings::Video ? SaveSettings::Video : SaveSettings::Image;
    const QString name = SaveNaming::makeFileName(m_settings.kind(k), k, m_counter, QDateTime::currentDateTime());
    // Rebuilt after the name is made, so the preview uses the counter as it stands then.
    refreshPreview();
    return name;
}

// Compiled here so that using this class does not pull in every other moc output of the library.
#include "moc_kvsavepanel.cpp"
