/*
 * Checks the way of a text message from its encoding to the archive: first the encoders and
 * request addresses alone, then batches sent over HTTP, then the message page on screen. A small
 * server inside the test plays the gateway and records what it was asked, so a test can compare
 * the requests with the rows left in SmsMessage and SmArchv. The server lives in the test's own
 * thread and answers only while the sending code lets Qt handle socket events. Recipients come
 * from the accounts list, which the fixture fills before a batch is built.
 */
#include "journalfixture.h"

#include "accounting/accountslist.h"
#include "accounting/smsgateway.h"
#include "accounting/tacmastlist.h"
#include "accounting/tsmspage.h"
#include "core/installationsecret.h"
#include "core/smsaccount.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A gateway on 127.0.0.1 answering as the two gateways do: a send answers "1000" (gateway 1) or
// "OK" (gateway 2), except to the mobiles in `refused` (status 500); the balance "77"; the login
// check `login`. It records every request's path and query.
class TestGateway : public QTcpServer
{
public:
    TestGateway()
    {
        // With no port given, Qt picks a free one, so host() has to be asked for the real address.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop empties the queue.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                // The socket is released through the event loop because this runs inside one of
                // its own signals.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }

    QStringList requests;
    // Set this before sending; the mobile is compared exactly as it stands in the query, without
    // blanks.
    QStringList refused;
    QString login = s("1");

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray head = socket->readAll();
        // The second word of "GET /path?query HTTP/1.1" is the target. If it is missing, value(1)
        // is empty and the request ends as a 404.
        const QString target = QString::fromLatin1(head.split(' ').value(1));
        requests.append(target);
        const QUrl url(target);
        const QUrlQuery query(url.query());
        int status = 200;
        QByteArray body;
        const QString path = url.path();
        // Gateway 1 has a path for each action, whereas gateway 2 names the action in the comm
        // parameter, so both forms are tested.
        if (path == s("/sendbulksms.php") || query.queryItemValue(s("comm")) == s("sendsms")) {
            // The recipient is called mobile by gateway 1 and to by gateway 2.
            const QString mobile = query.hasQueryItem(s("mobile")) ? query.queryItemValue(s("mobile"))
                                                                   : query.queryItemValue(s("to"));
            // A refused mobile still gets the usual success body, so the sender has to go by the
            // status to notice the failure.
            status = refused.contains(mobile) ? 500 : 200;
            body = path == s("/sendbulksms.php") ? "1000" : "OK";
        } else if (path == s("/getbalance.php") || query.queryItemValue(s("comm")) == s("chk_balance")) {
            body = "77";
        } else if (path == s("/chklogin.php")) {
            body = login.toLatin1();
        } else {
            status = 404;
        }
        // The length and the closing header tell the client where the answer ends, also when the
        // body is empty.
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Qt closes the connection after the bytes still waiting have been written, so the answer
        // is not cut off.
        socket->disconnectFromHost();
    }
};

} // namespace

TEST(SmsEncodersTest, Encoders)
{
    using namespace Accounting::Sms;
    // The flag chooses how a blank is written: "+" when true, "%20" when false. Dot, dash and
    // underscore pass as they are, but "~" and "*" are escaped.
    EXPECT_EQ(UrlEncodeText(QByteArray("a b-._~*"), true), s("a+b-._%7E%2A"));
    EXPECT_EQ(UrlEncodeText(QByteArray("a b"), false), s("a%20b"));
    EXPECT_EQ(UrlEncodeText(s("é").toUtf8(), true), s("%C3%A9"));
    // Each character becomes four hex digits of its UTF-16 unit: 0627 for the Arabic letter and
    // 0041 for A.
    EXPECT_EQ(TextToUcs2Hex(s("اA")), s("06270041"));
    EXPECT_EQ(toWindows1256(s("ا ب")), QByteArray("\xC7 \xC8"));

    // The euro sign, brackets and accented Latin letters count as GSM text. A line break, a tab
    // and the Greek letter count as outside it, just like Arabic.
    const struct { const char *text; bool nonGsm; } texts[] = {
        {"Hello, World 123!", false}, {"Price: 5€ [x] {y} ~|^\\", false}, {"café ñ Ü", false},
        {"two\nlines", true},         {"مرحبا", true},                     {"Δ", true},
        {"tab\there", true},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(HasNonGsmChar(s(t.text)), t.nonGsm);
    }
    // At most two decimals are kept and closing zeros dropped, with no grouping and no exponent. A
    // value that rounds to nothing gives "0", without a minus sign.
    const struct { double balance; const char *text; } balances[] = {
        {-70.5, "-70.5"}, {1250, "1250"}, {0.125, "0.12"}, {1234567.891, "1234567.89"}, {-0.001, "0"},
    };
    for (const auto &b : balances)
        EXPECT_EQ(balanceText(b.balance), s(b.text)) << b.balance;
}

