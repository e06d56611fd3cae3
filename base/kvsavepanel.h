#pragma once

#include <QWidget>

#include "base/savesettings.h"

class KvPathElider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// A settings page that edits the save settings (folder, sub-folder rule,
// prefix, naming rule, file type; for images and videos) and turns them into
// the next free file name. Each panel keeps its own running counter.
class KvSavePanel : public QWidget
{
    Q_OBJECT

public:
    // showKinds: shows the image/video switch; without it the panel always
    // shows the image settings.
    explicit KvSavePanel(int showKinds, QWidget* parent = nullptr);

    void setSettings(const SaveSettings& settings);
    SaveSettings settings() const { return m_settings; }

    // The full path of the next file of a kind; empty when the folder
    // cannot be created.
    QString makeFileName(SaveSettings::Kind kind);

    // The running counter of the counter rule, shared by both kinds.
    int counter() const { return m_counter; }
    void setCounter(int counter)
    {
        m_counter = counter;
        refreshPreview();
    }

    // The name the preview line shows (whole, however it is shortened to fit).
    QString previewText() const;
    // The folder and preview fields, for the tests.
    QLineEdit* folderEdit() const { return m_folderEdit; }
    QLabel* previewLabel() const { return m_preview; }

public slots:
    void onBrowsePath();
    void onCurPrefixChanged(const QString& prefix);
    void onCurSubPathChanged(int index);
    void onCurRulesChanged(int index);
    void onCurTypeChanged(int index);
    void onImageClicked(bool on);
    void onVideoClicked(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showKind(bool image);
    void refreshPreview();
    SaveSettings::Kind shownKind() const;
    SaveKindSettings& shown();

    bool m_showKinds = false;
    SaveSettings m_settings;
    int m_counter = 0;

    QLineEdit* m_folderEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QComboBox* m_subFolderList = nullptr;
    QComboBox* m_rulesList = nullptr;
    QLineEdit* m_prefixEdit = nullptr;
    QComboBox* m_typeList = nullptr;
    QRadioButton* m_imageButton = nullptr;
    QRadioButton* m_videoButton = nullptr;
    QLabel* m_preview = nullptr;
    KvPathElider* m_folderPath = nullptr;
    KvPathElider* m_previewPath = nullptr;
};
