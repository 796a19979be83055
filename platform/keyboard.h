#pragma once

namespace Platform {

// Switches the keyboard between the Arabic layout (active by default) and the Latin one, and
// sets Caps Lock, as fields that take Latin text do on entry and exit. Where the session has no
// way to do it the calls change nothing.
class Keyboard
{
public:
    enum class Layout { Arabic, Latin };

    virtual ~Keyboard() = default;
    virtual void activateLayout(Layout layout) = 0;
    virtual void setCapsLock(bool on) = 0;
};

// The keyboard in use; a keyboard that does nothing until the program installs its own.
Keyboard &keyboard();
void setKeyboard(Keyboard *keyboard);

// Records the calls instead of making them; for tests.
class RecordingKeyboard : public Keyboard
{
public:
    void activateLayout(Layout layout) override { m_layout = layout; ++m_layoutCalls; }
    void setCapsLock(bool on) override { m_capsLock = on; }

    Layout layout() const { return m_layout; }
    bool capsLock() const { return m_capsLock; }
    int layoutCalls() const { return m_layoutCalls; }

private:
    Layout m_layout = Layout::Arabic;
    bool m_capsLock = false;
    int m_layoutCalls = 0;
};

} // namespace Platform
