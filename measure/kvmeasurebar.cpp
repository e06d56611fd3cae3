/*
 * Builds the measuring tool bar from a table of tools and turns what the user picks into signals.
 * The constructor creates the actions and combos, lays them out, connects them last and leaves the
 * bar disabled. Tool actions share one exclusive group and report through onActionClicked, while
 * the combos and most other actions are wired straight to a signal. The layer action goes through
 * onLayerClicked, because it has to flip m_withLayer and change its own look first.
 */
#include "measure/kvmeasurebar.h"

#include <QActionGroup>
#include <QComboBox>

#include "base/appglobals.h"
#include "base/kvaction.h"
#include "base/texttable.h"
#include "base/unithelpers.h"

namespace {

QIcon measureIcon(const char* name)
{
    return QIcon(QStringLiteral(":/images/measure/") + QLatin1String(name));
}

// One row of the tool table. A tool with variants lists their ids and icons in step, so both lists
// need the same length and order; a tool without variants leaves both empty and uses id and icon
// alone.
struct ToolEntry
{
    int id;
    const char* icon;
    const char* tip;
    QList<int> ids;
    QList<const char*> icons;
};

} // namespace

KvMeasureBar::KvMeasureBar(QWidget* parent)
    : QToolBar(parent)
{
    // Lets clicked(eActType) travel over a queued connection, where Qt has to copy the argument by
    // its registered type.
    qRegisterMetaType<eActType>("eActType");
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);
    setIconSize(QSize(dpiScaled(22), dpiScaled(22)));

    m_toolGroup = new QActionGroup(this);
    m_toolGroup->setExclusive(true);
    const QList<ToolEntry> tools = {
        { eActSelect, "select.svg", "ids_toolbarselect", {}, {} },
        { eActPoint, "point.svg", "ids_point", {}, {} },
        { eActArrow, "arrow.svg", "ids_arrow", {}, {} },
        { eActAngle, "angle.svg", "ids_angle", { eActAngle, eAct4PtAngle }, { "angle1.svg", "angle2.svg" } },
        { eActArbLine, "arbline.svg", "ids_line", { eActArbLine, eActHLine, eActVLine },
          { "arbline.svg", "hline.svg", "vline.svg" } },
        { eActParallel, "parallel.svg", "ids_parallel", { eActParallel, eActTwoParallels },
          { "parallel.svg", "twoParallel.svg" } },
        { eActVertical, "vtline.svg", "ids_vertical", { eActVertical, eAct4PtVertical },
          { "vtline2.svg", "vtline1.svg" } },
        { eActArc, "arc.svg", "ids_arc", {}, {} },
        { eActCurve, "curve.svg", "ids_curve", {}, {} },
        { eActRect, "rectangle.svg", "ids_rect", {}, {} },
        { eActEllipse, "ellipse.svg", "ids_ellipse", {}, {} },
        { eActCircle, "circle.svg", "ids_circle", { eActCircle, eAct2PtCircle, eAct3PtCircle },
          { "circle1.svg", "circle2.svg", "circle3.svg" } },
        { eActTwoCircles, "twoCircles.svg", "ids_twocircles", { eActTwoCircles, eAct3PtTwoCircles },
          { "twoCircles1.svg", "twoCircles2.svg" } },
        { eActAnnulus, "annulus.svg", "ids_annulus", {}, {} },
        { eActPolygon, "polygon.svg", "ids_polygon", {}, {} },
        { eActText, "text.svg", "ids_text", {}, {} },
    };
    for (const ToolEntry& t : tools) {
        KvAction* action = nullptr;
        // An empty ids list picks the plain constructor. The angle row, with two ids, takes the
        // other branch and passes its ids together with two loaded icons.
        if (t.ids.isEmpty()) {
            action = new KvAction(t.id, this);
        } else {
            QList<QIcon> icons;
            for (const char* name : t.icons)
                icons << measureIcon(name);
            action = new KvAction(t.id, t.ids, icons, this);
        }
        action->setIcon(measureIcon(t.icon));
        action->setCheckable(true);
        action->setToolTip(textById(t.tip));
        m_toolGroup->addAction(action);
    }

    m_scaleBarAct = new QAction(measureIcon("scalebar.svg"), textById("ids_scalebar"), this);
    m_calibrationAct = new QAction(measureIcon("calibration.svg"), textById("ids_calibrate"), this);
    m_layerAct = new QAction(measureIcon("layernorm.svg"), QStringLiteral("Layer Mode"), this);
    m_deleteAllAct = new QAction(measureIcon("delete.svg"), textById("IDD_LAYER_DELETE.tl"), this);
    m_exportAct = new QAction(measureIcon("export.svg"), textById("ids_exportcsv"), this);
    // There are no results to delete or export at first; setResultActionsEnabled switches both on.
    m_deleteAllAct->setEnabled(false);
    m_exportAct->setEnabled(false);

    m_unitCombo = new QComboBox(this);
    m_unitCombo->setToolTip(textById("ids_unit"));
    // Pixels take index 0 and the physical units follow from 1, so the index in curUnitChanged
    // depends on this order.
    m_unitCombo->addItem(textById("ids_pixel"));
    m_unitCombo->addItems(physicalUnitEntries());
    m_magnifyCombo = new QComboBox(this);
    m_magnifyCombo->setToolTip(textById("ids_beilv"));
    m_magnifyCombo->setFixedWidth(dpiScaled(90));
    // NA holds index 0, which puts entry k of a calibration list, counted from 0, at index k + 1.
    m_magnifyCombo->addItem(QStringLiteral("NA"));

    addWidget(m_unitCombo);
    addWidget(m_magnifyCombo);
    const QList<QAction*> actions = m_toolGroup->actions();
    for (int i = 0; i < actions.size(); ++i) {
        // Separators before the first two tools set the select tool apart from the combos on one
        // side and the drawing tools on the other.
        if (i == 0 || i == 1)
            addSeparator();
        addAction(actions[i]);
    }
    addAction(m_scaleBarAct);
    addSeparator();
    addAction(m_calibrationAct);
    addSeparator();
    addAction(m_layerAct);
    addAction(m_exportAct);
    addSeparator();

    // Connected only after the combos are filled: the first item added to an empty combo moves its
    // index from -1 to 0, which would otherwise go out as a user's choice.
    connect(m_unitCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KvMeasureBar::curUnitChanged);
    connect(m_magnifyCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvMeasureBar::curMagnifyChanged);
    connect(m_layerAct, &QAction::triggered, this, &KvMeasureBar::onLayerClicked);
    connect(m_toolGroup, &QActionGroup::triggered, this, &KvMeasureBar::onActionClicked);
    connect(m_scaleBarAct, &QAction::triggered, this, &KvMeasureBar::scaleBarClicked);
    connect(m_deleteAllAct, &QAction::triggered, this, &KvMeasureBar::deleteAllClicked);
    connect(m_calibrationAct, &QAction::triggered, this, &KvMeasureBar::calibrationClicked);
    connect(m_exportAct, &QAction::triggered, this, &KvMeasureBar::exportClicked);

    // Disables the bar as a whole. setToolsEnabled and setResultActionsEnabled reach only the
    // actions and combos, so the owner has to enable the bar itself as well.
    setEnabled(false);
}

