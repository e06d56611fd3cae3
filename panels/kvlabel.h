#pragma once

#include <QLabel>

#include "camera/cameratypes.h"

// One row of the camera list: underlines itself under the pointer and reports
// a left click with its row number. Rows of kind eCameraNone (the placeholder) are inert.
class KvLabel : public QLabel
{
    Q_OBJECT

public:
    KvLabel(const QString& text, eCameraKind kind, int row, QWidget* parent = nullptr);

    eCameraKind kind() const { return m_kind; }
    int row() const { return m_row; }

signals:
    void onCamClicked(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    eCameraKind m_kind = eCameraNone;
    int m_row = 0;
};
