/*
 * Sends text messages through one of two HTTP gateways and records the accepted ones. A gateway
 * value turns a mobile number and a text into a request address, and for gateway 1 picks the
 * encoding by whether the text fits the GSM alphabet. The batch takes its recipients one by one,
 * makes each request through a replaceable getter and writes to the database only after an answer
 * with status 200. The default getter runs the blocking request on a worker thread and waits for
 * it, so the requests of one batch do not overlap.
 */
#include "smsgateway.h"

#include "core/smsaccount.h"
#include "core/tdatamodule1.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/rounding.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <iconv.h>

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The characters a plain (type "0") message may hold.
const QSet<char16_t> &gsmAlphabet()
{
    // Built on the first call and kept for the rest of the run. The entries are single UTF-16
    // units, so a character outside the basic plane arrives as two surrogates, neither of which is
    // in the set.
    static const QSet<char16_t> alphabet = [] {
        QSet<char16_t> set;
        const QString characters = s(
            "@£$¥èéùìòÇØøÅå_ÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?¡"
            "ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà"
            "^{}\\[~]|€");
        for (const QChar c : characters)
            set.insert(c.unicode());
        return set;
    }();
    return alphabet;
}

// A value put into a gateway request as its bytes in UTF-8, URL-encoded.
QString queryValue(const QString &value)
{
    // Separators inside a value are escaped too, so they cannot end the parameter: "a&b" becomes
    // "a%26b".
    return Sms::UrlEncodeText(value.toUtf8(), true);
}

} // namespace

namespace Sms {

QString UrlEncodeText(const QByteArray &bytes, bool plusForSpace)
{
    QString encoded;
    // Three characters per byte is the most a byte can take, as in "%D8".
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == ' ') {
            encoded += plusForSpace ? s("+") : s("%20");
        } else if (c == '-' || c == '.' || c == '_' || (c >= '0' && c <= '9')
                   || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            encoded += QLatin1Char(char(c));
        } else {
            // In "%%1" the first percent sign is literal and "%1" is the placeholder. The width of
            // 2 with zero fill makes byte 0x0A come out as "%0A", not "%A".
            encoded += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return encoded;
}

QString TextToUcs2Hex(const QString &text)
{
    QString hex;
    hex.reserve(text.size() * 4);
    // Works on UTF-16 units: a character above U+FFFF gives eight digits, for example U+1F600
    // becomes "D83DDE00".
    for (const QChar c : text)
        hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return hex;
}

bool HasNonGsmChar(const QString &text)
{
    const QSet<char16_t> &alphabet = gsmAlphabet();
    for (const QChar c : text)
        if (!alphabet.contains(c.unicode()))
            return true;
    // An empty text also ends here, so it counts as a plain message.
    return false;
}

QByteArray toWindows1256(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // When iconv cannot open this conversion, the text is returned as Latin-1 bytes instead.
    iconv_t converter = iconv_open("CP1256//TRANSLIT", "UTF-8");
    if (converter == iconv_t(-1))
        return text.toLatin1();
    QByteArray out(utf8.size() * 2 + 8, '\0');
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *to = out.data();
    size_t outLeft = size_t(out.size());
    // One iconv call normally takes the whole input. The loop repeats only after a character that
    // cannot be converted, because iconv has then moved both pointers and both counters up to that
    // character. Any other error ends the loop and keeps what was converted so far.
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &to, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ || outLeft == 0)
            break;
        // A character without a form in the code page: "?" and on to the next character.
        *to++ = '?';
        --outLeft;
        ++in;
        --inLeft;
        // UTF-8 continuation bytes have the form 10xxxxxx. Skipping them drops the rest of the
        // same character, so it leaves a single "?" however many bytes it had.
        while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    out.truncate(int(to - out.data()));
    return out;
}

