#pragma once
// Stand-in for the operating system's device-change message: registers with
// the camera SDK libraries' "KovraSim_SetDeviceNotify" entry and turns each
// notice (made on a library thread) into devicesChanged() on the thread this
// object lives in (the GUI thread). Notices arriving while one is still
// queued are merged into it. Unregisters in the destructor.

#include <QObject>
#include <QString>

#include <atomic>
#include <vector>

class QLibrary;

class KvDeviceNotifier : public QObject
{
    Q_OBJECT
public:
    // A notice entry: (function, context), a null function unregisters.
    using SetNotify = void (*)(void (*)(void*), void*);

    explicit KvDeviceNotifier(QObject* parent = nullptr);
    ~KvDeviceNotifier() override;

    // Registers with an already loaded library; false when it does not
    // export the notice entry (or is not loaded).
    bool attach(QLibrary* library);
    // Loads the library at that path (kept loaded) and registers with it.
    bool attach(const QString& libraryPath);
    // Registers with a notice entry the program links (the video-input layer).
    bool attach(SetNotify entry);
    // Libraries and entries registered with.
    int attachedCount() const { return static_cast<int>(m_entries.size()); }

signals:
    void devicesChanged();

private slots:
    void deliver();

private:
    static void onNotice(void* context);

    std::vector<SetNotify> m_entries;
    std::vector<QLibrary*> m_ownLibraries;
    std::atomic<bool> m_pending {false};
};
