#pragma once

#include <QMainWindow>

#include "app/appsettings.h"

// The program's one main window. It is built by its constructor in a fixed
// order (settings, texts, dialogs, status bar, side dock, pages, tool bars,
// network SDK registration) and stores its settings when a close is accepted.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    static MainWindow* instance;

    AppSettings& settings() { return m_settings; }
    const AppSettings& settings() const { return m_settings; }

    QSize sizeHint() const override { return QSize(1000, 800); }

    void readSettings();
    void writeSettings();

signals:
    // Network SDK events, emitted on the SDK's own thread.
    void kovranamEvent(unsigned event, unsigned value);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static void onKovranamEvent(unsigned event, unsigned value, void* context);

    AppSettings m_settings;
};