QString balanceText(double balance)
{
    // Two decimals are printed first so that stripping zeros stops at the point and cannot eat
    // into the whole part: 1250 gives "1250.00", then "1250.", then "1250".
    QString text = QString::number(Platform::roundTo(balance, 2), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A balance that rounds to negative zero, such as -0.004, would otherwise keep its minus sign.
    return text == s("-0") ? s("0") : text;
}

HttpAnswer HttpGetText(const QString &url, int timeoutMs)
{
    HttpAnswer answer;
    QNetworkAccessManager manager;
    // The address already carries its percent escapes. Reading it as encoded text keeps "%2B" from
    // being escaped a second time.
    QNetworkRequest request(QUrl::fromEncoded(url.toLatin1()));
    request.setHeader(QNetworkRequest::UserAgentHeader, s("Mozilla/5.0 (compatible; Test)"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout counts from the last bytes moved, so a slowly trickling answer could
    // outlast it. This timer ends the request in any case, by default after 16000 ms; the abort
    // emits finished, which leaves the loop.
    QTimer::singleShot(timeoutMs + 1000, &loop, [reply] { reply->abort(); });
    // A reply that has already finished would not emit the signal again, and the loop would wait
    // for it.
    if (!reply->isFinished())
        loop.exec();
    // Without an HTTP answer the attribute is empty and converts to 0, which selects the
    // connection error text below.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = QString::fromUtf8(reply->readAll());
    answer.ok = answer.status == 200;
    if (!answer.ok)
        answer.error = answer.status != 0
            ? s("رد البوابة برمز ") + QString::number(answer.status)
            : s("تعذر الاتصال بالبوابة: ") + reply->errorString();
    reply->deleteLater();
    return answer;
}

} // namespace Sms

Sms::HttpAnswer getOnWorker(const QString &url, int timeoutMs)
{
    Sms::HttpAnswer answer;
    // The lambda writes to the local answer by reference, so this function must not return before
    // the thread has ended.
    QThread *worker = QThread::create([&answer, url, timeoutMs] {
        answer = Sms::HttpGetText(url, timeoutMs);
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // The finished signal crosses threads and is queued, so one sent just before exec still ends
    // the loop. User input is held back during the wait, while timers and repaints go on.
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The signal is sent shortly before the thread really ends; deleting a QThread that is still
    // running aborts the program.
    worker->wait();
    delete worker;
    return answer;
}

// ---------------------------------------------------------------- gateways

SmsGateway SmsGateway::fromOptions(TDataModule1 &dataModule)
{
    SmsGateway gateway;
    gateway.company = dataModule.SmsCompany;
    const Core::SmsAccount::Details account = Core::SmsAccount::read(dataModule.connection());
    gateway.user = account.user;
    gateway.password = account.password;
    gateway.sender = account.sender;
    const QSettings settings;
    // Any company other than 2 reads the first host, so callers need chosen() to tell whether a
    // gateway is set.
    gateway.host = settings.value(gateway.company == 2 ? s("Sms/Gateway2Host")
                                                       : s("Sms/Gateway1Host"))
                       .toString();
    return gateway;
}

QString SmsGateway::messageType(const QString &text)
{
    return Sms::HasNonGsmChar(text) ? s("1") : s("0");
}

QString SmsGateway::sendUrl(const QString &mobile, const QString &text) const
{
    const QString base = s("http://") + host + QLatin1Char('/');
    if (company == 1) {
        // The type tells the gateway how to read the text parameter: "ا" goes as type 1 with
        // "0627", while "Hi you" goes as type 0 with "Hi+you".
        const QString type = messageType(text);
        const QString encoded = type == s("1")
            ? Sms::TextToUcs2Hex(text) : Sms::UrlEncodeText(Sms::toWindows1256(text), true);
        return base + s("sendbulksms.php?save=0&user_name=") + queryValue(user) + s("&user_pass=")
            + queryValue(password) + s("&type=") + type + s("&sender=") + queryValue(sender)
            + s("&mobile=") + queryValue(mobile) + s("&text=") + encoded;
    }
    return base + s("api.php?comm=sendsms&user=") + queryValue(user) + s("&pass=")
        + queryValue(password) + s("&to=") + queryValue(mobile) + s("&message=")
        + Sms::UrlEncodeText(text.toUtf8(), true) + s("&sender=") + queryValue(sender);
}

QString SmsGateway::balanceUrl() const
{
    const QString base = s("http://") + host + QLatin1Char('/');
    if (company == 1)
        return base + s("getbalance.php?user_name=") + queryValue(user) + s("&user_pass=")
            + queryValue(password);
    return base + s("api.php?comm=chk_balance&user=") + queryValue(user) + s("&pass=")
        + queryValue(password);
}

QString SmsGateway::loginUrl() const
{
    if (company != 1)
        return QString();
    return s("http://") + host + s("/chklogin.php?user_name=") + queryValue(user)
        + s("&user_pass=") + queryValue(password);
}

int SmsGateway::sendCode(const QString &answer)
{
    int code = 0;
    // There is no break on a match, so a later candidate replaces an earlier one: an answer with
    // both "1000" and "2000" gives 2000.
    for (const char *candidate : {"1001", "1000", "2000", "3000", "4000", "5000", "6000"})
        if (answer.contains(QLatin1String(candidate)))
            code = QString::fromLatin1(candidate).toInt();
    return code;
}

// ---------------------------------------------------------------- sending

SmsBatch::SmsBatch(TDataModule1 &dataModule, SmsGateway gateway)
    : get([](const QString &url) { return getOnWorker(url); })
    , m_dataModule(dataModule)
    , m_gateway(std::move(gateway))
{
}

QList<SmsBatch::Recipient> SmsBatch::recipientsOfList(TDataModule1 &dataModule)
{
    QList<Recipient> recipients;
    Platform::Dataset &list = dataModule.QAcMastL;
    if (!list.isActive())
        return recipients;
    const QStringList names = list.fieldNames();
    // The lookup respects upper and lower case and gives -1 for a missing column, in which case
    // the result is an empty list.
    auto column = [&names](const char *name) {
        return int(names.indexOf(QString::fromLatin1(name), 0));
    };
    const int mobileColumn = column("ms_mobile");
    const int numberColumn = column("MS_NUM");
    const int nameColumn = column("StoredDesc");
    const int balanceColumn = column("MS_LBAL");
    if (mobileColumn < 0 || numberColumn < 0 || nameColumn < 0 || balanceColumn < 0)
        return recipients;
    for (int row = 0; row < list.recordCount(); ++row) {
        const QString mobile = list.valueAt(row, mobileColumn).toString().trimmed();
        if (mobile.size() != 12)
            continue;
        recipients.append({list.valueAt(row, numberColumn).toDouble(),
                           list.valueAt(row, nameColumn).toString(), mobile,
                           list.valueAt(row, balanceColumn).toDouble()});
    }
    return recipients;
}

int SmsBatch::send(const QString &text, bool withBalance, const QList<Recipient> &recipients)
{
    // Each run starts afresh: a stop requested before this call is forgotten, and a zero m_message
    // makes archive store the text in a new SmsMessage row.
    m_failures.clear();
    m_message = 0;
    stopRequested = false;
    int accepted = 0;
    for (int i = 0; i < recipients.size() && !stopRequested; ++i) {
        const Recipient &recipient = recipients.at(i);
        if (progress)
            progress(i, int(recipients.size()));
        const QString message = withBalance
            ? text + QLatin1Char(' ') + Sms::balanceText(recipient.balance) : text;
        const Sms::HttpAnswer answer = get(m_gateway.sendUrl(recipient.mobile, message));
        if (!answer.ok) {
            // Without a `failed` handler the batch goes on to the next recipient.
            m_failures.append({recipient, answer.error});
            if (failed && !failed(m_failures.last()))
                break;
            continue;
        }
        m_lastAnswer = answer.body;
        // The text is archived without the balance, because one SmsMessage row serves all
        // recipients of the run.
        archive(recipient, text, m_gateway.company == 1 ? SmsGateway::sendCode(answer.body) : 0);
        ++accepted;
    }
    if (progress)
        progress(int(recipients.size()), int(recipients.size()));
    return accepted;
}

void SmsBatch::archive(const Recipient &recipient, const QString &text, int code)
{
    Platform::Connection &db = m_dataModule.connection();
    // Each recipient has its own transaction, so the rows of messages already sent stay when a
    // later one fails. Code 0, which gateway 2 always gets, is stored as null.
    Platform::TransactionGuard tx(db);
    if (m_message == 0) {
        db.execute(s("INSERT INTO SmsMessage (SmMessage) VALUES (:t)"), {{s("t"), text}});
        m_message = db.lastInsertId();
    }
    const QDateTime now = Platform::Clock::now();
    db.execute(s("INSERT INTO SmArchv (SmSerNo, SmMsNum, SmDate, SmTime, SmsCase) "
                 "VALUES (:m, :a, :d, :t, :c)"),
               {{s("m"), m_message}, {s("a"), recipient.account}, {s("d"), now.date()},
                {s("t"), now.time()}, {s("c"), code == 0 ? QVariant() : QVariant(code)}});
    tx.commit();
}

} // namespace Accounting
