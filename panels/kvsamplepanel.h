/*
 * Declares a panel that takes a sub-sampling mode through setSubsample() and reports the user's
 * choice through clickedSubSample().
 */
#pragma once

#include "panels/kvpanel.h"

class QRadioButton;

// Sub-sampling by binning (mode 0) or skipping (mode 1).
class KvSamplePanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvSamplePanel(QWidget* owner);

    // Other modes disable the content.
    void setSubsample(int mode, bool checked);

    QRadioButton* binRadio() const { return m_bin; }
    QRadioButton* skipRadio() const { return m_skip; }

signals:
    void clickedSubSample(int mode, bool checked);

public slots:
    void onClickedSubsample(bool checked = false);

protected:
    void createNavBar() override;
    void createContent() override;

private:
    QRadioButton* m_bin = nullptr;
    QRadioButton* m_skip = nullptr;
    // Kept here because the base class is constructed with a null pointer instead of the owner.
    QWidget* m_owner = nullptr;
};
