/*
 * Switches the layout group and Caps Lock of an X session over a display connection of its own.
 * The constructor opens the connection and looks up the groups once, the two setters send requests
 * over it, and the destructor closes it. Built without DAFATIR_HAVE_X11, the class reports itself
 * unavailable and the setters do nothing.
 */
#include "x11keyboard.h"

#include <QString>

#ifdef DAFATIR_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace Platform {

struct X11Keyboard::Private
{
#ifdef DAFATIR_HAVE_X11
    Display *display = nullptr;
#endif
    // Group indexes count from 0; -1 means that no such group was found.
    int arabicGroup = -1;
    int latinGroup = -1;
};

X11Keyboard::X11Keyboard()
    : d(std::make_unique<Private>())
{
#ifdef DAFATIR_HAVE_X11
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int reason = 0;
    d->display = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &reason);
    if (!d->display)
        return;
    XkbDescPtr description = XkbAllocKeyboard();
    if (!description)
        return;
    if (XkbGetNames(d->display, XkbGroupNamesMask, description) == Success && description->names) {
        for (int group = 0; group < XkbNumKbdGroups; ++group) {
            const Atom atom = description->names->groups[group];
            // A group without a name has no atom, and asking X for the name of None is an error.
            if (atom == None)
                continue;
            char *raw = XGetAtomName(d->display, atom);
            const QString name = QString::fromUtf8(raw);
            XFree(raw);
            // The first match of each sort wins: groups named "English (US)", "Arabic" and
            // "French" give Latin 0 and Arabic 1.
            if (name.contains(QLatin1String("Arab"), Qt::CaseInsensitive)) {
                if (d->arabicGroup < 0)
                    d->arabicGroup = group;
            } else if (d->latinGroup < 0) {
                d->latinGroup = group;
            }
        }
    }
    XkbFreeKeyboard(description, 0, True);
#endif
}

X11Keyboard::~X11Keyboard()
{
#ifdef DAFATIR_HAVE_X11
    if (d->display)
        XCloseDisplay(d->display);
#endif
}

bool X11Keyboard::isAvailable() const
{
#ifdef DAFATIR_HAVE_X11
    return d->display != nullptr;
#else
    return false;
#endif
}

void X11Keyboard::activateLayout(Layout layout)
{
#ifdef DAFATIR_HAVE_X11
    if (!d->display || d->arabicGroup < 0)
        return;
    const int group = layout == Layout::Arabic ? d->arabicGroup : d->latinGroup;
    if (group < 0)
        return;
    XkbLockGroup(d->display, XkbUseCoreKbd, unsigned(group));
    // Xlib buffers requests; without the flush the change could wait there.
    XFlush(d->display);
#else
    Q_UNUSED(layout);
#endif
}

void X11Keyboard::setCapsLock(bool on)
{
#ifdef DAFATIR_HAVE_X11
    if (!d->display)
        return;
    XkbLockModifiers(d->display, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
    XFlush(d->display);
#else
    Q_UNUSED(on);
#endif
}

} // namespace Platform