TEST(SmsEncodersTest, GatewayRequests)
{
    // The password holds an "&" on purpose: unescaped it would end the parameter early, so the
    // addresses must show it as %26.
    Accounting::SmsGateway gateway{1, s("gw.example"), s("user"), s("p&ss"), s("Shop")};
    // Arabic text switches gateway 1 to type=1 with the text in hex, beginning with 0645 for its
    // first letter. Plain Latin text goes as type=0 with "+" for blanks.
    const QString arabic = gateway.sendUrl(s("962791234567"), s("مرحبا"));
    EXPECT_TRUE(arabic.startsWith(s("http://gw.example/sendbulksms.php?save=0&user_name=user"
                                    "&user_pass=p%26ss&type=1&sender=Shop&mobile=962791234567"
                                    "&text=0645")));
    EXPECT_TRUE(gateway.sendUrl(s("962791234567"), s("Hello dear client"))
                    .endsWith(s("&type=0&sender=Shop&mobile=962791234567&text=Hello+dear+client")));
    EXPECT_EQ(gateway.balanceUrl(), s("http://gw.example/getbalance.php?user_name=user&user_pass=p%26ss"));
    // The same account data now builds gateway 2's form: other parameter names, no type, and the
    // text as escaped UTF-8 whatever its language.
    gateway.company = 2;
    EXPECT_EQ(gateway.sendUrl(s("962791234567"), s("نعم 1")),
              s("http://gw.example/api.php?comm=sendsms&user=user&pass=p%26ss&to=962791234567"
                "&message=%D9%86%D8%B9%D9%85+1&sender=Shop"));
    // The code is the number in the answer, or the second one where there are two, as in "1001
    // 5000". An answer without a number gives 0.
    EXPECT_EQ(Accounting::SmsGateway::sendCode(s("1000")), 1000);
    EXPECT_EQ(Accounting::SmsGateway::sendCode(s("1001 5000")), 5000);
    EXPECT_EQ(Accounting::SmsGateway::sendCode(s("OK")), 0);
}

// Accounts with mobiles of 12, 10 and 13 characters in the accounts list.
class SmsSendTest : public JournalTest
{
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        // The blanks around the first mobile make it 14 characters long. It still counts as a
        // 12-character one, so the length is taken after trimming.
        const struct { double account; const char *mobile; } mobiles[] = {
            {1101, " 962791111111 "}, {2101, "0791111111"}, {3101, "9627922222223"},
            {4101, "962793333333"}, {1201, "962794444444"}};
        for (const auto &m : mobiles)
            db().execute(s("UPDATE Facmast SET MS_MOBILE = :m WHERE MS_NUM = :n"),
                         {{s("m"), s(m.mobile)}, {s("n"), m.account}});
        db().execute(s("UPDATE GroupOptions SET SmsUserName = 'shop', SmsUserPW = 'pw', "
                       "SmsSendName = 'Shop'"));
        // Selects gateway 1 for the options read later by fromOptions().
        dm->SmsCompany = 1;
        list = std::make_unique<Accounting::AccountsList>(*dm);
        list->reset();
        dm->AcSearchClassifAll = 9;
        // Recipients are later taken from the data module, not from this object, so the list must
        // be filled before a batch asks for them.
        list->refresh();
    }

    int archived(double account)
    {
        return value("SELECT count(*) FROM SmArchv WHERE SmMsNum = :a", {{s("a"), account}}).toInt();
    }

    // The accounts list on screen with its message page open, sending to the test gateway.
    TSmsPage &showPage()
    {
        window = new TAcmastlist;
        window->setTag(0);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        TSmsPage &page = *window->smsPage();
        // Set before open(), so that whatever the page requests from then on goes to the local
        // server.
        page.setGatewayHost(server.host());
        page.open();
        return page;
    }

    TestGateway server;
    std::unique_ptr<Accounting::AccountsList> list;
    // Stays null in tests that do not call showPage().
    TAcmastlist *window = nullptr;
};

