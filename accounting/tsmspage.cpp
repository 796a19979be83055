/*
 * Shows a page floating over the accounts list from which one text is sent to the listed accounts,
 * and feeds the grid of messages sent earlier. Handlers that reach the database or the gateway run
 * inside an error reporter, and each builds its gateway anew through gateway(). send() hands the
 * batch two callbacks, which move the progress bar, collect the failures and read m_stop, the flag
 * set by the stop button. m_sending marks the whole run, so that a second one cannot start. The
 * history comes from the list's own SQL, and its grid lives in the list's layout, not on the page.
 */
#include "tsmspage.h"

#include "tacmastlist.h"

#include "admin/menuwindows.h"
#include "core/smsaccount.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/messageservice.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/reporterrors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Decodes the literal as UTF-8, so the Arabic texts come out right while the source itself is kept
// in UTF-8.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

const char *const NoGateway = "خطأ : يجب تحديد اسم الشركة المزودة بالخدمة من خصائص المجموعة";

} // namespace

// DataModule1 must exist by now, as the history dataset takes its connection here. The list is the
// Qt parent and deletes the page, so m_list must not be used from the destructor: the list is
// already partly torn down then.
TSmsPage::TSmsPage(TAcmastlist &list)
    : QFrame(&list)
    , QAcSmsList(&DataModule1->connection())
    , m_list(list)
{
    setObjectName(s("SmsPage"));
    setFrameShape(QFrame::StyledPanel);
    // The page lies over the list's widgets outside their layout; unfilled, they would show
    // through it.
    setAutoFillBackground(true);
    QAcSmsList.setObjectName(s("QAcSmsList"));
    buildControls();
}

TSmsPage::~TSmsPage()
{
    // The grid bound to this dataset is a child of the list, so deleting the page does not delete
    // the grid.
    QAcSmsList.close();
}

