#pragma once

#include <QComboBox>

// Chooses which label items a shape shows: none, all supported, or one.
class LabelItem : public QComboBox
{
    Q_OBJECT

public:
    // The chooser's entries: none, all supported, then one entry for each
    // supported item in the order of kItemOrder.
    enum Entry : int {
        EntryNone = 0,
        EntryAll = 1,
        EntryFirstItem = 2,
    };

    explicit LabelItem(QWidget* parent = nullptr);

    int supportedItems() const { return m_supported; }
    int shownItems() const { return m_shown; }
    void setSupportedItems(int bits);
    // Selects the entry for bits; the chooser ends on none, all or one item.
    void setShownItems(int bits);

    // The items in the order the chooser lists them.
    static const int kItemOrder[9];

signals:
    void labelStatesDidChange();

public slots:
    void onCurrentIndexChanged(int index);

private:
    int m_supported = 0;
    int m_shown = 0;
};
