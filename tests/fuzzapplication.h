// The fuzz targets read their inputs as the program does, with its
// application made: offscreen, made at the first input and kept to the end.
#pragma once

#include <QByteArray>
#include <QGuiApplication>

inline QGuiApplication* ensureFuzzApplication(const char* name)
{
    static QGuiApplication* app = [name] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static QByteArray program(name);
        static char* argv[] = { program.data(), nullptr };
        return new QGuiApplication(argc, argv);
    }();
    return app;
}