void TSmsPage::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *subscriber = new QGroupBox(s("المشترك"), this);
    auto *subscriberGrid = new QGridLayout(subscriber);
    EdUserName = named(new QLineEdit(subscriber), "EdUserName");
    EdUserPW = named(new QLineEdit(subscriber), "EdUserPW");
    EdUserPW->setEchoMode(QLineEdit::Password);
    EdSendName = named(new QLineEdit(subscriber), "EdSendName");
    subscriberGrid->addWidget(new QLabel(s("الاسم"), subscriber), 0, 0);
    subscriberGrid->addWidget(EdUserName, 0, 1);
    subscriberGrid->addWidget(new QLabel(s("كلمة السر"), subscriber), 0, 2);
    subscriberGrid->addWidget(EdUserPW, 0, 3);
    subscriberGrid->addWidget(new QLabel(s("اسم المرسل"), subscriber), 1, 0);
    subscriberGrid->addWidget(EdSendName, 1, 1);
    subscriberGrid->addWidget(new QLabel(s("رصيد الرسائل"), subscriber), 1, 2);
    LbBalance = named(new QLabel(subscriber), "LbBalance");
    subscriberGrid->addWidget(LbBalance, 1, 3);
    auto *subscriberButtons = new QHBoxLayout;
    BLogin = named(new QPushButton(s("تسجيل دخول"), subscriber), "BLogin");
    BReport = named(new QPushButton(s("تقرير الرسائل"), subscriber), "BReport");
    BExit = named(new QPushButton(s("خروج"), subscriber), "BExit");
    for (QPushButton *button : {BLogin, BReport, BExit})
        subscriberButtons->addWidget(button);
    subscriberGrid->addLayout(subscriberButtons, 2, 0, 1, 4);
    layout->addWidget(subscriber);

    auto *message = new QGroupBox(
        s("ترسل الرسالة فقط للأرقام الصحيحة: 12 رقماً بالصيغة الدولية دون + مثل 962791234567"),
        this);
    auto *messageGrid = new QGridLayout(message);
    Memo1 = named(new QPlainTextEdit(s("نص الرسالة "), message), "Memo1");
    Memo1->setMaximumHeight(90);
    LbCount = named(new QLabel(message), "LbCount");
    CbAddBalance = named(new QCheckBox(s("أضافة رصيد ح/للرسالة"), message), "CbAddBalance");
    BSend = named(new QPushButton(s("أرسل"), message), "BSend");
    BSend->setToolTip(s("إرسال للقائمة المحددة"));
    BStop = named(new QPushButton(s("إيقاف"), message), "BStop");
    // send() switches this on for the length of a run, and its guard switches it off again.
    BStop->setEnabled(false);
    Progress = named(new QProgressBar(message), "Progress");
    Progress->setValue(0);
    LbResult = named(new QLabel(message), "LbResult");
    LbResult->setWordWrap(true);
    ListFailures = named(new QListWidget(message), "ListFailures");
    ListFailures->setMaximumHeight(80);
    messageGrid->addWidget(Memo1, 0, 0, 1, 4);
    messageGrid->addWidget(new QLabel(s("عدد حروف الرسالة"), message), 1, 0);
    messageGrid->addWidget(LbCount, 1, 1);
    messageGrid->addWidget(CbAddBalance, 1, 2, 1, 2);
    messageGrid->addWidget(BSend, 2, 0);
    messageGrid->addWidget(BStop, 2, 1);
    messageGrid->addWidget(Progress, 2, 2, 1, 2);
    messageGrid->addWidget(LbResult, 3, 0, 1, 4);
    messageGrid->addWidget(new QLabel(s("لم ترسل إلى:"), message), 4, 0);
    messageGrid->addWidget(ListFailures, 4, 1, 1, 3);
    layout->addWidget(message);

    // An exception must not escape a Qt slot, so the handlers go through this wrapper. It captures
    // nothing, and the connections keep copies of it after this function returns.
    auto run = [](const std::function<void()> &handler) { Platform::runReportingErrors(handler); };
    // size() counts UTF-16 units: an Arabic letter counts one, a character outside the basic
    // plane, such as most emoji, two.
    connect(Memo1, &QPlainTextEdit::textChanged, this,
            [this] { LbCount->setText(QString::number(Memo1->toPlainText().size())); });
    connect(BLogin, &QPushButton::clicked, this, [this, run] { run([this] { login(); }); });
    connect(BSend, &QPushButton::clicked, this, [this, run] { run([this] { send(); }); });
    // Sets the flag and nothing more; the callbacks in send() see it the next time the batch calls
    // them.
    connect(BStop, &QPushButton::clicked, this, [this] { m_stop = true; });
    connect(BExit, &QPushButton::clicked, this, &QWidget::hide);
    connect(BReport, &QPushButton::clicked, this, [this, run] { run([this] { toggleMessages(); }); });
    const std::pair<QLineEdit *, const char *> options[] = {
        {EdUserName, "SmsUserName"}, {EdSendName, "SmsSendName"}};
    // The lambdas copy box and column, since the options array is gone once this function ends.
    // The column names go into SQL text, so they must stay fixed literals.
    for (const auto &[box, column] : options)
        connect(box, &QLineEdit::editingFinished, this, [this, box, column, run] {
            run([this, box, column] { saveOption(column, box->text()); });
        });
    // The password is stored sealed, as the company options store it.
    connect(EdUserPW, &QLineEdit::editingFinished, this, [this, run] {
        run([this] {
            Core::SmsAccount::writePassword(DataModule1->connection(), EdUserPW->text());
        });
    });
    // The starting text was set before textChanged was connected, so its length is shown here.
    LbCount->setText(QString::number(Memo1->toPlainText().size()));

    // The message grid takes the accounts grid's place in the list when shown.
    GridMessages = named(new Platform::DataGrid(&m_list), "GridMessages");
    GridMessages->setReadOnly(true);
    GridMessages->setVisible(false);
    // The accounts grid must already be in the list's layout: with it at index 2, the message grid
    // goes in at 3. Both take the same place because toggleMessages() shows one and hides the
    // other.
    if (auto *listLayout = qobject_cast<QVBoxLayout *>(m_list.layout()))
        listLayout->insertWidget(listLayout->indexOf(m_list.wwDBGrid1) + 1, GridMessages, 1);
    GridMessages->installEventFilter(this);
    connect(GridMessages, &QAbstractItemView::doubleClicked, this,
            [run, this] { run([this] { openMessageAccount(); }); });
}

