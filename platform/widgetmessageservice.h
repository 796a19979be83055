#pragma once

#include "messageservice.h"

namespace Platform {

// Shows messages in real boxes: the plain box with the program's title and OK, the system box
// laid out right to left with the given icon, buttons and default button. Every box is wide
// enough for its title and its buttons for their Arabic captions. After every box the window
// and control that had the keyboard have it again (KeyboardHolder). A plain message given while
// a save is writing waits until the save has ended (afterOpenTransactions).
class WidgetMessageService : public MessageService
{
public:
    void showMessage(const QString &text) override;
    Answer ask(const Message &message) override;

private:
    static void showMessageNow(const QString &text);
};

} // namespace Platform
