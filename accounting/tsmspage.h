#pragma once

#include <QFrame>

class TAcmastlist;

// The text-message page of the accounts list: writes one message to the mobile of every
// account the list shows, through the gateway chosen in the company options, and shows the
// messages sent. Shown centred over the list by its button; hidden again by "خروج".
class TSmsPage : public QFrame
{
    Q_OBJECT

public:
    explicit TSmsPage(TAcmastlist &list);
    ~TSmsPage() override;

    // Shows the page centred over the list.
    void open();
    // Keeps the page centred over the list.
    void centre();
    // True while a sending runs (the list then cannot close).
    bool isSending() const { return m_sending; }
    // Reopens the message history of the listed accounts.
    void refreshMessages();
    bool messagesShown() const { return false; }
    void focusMessages() {}

private:
    TAcmastlist &m_list;
    bool m_sending = false;
};
