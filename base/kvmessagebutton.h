#pragma once

#include <QPushButton>

// A message-box button that knows which eMsgBtn flag it stands for.
class KvMessageButton : public QPushButton
{
    Q_OBJECT

public:
    explicit KvMessageButton(QWidget* parent = nullptr) : QPushButton(parent) {}

    void setFlag(int flag) { m_flag = flag; }
    int flag() const { return m_flag; }

private:
    int m_flag = 0;
};