// Handles the keys of the message grid, which is not a child of this page. Returning true keeps
// the grid from acting on the same key as well; F2 without a current message goes on to the base
// class.
bool TSmsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != GridMessages || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Platform::runReportingErrors([this] { openMessageAccount(); });
        return true;
    }
    if (key == Qt::Key_Escape) {
        m_list.close();
        return true;
    }
    if (key == Qt::Key_F2 && QAcSmsList.isActive() && !QAcSmsList.isEmpty()) {
        Platform::runReportingErrors([this] {
            DataModule1->CardNum = QAcSmsList.field(s("SmMsNum")).asFloat();
            Admin::openRegisteredWindow(s("TRAcLedger"), &m_list, 0, QString(),
                                        {{s("Account"), DataModule1->CardNum}});
        });
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TSmsPage::openMessageAccount()
{
    if (!QAcSmsList.isActive() || QAcSmsList.isEmpty())
        return;
    // The serial is read before the card opens, because the list is queried again afterwards and
    // the row has to be found by value.
    const QVariant serial = QAcSmsList.field(s("SerNo")).value();
    DataModule1->CardNum = QAcSmsList.field(s("SmMsNum")).asFloat();
    Admin::openRegisteredWindow(s("TAcmastForm"), &m_list, 2);
    m_list.DoSql();
    // A message that is no longer listed gives way to the last one; with no rows left the cursor
    // is not moved.
    if (!QAcSmsList.locate(s("SerNo"), serial) && !QAcSmsList.isEmpty())
        QAcSmsList.last();
}

// The subscriber details are read again at each opening. setText() does not emit editingFinished,
// so filling the boxes does not write the options back. The page is placed before it is shown, so
// it does not jump.
void TSmsPage::open()
{
    const Core::SmsAccount::Details account = Core::SmsAccount::read(DataModule1->connection());
    EdUserName->setText(account.user);
    EdUserPW->setText(account.password);
    EdSendName->setText(account.sender);
    centre();
    show();
    raise();
    Memo1->setFocus();
}

// Takes the size hint, raises it to at least 640 by 440, then cuts it to the area. In an area of
// 1000 by 600 at the origin, a hint of 500 by 400 becomes 640 by 440 at x 180, y 80; in one of 600
// by 400 the page fills the area.
void TSmsPage::centre()
{
    const QRect area = m_list.pageArea();
    const QSize size = sizeHint().expandedTo(QSize(640, 440)).boundedTo(area.size());
    setGeometry(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
}

// A column name cannot be bound as a parameter, so it is put into the statement, while the value
// is bound. Without a WHERE the update reaches every row of GroupOptions.
void TSmsPage::saveOption(const char *column, const QString &value)
{
    Platform::Connection &db = DataModule1->connection();
    Platform::TransactionGuard tx(db);
    db.execute(QStringLiteral("UPDATE GroupOptions SET %1 = :v").arg(QLatin1String(column)),
               {{s("v"), value}});
    tx.commit();
}

// A host set through setGatewayHost() replaces just the host; the company and the rest still come
// from the options.
Accounting::SmsGateway TSmsPage::gateway() const
{
    Accounting::SmsGateway gateway = Accounting::SmsGateway::fromOptions(*DataModule1);
    if (!m_host.isEmpty())
        gateway.host = m_host;
    return gateway;
}

bool TSmsPage::gatewayChosen() const
{
    if (gateway().chosen())
        return true;
    Platform::messages().showMessage(s(NoGateway));
    return false;
}

// Puts a failure's text in the result label, so callers need only test ok, which must point to a
// variable.
QString TSmsPage::request(const QString &url, bool *ok)
{
    const Accounting::Sms::HttpAnswer answer = Accounting::getOnWorker(url);
    *ok = answer.ok;
    if (!answer.ok)
        LbResult->setText(answer.error);
    return answer.body;
}

// The balance and the login check are independent: a failed balance request does not prevent the
// login request, which is made for company 1 alone.
void TSmsPage::login()
{
    if (!gatewayChosen())
        return;
    const Accounting::SmsGateway gate = gateway();
    bool ok = false;
    const QString balance = request(gate.balanceUrl(), &ok);
    if (ok)
        LbBalance->setText(balance.trimmed());
    if (gate.company != 1)
        return;
    const QString answer = request(gate.loginUrl(), &ok);
    if (!ok)
        return;
    QStringList said;
    if (answer.contains(QLatin1Char('1')))
        said.append(s("تم التسجيل بنجاح"));
    if (answer.contains(QLatin1Char('0')))
        said.append(s("خطا في اسم المستخدم او كلمة المرور"));
    for (const QString &text : said)
        Platform::messages().showMessage(text);
}

void TSmsPage::send()
{
    // The page stays responsive while a batch runs, so a second call has to be turned away here.
    if (m_sending || !gatewayChosen())
        return;
    const Accounting::SmsGateway gate = gateway();
    const QList<Accounting::SmsBatch::Recipient> recipients =
        Accounting::SmsBatch::recipientsOfList(*DataModule1);
    Accounting::SmsBatch batch(*DataModule1, gate);
    // The maximum is kept at 1 or more because a QProgressBar with the range 0 to 0 shows a busy
    // animation. The stop flag reaches the batch through this callback.
    batch.progress = [this, &batch](int done, int total) {
        Progress->setMaximum(std::max(total, 1));
        Progress->setValue(done);
        if (m_stop)
            batch.stopRequested = true;
    };
    // The account is a double: cast to qint64 it prints as 1234567, where QString::number() would
    // give 1.23457e+06. The return value says whether to go on; once stop was pressed, the
    // question is skipped.
    batch.failed = [this](const Accounting::SmsBatch::Failure &failure) {
        const QString line = QString::number(qint64(failure.recipient.account)) + s(" ")
            + failure.recipient.name + s(" (") + failure.recipient.mobile + s("): ")
            + failure.reason;
        ListFailures->addItem(line);
        return !m_stop
            && Platform::messages().askYesNo(line + QLatin1Char('\n') + s("متابعة الإرسال؟"),
                                             s("لم ترسل الرسالة"),
                                             Platform::MessageService::Answer::Yes,
                                             Platform::MessageService::Icon::Warning);
    };
    // m_stop is cleared at the start, or a stop from the previous run would end this one.
    m_sending = true;
    m_stop = false;
    ListFailures->clear();
    BSend->setEnabled(false);
    BStop->setEnabled(true);
    LbResult->clear();
    // Restores the flag and the buttons on any way out, an exception included. It lives until
    // send() returns, so the page still counts as sending during the balance request and the
    // refresh below.
    struct Done
    {
        TSmsPage *page;
        ~Done()
        {
            page->m_sending = false;
            page->BSend->setEnabled(true);
            page->BStop->setEnabled(false);
        }
    } done{this};
    const int accepted = batch.send(Memo1->toPlainText(), CbAddBalance->isChecked(), recipients);
    QString result = s("أرسلت ") + QString::number(accepted) + s(" من ")
        + QString::number(recipients.size());
    if (!batch.failures().isEmpty())
        result += s("، لم ترسل ") + QString::number(batch.failures().size());
    if (gate.company == 2 && !batch.lastAnswer().isEmpty())
        result += s(" — ") + batch.lastAnswer().trimmed();
    LbResult->setText(result);
    bool ok = false;
    const QString balance = request(gate.balanceUrl(), &ok);
    if (ok)
        LbBalance->setText(balance.trimmed());
    refreshMessages();
}

// messagesSql() fills params along with the text, so it runs before the merge; the old parameters
// are cleared so that none of an earlier query stays behind.
void TSmsPage::refreshMessages()
{
    QAcSmsList.close();
    Platform::Params params;
    QAcSmsList.setSql(m_list.list().messagesSql(params));
    QAcSmsList.params().clear();
    QAcSmsList.params().merge(params);
    QAcSmsList.open();
    // The grid is bound and its columns set up on the first call; later calls only reopen the
    // dataset, and widths changed meanwhile stay.
    if (!GridMessages->dataset()) {
        GridMessages->setDataset(&QAcSmsList);
        const struct { const char *field; const char *title; } columns[] = {
            {"SmSerNo", "ر.م"},       {"SmDate", "التاريخ"},       {"SmTime", "الوقت"},
            {"SmMsNum", "رقم الحساب"}, {"MS_DESC", "اسم الحساب"}, {"SmText", "نص الرسالة"}};
        QStringList fields;
        for (const auto &column : columns)
            fields.append(s(column.field));
        GridMessages->setColumns(fields);
        for (const auto &column : columns)
            GridMessages->setColumnTitle(s(column.field), s(column.title));
        GridMessages->setColumnWidth(s("SmText"), 320);
        // A name of the fifty letters its column holds shows whole.
        Platform::keepColumnWideForTexts(*GridMessages, s("MS_DESC"));
    }
}

// isVisible() is also false while the list window itself is hidden.
bool TSmsPage::messagesShown() const
{
    return GridMessages->isVisible();
}

void TSmsPage::focusMessages()
{
    GridMessages->setFocus();
}

void TSmsPage::toggleMessages()
{
    // The grids are swapped before DoSql(), so the list is queried when messagesShown() already
    // gives the new state.
    const bool show = !GridMessages->isVisible();
    GridMessages->setVisible(show);
    m_list.wwDBGrid1->setVisible(!show);
    BReport->setText(show ? s("إخفاء الرسائل") : s("تقرير الرسائل"));
    m_list.DoSql();
}