QList<QAction*> KvMeasureBar::toolActions() const
{
    return m_toolGroup->actions();
}

void KvMeasureBar::onActionClicked(QAction* action)
{
    // The id is read when the action fires, not when it is built. An action in the group that is
    // no KvAction is ignored.
    if (auto* a = qobject_cast<KvAction*>(action))
        emit clicked(static_cast<eActType>(a->id()));
}

void KvMeasureBar::applyLayerLook()
{
    m_layerAct->setIcon(measureIcon(m_withLayer ? "layernorm.svg" : "layerburn.svg"));
    m_layerAct->setToolTip(m_withLayer ? QStringLiteral("Layer Mode") : QStringLiteral("Burn Mode"));
}

void KvMeasureBar::onLayerClicked()
{
    // The flag flips before the signal goes out, so a receiver that calls layerMode() already sees
    // the new mode.
    m_withLayer = !m_withLayer;
    applyLayerLook();
    emit saveWithLayer(m_withLayer);
}

// Sets the mode from code without emitting saveWithLayer, so a receiver of that signal may call it
// without starting a loop.
void KvMeasureBar::setLayerMode(const bool& withLayer)
{
    m_withLayer = withLayer;
    applyLayerLook();
}

void KvMeasureBar::setMagnifyList(const QList<Calibration>& list)
{
    // The choice is kept by position, not by name. With index 2 and three new entries, the loop
    // selects 1, then 2, then 2 again; with index 3 and one entry it ends at 1. An empty list
    // leaves NA selected. Signals stay on meanwhile, so curMagnifyChanged also reports the steps
    // between, with -1 from the clear.
    const int i = m_magnifyCombo->currentIndex();
    m_magnifyCombo->clear();
    m_magnifyCombo->addItem(QStringLiteral("NA"));
    for (const Calibration& c : list) {
        m_magnifyCombo->addItem(c.magnification);
        m_magnifyCombo->setCurrentIndex(qMin(m_magnifyCombo->count() - 1, qMax(i, 0)));
    }
}

void KvMeasureBar::setCurMagnifyIndex(const int& index)
{
    // Out-of-range values go to the nearest end: with three entries, 7 selects 2 and -1 selects 0.
    // Unlike setLayerMode, a real change here does emit the signal.
    m_magnifyCombo->setCurrentIndex(qBound(0, index, m_magnifyCombo->count() - 1));
}

void KvMeasureBar::setCurUnitIndex(const int& index)
{
    m_unitCombo->setCurrentIndex(qBound(0, index, m_unitCombo->count() - 1));
}

void KvMeasureBar::setToolsEnabled(bool enable)
{
    // The layer, export and delete-all actions are left out on purpose of this switch; they follow
    // setResultActionsEnabled.
    for (QAction* a : m_toolGroup->actions())
        a->setEnabled(enable);
    m_scaleBarAct->setEnabled(enable);
    m_calibrationAct->setEnabled(enable);
    m_unitCombo->setEnabled(enable);
    m_magnifyCombo->setEnabled(enable);
}

void KvMeasureBar::setResultActionsEnabled(bool enable)
{
    m_exportAct->setEnabled(enable);
    m_deleteAllAct->setEnabled(enable);
    m_layerAct->setEnabled(enable);
}

void KvMeasureBar::checkSelectTool()
{
    const QList<QAction*> actions = m_toolGroup->actions();
    // Relies on the select tool being the first row of the table. setChecked does not trigger the
    // action, so clicked is not emitted and the caller has to switch the tool itself.
    if (!actions.isEmpty())
        actions.first()->setChecked(true);
}

#include "moc_kvmeasurebar.cpp"
