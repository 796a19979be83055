#pragma once

#include "keyboard.h"

#include <memory>

namespace Platform {

// The keyboard of an X11 session, through the X keyboard extension: the layout groups of the
// keymap are searched for an Arabic one and a Latin one, and Caps Lock is the lock modifier.
// Without an X display, or without an Arabic group in the keymap, layout calls do nothing.
class X11Keyboard : public Keyboard
{
public:
    X11Keyboard();
    ~X11Keyboard() override;

    // True when an X display with the keyboard extension was found.
    bool isAvailable() const;

    void activateLayout(Layout layout) override;
    void setCapsLock(bool on) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Platform
