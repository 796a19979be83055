#pragma once

#include <QString>

namespace Core {

// What a data-entry window adds to the form button engine for rules that need the window's own
// code: the engine finds the interface on the window it works on (a window that wants it
// inherits it beside FormWindow) and calls it at two points. Both default to nothing.
//
//     class TRestSaleBilF : public Platform::FormWindow, public Core::FormEngineClient
//     {
//         void formActionDone(const QString &action) override { PageControl2Change(); }
//     };
class FormEngineClient
{
public:
    virtual ~FormEngineClient() = default;

    // At the end of UpdateFormButtons, once the buttons, the browse look and the lock rules
    // are set (the restaurant window clears its flag that a line was just added from its item
    // grid).
    virtual void formButtonsUpdated(const QString &action) { static_cast<void>(action); }

    // At the end of FormButtonAction's window rules, before the user's rights are applied; not
    // after "BNew". Document windows reopen their line sums (QSumOrdQnt) here, the restaurant
    // window shows the document's hall, the customer price lists refresh their lists.
    virtual void formActionDone(const QString &action) { static_cast<void>(action); }
};

} // namespace Core
