#include "base/dialogflags.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QString>
#include <QWindow>

#ifdef KV_HAVE_XCB
#include <QtPlatformHeaders/QXcbWindowFunctions>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace {
#ifdef KV_HAVE_XCB
// Window managers that let the user minimise any dialog whatever its hints
// say, and the window type for which they offer neither minimise nor
// maximise. Openbox minimises dialogs, utility windows and all; it leaves
// tool bars and menus alone (and desktops, docks and splash screens, which
// it does not treat as windows of their own).
struct ManagerWindowType
{
    const char* name; // as the manager names itself
    QXcbWindowFunctions::WmWindowType type;
};
const ManagerWindowType kManagerWindowTypes[] = {
    { "Openbox", QXcbWindowFunctions::Toolbar },
};

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The bytes of a window's property of that type; empty when it has none.
QByteArray windowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
        return QByteArray();
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 256), nullptr);
    QByteArray bytes;
    if (reply && reply->type == type)
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return bytes;
}

// The name the running window manager gives itself (_NET_SUPPORTING_WM_CHECK
// window, its _NET_WM_NAME); empty without a manager.
QByteArray windowManagerName()
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    QByteArray name;
    if (!xcb_connection_has_error(c)) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen && it.rem; ++i)
            xcb_screen_next(&it);
        if (it.rem) {
            const QByteArray check = windowProperty(c, it.data->root, internAtom(c, "_NET_SUPPORTING_WM_CHECK"),
                                                    XCB_ATOM_WINDOW);
            if (check.size() == int(sizeof(xcb_window_t))) {
                xcb_window_t wm = 0;
                std::memcpy(&wm, check.constData(), sizeof wm);
                name = windowProperty(c, wm, internAtom(c, "_NET_WM_NAME"), internAtom(c, "UTF8_STRING"));
            }
        }
    }
    xcb_disconnect(c);
    return name;
}

void setManagerWindowType(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QByteArray manager = windowManagerName();
    for (const ManagerWindowType& m : kManagerWindowTypes) {
        if (manager == m.name) {
            QXcbWindowFunctions::setWmWindowType(window, m.type);
            return;
        }
    }
}
#else
void setManagerWindowType(QWindow*) {}
#endif

// Applies the hints when the dialog is shown: its window exists then and is
// not yet mapped, so the manager reads them as it takes the window on.
class DialogShowHints : public QObject
{
public:
    explicit DialogShowHints(QDialog* dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            // A manager offers to maximise a window it may resize.
            if (m_dialog->minimumSize() != m_dialog->maximumSize())
                m_dialog->setFixedSize(m_dialog->sizeHint());
            setManagerWindowType(m_dialog->windowHandle());
        }
        return false;
    }

private:
    QDialog* m_dialog;
};
} // namespace

Qt::WindowFlags dialogWindowFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void setDialogWindowFlags(QDialog* dialog, Qt::WindowFlags extra)
{
    dialog->setWindowFlags(dialogWindowFlags() | extra);
    new DialogShowHints(dialog);
}
