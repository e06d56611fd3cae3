/*
 * Connects the measuring tools with their owner: setters push state in, signals carry choices out,
 * and accessors lend the actions and combos for use elsewhere.
 */
#pragma once

#include <QList>
#include <QToolBar>

#include "base/calibration.h"
#include "measure/measuretypes.h"

class QAction;
class QActionGroup;
class QComboBox;
class KvAction;

// The measurement tool bar. It keeps only the layer/burn flag; every choice
// leaves as a signal that the main window turns into manager calls.
class KvMeasureBar : public QToolBar
{
    Q_OBJECT

public:
    explicit KvMeasureBar(QWidget* parent = nullptr);

    void setMagnifyList(const QList<Calibration>& list);
    void setCurMagnifyIndex(const int& index);
    void setCurUnitIndex(const int& index);
    void setLayerMode(const bool& withLayer);
    bool layerMode() const { return m_withLayer; }
    void setToolsEnabled(bool enable);
    void setResultActionsEnabled(bool enable);
    void checkSelectTool();

    QList<QAction*> toolActions() const;
    // The bar is the parent of the widgets and actions lent here, so callers must not delete them
    // or keep them beyond its life.
    QComboBox* unitCombo() const { return m_unitCombo; }
    QComboBox* magnifyCombo() const { return m_magnifyCombo; }
    QAction* scaleBarAction() const { return m_scaleBarAct; }
    QAction* deleteAllAction() const { return m_deleteAllAct; }
    QAction* layerAction() const { return m_layerAct; }
    QAction* calibrationAction() const { return m_calibrationAct; }
    QAction* exportAction() const { return m_exportAct; }

signals:
    void clicked(eActType type);
    void scaleBarClicked();
    void calibrationClicked();
    void deleteAllClicked();
    void exportClicked();
    // Carries the mode after the flip, and only for a click, not for setLayerMode.
    void saveWithLayer(bool withLayer);
    void curUnitChanged(int index);
    // Index 0 means NA; -1 can arrive while setMagnifyList refills the combo.
    void curMagnifyChanged(int index);

public slots:
    void onActionClicked(QAction* action);
    void onLayerClicked();

private:
    void applyLayerLook();

    QAction* m_scaleBarAct = nullptr;
    QAction* m_deleteAllAct = nullptr;
    QAction* m_layerAct = nullptr;
    QAction* m_calibrationAct = nullptr;
    QAction* m_exportAct = nullptr;
    QActionGroup* m_toolGroup = nullptr;
    QComboBox* m_unitCombo = nullptr;
    QComboBox* m_magnifyCombo = nullptr;
    // Must agree with the icon and tooltip the constructor gives the layer action, since it does
    // not call applyLayerLook.
    bool m_withLayer = true;
};