TEST_F(SmsSendTest, OnlyAcceptedMessagesAreArchivedAndFailuresReported)
{
    // This is the mobile of 4101, so two of the three recipients are accepted.
    server.refused = {s("962793333333")};
    Accounting::SmsGateway gateway = Accounting::SmsGateway::fromOptions(*dm);
    gateway.host = server.host();
    const auto recipients = Accounting::SmsBatch::recipientsOfList(*dm);
    ASSERT_EQ(recipients.size(), 3);   // 1101, 1201 and 4101: the 12-character mobiles

    Accounting::SmsBatch batch(*dm, gateway);
    QStringList told;
    // The return value decides the rest of the batch: true goes on with the next recipient, false
    // ends it.
    batch.failed = [&told](const Accounting::SmsBatch::Failure &failure) {
        told.append(failure.recipient.mobile + s(" ") + failure.reason);
        return true;   // go on
    };
    EXPECT_EQ(batch.send(s("Hello"), true, recipients), 2);
    EXPECT_EQ(told, QStringList{s("962793333333 رد البوابة برمز 500")});
    EXPECT_EQ(archived(1101), 1);
    EXPECT_EQ(archived(1201), 1);
    EXPECT_EQ(archived(4101), 0);
    EXPECT_EQ(archived(2101) + archived(3101), 0);
    // The text is kept once and as typed, without the balance added to it, while SmArchv gets a
    // row for each accepted message.
    EXPECT_EQ(count("SmsMessage"), 1);
    EXPECT_EQ(value("SELECT SmMessage FROM SmsMessage").toString(), s("Hello"));
    // The number the gateway answered is stored with the archived message.
    EXPECT_EQ(value("SELECT SmsCase FROM SmArchv WHERE SmMsNum = 1101").toInt(), 1000);
    // The balance follows the text after one blank.
    EXPECT_TRUE(server.requests.first().endsWith(s("&type=0&sender=Shop&mobile=962791111111"
                                                   "&text=Hello+0")));
}

TEST_F(SmsSendTest, TheUserStopsAtAFailureAndAnUnreachableGatewayIsReported)
{
    Accounting::SmsGateway gateway = Accounting::SmsGateway::fromOptions(*dm);
    // Nothing is expected to listen on port 1, so the connection itself fails and there is no
    // status to report.
    gateway.host = s("127.0.0.1:1");
    Accounting::SmsBatch batch(*dm, gateway);
    int asked = 0;
    batch.failed = [&asked](const Accounting::SmsBatch::Failure &failure) {
        ++asked;
        EXPECT_TRUE(failure.reason.startsWith(s("تعذر الاتصال بالبوابة")));
        return false;   // stop
    };
    EXPECT_EQ(batch.send(s("Hello"), false, Accounting::SmsBatch::recipientsOfList(*dm)), 0);
    // Three recipients were waiting, but the callback's false ended the batch at the first.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(batch.failures().size(), 1);
    EXPECT_EQ(count("SmArchv"), 0);
    // With no message accepted, the text is not stored either.
    EXPECT_EQ(count("SmsMessage"), 0);
}

TEST_F(SmsSendTest, TheListSendsThroughItsPage)
{
    server.refused = {s("962794444444")};
    TSmsPage &page = showPage();
    page.Memo1->setPlainText(s("تذكير بالرصيد"));
    page.CbAddBalance->setChecked(true);
    // The question comes up inside send(), so its answer must be queued beforehand.
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);   // go on after the failure
    page.send();
    EXPECT_EQ(page.LbBalance->text(), s("77"));
    EXPECT_EQ(page.ListFailures->count(), 1);
    // The refused mobile belongs to 1201. The batch goes on after it, which gives two sent out of
    // three.
    EXPECT_TRUE(page.LbResult->text().startsWith(s("أرسلت 2 من 3")));
    EXPECT_EQ(count("SmArchv"), 2);
    // Arabic goes as Unicode hex.
    EXPECT_TRUE(server.requests.first().contains(s("&type=1&")));
    // 062A is the first letter of the text typed into the memo.
    EXPECT_TRUE(server.requests.first().contains(s("&text=062A")));
    // A picture is saved only when the environment names a folder; otherwise the test leaves no
    // file.
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(s("sms-send.png")));

    // The message report lists what was sent to the listed accounts.
    page.toggleMessages();
    EXPECT_EQ(page.QAcSmsList.recordCount(), 2);
    EXPECT_EQ(page.BReport->text(), s("إخفاء الرسائل"));

    // Login: balance and the login check.
    page.login();
    // The server's default login answer "1" is the one that counts as success.
    EXPECT_EQ(m_messages.lastText(), s("تم التسجيل بنجاح"));
    // Company 0 means that no provider is chosen, and send() then ends with a message.
    dm->SmsCompany = 0;
    page.send();
    EXPECT_EQ(m_messages.lastText(),
              s("خطأ : يجب تحديد اسم الشركة المزودة بالخدمة من خصائص المجموعة"));
    window->close();
}

