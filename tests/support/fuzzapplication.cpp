/*
 * Makes the application on the first call; later calls get the same pointer, whatever their name.
 */
#include "fuzzapplication.h"

#include <QByteArray>
#include <QGuiApplication>

namespace kvtest {

QGuiApplication* ensureFuzzApplication(const char* name)
{
    static QGuiApplication* app = [name] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps references to these, so they must outlive it.
        static int argc = 1;
        static QByteArray program(name);
        static char* argv[] = { program.data(), nullptr };
        return new QGuiApplication(argc, argv);
    }();
    return app;
}

} // namespace kvtest
