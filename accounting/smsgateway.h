#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class TDataModule1;

namespace Accounting {

// The encodings the text-message gateways take.
namespace Sms {

// Each byte: a blank becomes "+" (`plusForSpace`) or "%20"; "-", ".", "_", digits and the
// letters A-Z and a-z stay; every other byte becomes "%" and two upper-case hex digits.
QString UrlEncodeText(const QByteArray &bytes, bool plusForSpace);
// Each character as four upper-case hex digits of its UCS-2 code ("ا" gives "0627").
QString TextToUcs2Hex(const QString &text);
// True when some character is outside the GSM 03.38 default alphabet (without line feed,
// carriage return, the escape code and the Greek capitals) and its extension characters
// ^ { } \ [ ~ ] | and the euro sign: such a text goes as Unicode.
bool HasNonGsmChar(const QString &text);
// The text as bytes of the Windows Arabic code page (1256), through the C library's iconv;
// a character the code page lacks becomes its nearest form or "?".
QByteArray toWindows1256(const QString &text);
// The balance appended to a message: rounded to 2 decimals (ties to even), at most two
// decimals, no thousands separators, its minus sign kept ("-70.5", "1250").
QString balanceText(double balance);

// The answer of one HTTP GET: `ok` when it came with status 200.
struct HttpAnswer
{
    bool ok = false;
    int status = 0;          // 0 when no answer came (unreachable, timed out)
    QString body;
    QString error;           // why it failed, for the user
};
// One blocking HTTP GET (user agent "Mozilla/5.0 (compatible; Test)", redirects followed) that
// gives up after `timeoutMs`. Runs on the calling thread with its own network manager: call it
// on a worker thread to keep a window responsive.
HttpAnswer HttpGetText(const QString &url, int timeoutMs = 15000);

} // namespace Sms

// One of the two HTTP gateways with the company's subscriber details. The gateway's host is
// configuration: the "Sms/Gateway1Host" and "Sms/Gateway2Host" program settings (host or
// host:port), or what the caller sets.
struct SmsGateway
{
    int company = 0;        // 1 or 2; anything else: none chosen
    QString host;
    QString user;
    QString password;       // in clear, as the gateway takes it
    QString sender;

    // The gateway of the company options (DataModule1.SmsCompany, the GroupOptions row read
    // through Core::SmsAccount: the password opened).
    static SmsGateway fromOptions(TDataModule1 &dataModule);
    bool chosen() const { return company == 1 || company == 2; }

    // "1" when the text holds a character outside the GSM alphabet, else "0" (gateway 1).
    static QString messageType(const QString &text);
    QString sendUrl(const QString &mobile, const QString &text) const;
    QString balanceUrl() const;
    QString loginUrl() const;   // gateway 1 only; empty for gateway 2
    // The status code of a gateway-1 send answer: the last of "1001", "1000", "2000", "3000",
    // "4000", "5000", "6000" (in that order) that it holds; 0 when none.
    static int sendCode(const QString &answer);
};

// Sends one text to a list of recipients, one request at a time, and records in SmsMessage
// (the text, once) and SmArchv (one row per recipient) only the messages the gateway accepted
// (answered with status 200). A recipient whose request fails is reported to `failed`, which
// says whether the batch goes on; the failures are kept in failures().
class SmsBatch
{
public:
    struct Recipient
    {
        double account = 0;
        QString name;
        QString mobile;
        double balance = 0;
    };
    struct Failure
    {
        Recipient recipient;
        QString reason;
    };

    SmsBatch(TDataModule1 &dataModule, SmsGateway gateway);

    // The recipients among the rows of the accounts list (DataModule1.QAcMastL, from its first
    // row): accounts whose mobile, without surrounding blanks, has exactly 12 characters.
    static QList<Recipient> recipientsOfList(TDataModule1 &dataModule);

    // How a request is made (HttpGetText on a worker thread by default; tests may replace it).
    std::function<Sms::HttpAnswer(const QString &url)> get;
    // Told before each recipient (how many done of how many).
    std::function<void(int done, int total)> progress;
    // Told of each failure; returns true to go on with the next recipient.
    std::function<bool(const Failure &failure)> failed;
    // Set from another slot to stop before the next recipient.
    bool stopRequested = false;

    // Sends `text` (followed by a blank and the account's balance when `withBalance`) to every
    // recipient. Returns how many were accepted. The last answer of gateway 2 is in lastAnswer().
    int send(const QString &text, bool withBalance, const QList<Recipient> &recipients);

    const QList<Failure> &failures() const { return m_failures; }
    QString lastAnswer() const { return m_lastAnswer; }

private:
    void archive(const Recipient &recipient, const QString &text, int code);

    TDataModule1 &m_dataModule;
    SmsGateway m_gateway;
    QList<Failure> m_failures;
    QString m_lastAnswer;
    qint64 m_message = 0;   // SmSerNo of the text once recorded
};

// HttpGetText run on a worker thread while the calling thread keeps handling its events.
Sms::HttpAnswer getOnWorker(const QString &url, int timeoutMs = 15000);

} // namespace Accounting