// The password the company options keep sealed reaches the gateway in clear; the messages page
// shows it to the person in its masked box and writes a new one back sealed.
TEST_F(SmsSendTest, TheSealedPasswordReachesTheGatewayAndThePageStoresItSealed)
{
    Core::SmsAccount::writePassword(db(), s("p&ss"));
    EXPECT_TRUE(Core::InstallationSecret::isSealed(value("SELECT SmsUserPW FROM GroupOptions")
                                                       .toString()));
    Accounting::SmsGateway gateway = Accounting::SmsGateway::fromOptions(*dm);
    EXPECT_EQ(gateway.password, s("p&ss"));
    gateway.host = server.host();
    Accounting::SmsBatch batch(*dm, gateway);
    EXPECT_EQ(batch.send(s("Hello"), false, Accounting::SmsBatch::recipientsOfList(*dm)), 3);
    ASSERT_FALSE(server.requests.isEmpty());
    // Seen by the server, the opened password is whole and its "&" is escaped.
    EXPECT_TRUE(server.requests.first().contains(s("&user_pass=p%26ss&")))
        << server.requests.first().toStdString();

    TSmsPage &page = showPage();
    EXPECT_EQ(page.EdUserPW->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page.EdUserPW->text(), s("p&ss"));
    page.EdUserPW->setFocus();
    page.EdUserPW->selectAll();
    // Everything in the box is selected first, so the typed text replaces the old password, and
    // Return then stores it.
    QTest::keyClicks(page.EdUserPW, s("new-secret"));
    QTest::keyClick(page.EdUserPW, Qt::Key_Return);
    // Read straight from the table, since the page and fromOptions() hand out the opened password.
    const QString stored = value("SELECT SmsUserPW FROM GroupOptions").toString();
    EXPECT_TRUE(Core::InstallationSecret::isSealed(stored)) << stored.toStdString();
    EXPECT_EQ(Core::SmsAccount::openPassword(stored), s("new-secret"));
    EXPECT_EQ(page.gateway().password, s("new-secret"));
    // Earlier requests carried the old password; clearing them leaves just those made by login().
    server.requests.clear();
    page.login();
    EXPECT_TRUE(server.requests.join(s(" ")).contains(s("user_pass=new-secret")))
        << server.requests.join(s(" ")).toStdString();
    window->close();
}

// The page lies over the list but leaves the totals row under the grid in sight, on the
// 1280 x 800 screen (less the title bar), at the list's own size and on a cramped window.
TEST_F(SmsSendTest, ThePageLeavesTheTotalsRowInSight)
{
    auto *window = new TAcmastlist;
    window->setTag(0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TSmsPage &page = *window->smsPage();
    page.open();
    // The widest the window's frame leaves on the screen, the least width the list's columns
    // leave the window (about the screen's), and that width near the least height the list's
    // eight rows leave it.
    const int widest = 1280 - (window->frameGeometry().width() - window->width());
    const int least = window->minimumSizeHint().expandedTo(window->minimumSize()).width();
    const QSize sizes[] = {{widest, 760}, {least, 720}, {least, 660}};
    for (const QSize &size : sizes) {
        window->resize(size);
        // Lets the pending resize and layout events run before any position is read.
        QTest::qWait(20);
        // A window that cannot shrink to the wanted size would keep a larger one, and the checks
        // below would then prove nothing about the cramped case.
        ASSERT_EQ(window->size(), size);
        QRect totals;
        // The five boxes together give the height of the totals row, which is then stretched over
        // the full window width to take in the labels.
        for (QLineEdit *box : {window->EdCount, window->EdBDbt, window->EdBCrd, window->EdLDbt,
                               window->EdLCrd})
            totals |= box->geometry();
        const QRect row(0, totals.top(), window->width(), totals.height());   // labels too
        EXPECT_TRUE(window->rect().contains(row)) << size.width();
        EXPECT_TRUE(page.isVisible());
        EXPECT_FALSE(page.geometry().intersects(row)) << size.width();
        EXPECT_TRUE(window->rect().contains(page.geometry()));
        // The page's own buttons stay within it.
        for (QPushButton *button : {page.BSend, page.BExit, page.BReport})
            EXPECT_TRUE(page.rect().contains(QRect(button->mapTo(&page, QPoint()), button->size())))
                << size.width();
    }
    window->resize(1280, 760);
    QTest::qWait(20);
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(s("sms-page-totals.png")));
    window->close();
}
