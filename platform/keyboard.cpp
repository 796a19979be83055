/*
 * Hands callers the installed keyboard, or one that ignores every call while the pointer is null;
 * the caller keeps ownership.
 */
#include "keyboard.h"

namespace Platform {

namespace {

class NoKeyboard : public Keyboard
{
public:
    void activateLayout(Layout) override {}
    void setCapsLock(bool) override {}
};

NoKeyboard none;
Keyboard *current = nullptr;

} // namespace

Keyboard &keyboard()
{
    return current ? *current : none;
}

void setKeyboard(Keyboard *keyboard)
{
    current = keyboard;
}

} // namespace Platform
