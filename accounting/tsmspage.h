#pragma once

#include "smsgateway.h"

#include "platform/dataset.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TAcmastlist;

namespace Platform {
class DataGrid;
}

// The text-message page of the accounts list: writes one message to the mobile of every
// account the list shows, through the gateway chosen in the company options
// (Accounting::SmsBatch: each request on a worker thread, the page showing its progress and a
// stop button), lists the recipients the gateway did not accept, and shows the messages sent to
// the listed accounts in place of the accounts grid ("تقرير الرسائل"). Shown centred over the
// list (above its totals row) by its button; "خروج" hides it.
class TSmsPage : public QFrame
{
    Q_OBJECT

public:
    explicit TSmsPage(TAcmastlist &list);
    ~TSmsPage() override;

    // Shows the page centred over the list with the company's subscriber details.
    void open();
    // Keeps the page centred over the list, clear of its totals row.
    void centre();
    // True while a sending runs (the list then cannot close).
    bool isSending() const { return m_sending; }
    // Reopens the message history of the listed accounts.
    void refreshMessages();
    bool messagesShown() const;
    void focusMessages();

    // "تسجيل دخول": the gateway's balance and, for gateway 1, the login check.
    void login();
    // "أرسل Send": sends the message to the listed accounts.
    void send();
    // "تقرير الرسائل" / "إخفاء الرسائل": swaps the accounts grid and the message grid.
    void toggleMessages();

    // How the page reaches the gateway (tests point it at their own server).
    Accounting::SmsGateway gateway() const;
    void setGatewayHost(const QString &host) { m_host = host; }

    QLineEdit *EdUserName = nullptr;
    QLineEdit *EdUserPW = nullptr;
    QLineEdit *EdSendName = nullptr;
    QLabel *LbBalance = nullptr;
    QPushButton *BLogin = nullptr;
    QPushButton *BExit = nullptr;
    QPushButton *BReport = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *LbCount = nullptr;
    QCheckBox *CbAddBalance = nullptr;
    QPushButton *BSend = nullptr;
    QPushButton *BStop = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *LbResult = nullptr;
    QListWidget *ListFailures = nullptr;
    Platform::DataGrid *GridMessages = nullptr;
    Platform::Dataset QAcSmsList;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // Opens the account card on the current message's account, then lists again and returns to
    // the same message (or the last one when it is no longer listed).
    void openMessageAccount();
    void saveOption(const char *column, const QString &value);
    // Says that no gateway is chosen; true when one is.
    bool gatewayChosen() const;
    QString request(const QString &url, bool *ok);

    TAcmastlist &m_list;
    QString m_host;
    bool m_sending = false;
    bool m_stop = false;
};
