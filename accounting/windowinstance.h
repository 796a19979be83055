#pragma once

#include <functional>

namespace Accounting {

// The one open window of a class, kept in the class's global pointer (CheckListf, Sndfrm, …):
// a frame holds it from the window's first show and lets it go when the window closes or is
// deleted, unless a later window of the class has taken the pointer over.
//
//     m_instance.keep(CheckListf, this);   // when the window is made
//     m_instance.hold(true);               // on its first show; hold(false) when it closes
class WindowInstance
{
public:
    template <class Window>
    void keep(Window *&instance, Window *self)
    {
        m_hold = [&instance, self](bool held) {
            if (held)
                instance = self;
            else if (instance == self)
                instance = nullptr;
        };
    }

    // Sets the pointer to the window, or clears it while it still names the window; nothing
    // for a window that keeps none.
    void hold(bool held) const
    {
        if (m_hold)
            m_hold(held);
    }

private:
    std::function<void(bool)> m_hold;
};

} // namespace Accounting
