/*
 * Declares a panel that offers an output mode through radio buttons and reports a choice as a mode
 * number together with a colour flag; which radios it works with depends on the variant given at
 * construction.
 */
#pragma once

#include "panels/kvpanel.h"

class QButtonGroup;
class QRadioButton;

// Colour or grey output (variant 1 adds a negative). Modes are the radios'
// group ids: 0 colour, 1 grey, 2 negative.
class KvChromaPanel : public KvPanel
{
    Q_OBJECT

public:
    KvChromaPanel(QWidget* owner, int variant);

    void setColorMode(bool color);

    int variant() const { return m_variant; }
    QRadioButton* colorRadio() const { return m_color; }
    QRadioButton* greyRadio() const { return m_grey; }
    QRadioButton* negativeRadio() const { return m_negative; }

signals:
    void clickedColorMode(int mode, bool color);

public slots:
    void onClickedColorMode();

protected:
    void createNavBar() override;
    void createContent() override;

private:
    // These pointers start null, so the accessors above return null until the radios have been
    // assigned.
    QRadioButton* m_color = nullptr;
    QRadioButton* m_grey = nullptr;
    QRadioButton* m_negative = nullptr;
    QButtonGroup* m_group = nullptr;
    QWidget* m_owner = nullptr;
    int m_variant = 0;
};
