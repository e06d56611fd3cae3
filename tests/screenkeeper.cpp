// Qt's offscreen platform makes its screens when the application starts and
// never frees them. Under AddressSanitizer the leak checker is told that
// they are meant to live until the process ends, so that leak checking can
// use the fast unwinder (full malloc stacks slow the tests tenfold) without
// suppressions that would have to name the plugin as a whole.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#if defined(__SANITIZE_ADDRESS__)
#define KV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_LEAK_CHECKED 1
#endif
#endif

#ifdef KV_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>

namespace {
void keepScreens()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (QScreen* screen : QGuiApplication::screens())
        __lsan_ignore_object(screen);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(keepScreens)
#endif
