#pragma once

#include <QLabel>

#include "camera/cameratypes.h"

// One row of the camera list: underlines itself under the pointer and reports
// a left click with its row number. Rows of kind eCameraNone (the placeholder) are inert.
// While a camera is open its row stays underlined (the list's mark) and the
// other rows do not underline under the pointer: a click on them is ignored.
class KvLabel : public QLabel
{
    Q_OBJECT

public:
    enum class RowState : int {
        Offered = 0, // no camera open: the row underlines under the pointer
        Open = 1,    // the open camera's row: underlined
        Waiting = 2, // another camera is open: the row stays plain
    };

    KvLabel(const QString& text, eCameraKind kind, int row, QWidget* parent = nullptr);

    eCameraKind kind() const { return m_kind; }
    int row() const { return m_row; }
    RowState rowState() const { return m_state; }
    void setRowState(RowState state);

signals:
    void onCamClicked(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The look for the state, with the pointer over the row or not.
    void applyLook(bool pointerOver);

    eCameraKind m_kind = eCameraNone;
    int m_row = 0;
    RowState m_state = RowState::Offered;
};
