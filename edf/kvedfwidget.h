#pragma once

#include <QRect>

#include "edf/kvadditionwidget.h"
#include "measure/kvpresentwidget.h"

class KvView;
class QHBoxLayout;

// The canvas of the EDF page: shows the fused result like any canvas and
// holds the live inset, which the user can drag to any corner. While a drag
// goes on, the corner under the cursor is previewed in translucent grey.
// The inset is shown only while EDF runs.
class KvEdfWidget : public KvPresentWidget
{
    Q_OBJECT

public:
    KvEdfWidget(KvView* page, ePOS corner);
    ~KvEdfWidget() override;

    // A live frame for the inset, whose height follows the frame's aspect.
    void updateFrame(const uchar* data, int width, int height);
    // The fused result, shown when it has the canvas image's size.
    void showResult(const uchar* data, int width, int height);
    void setRunning(bool running);

    KvAdditionWidget* inset() const { return m_inset; }
    QRect preview() const { return m_preview; }
    // The corner the inset is aligned to.
    ePOS insetCorner() const { return m_alignedCorner; }

public slots:
    void onAdditionRegionWillChange(QRect rect);
    void onAdditionRegionDidChange(ePOS position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void alignInset(ePOS corner);

    QHBoxLayout* m_layout = nullptr;
    QRect m_preview;
    KvAdditionWidget* m_inset = nullptr;
    ePOS m_alignedCorner = ePosBottomLeft;
};
