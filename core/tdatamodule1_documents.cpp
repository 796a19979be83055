// Rules of the main data module for document headers (fbills).

#include "tdatamodule1.h"

#include "balances.h"
#include "businessrules_p.h"
#include "documentlinks.h"
#include "lineprices.h"
#include "storableamount.h"

#include "platform/clock.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"

#include <QDateTime>

using namespace Core::Rules;

// The column name carries two U+0650 characters (Arabic kasra) between "Bl_" and "AcCur". They are
// easily overlooked when the name is displayed, and a plain "Bl_AcCur" is a different string, so
// code that reads or writes this column should take the name from here. The static keeps the
// returned reference valid for the whole run.
const QString &Core::accountCurrencyColumn()
{
    static const QString name = QStringLiteral("Bl_") + QChar(0x0650) + QChar(0x0650)
        + QStringLiteral("AcCur");
    return name;
}

// Connects the header events to the methods below, and gives five datasets held edits and a shared
// stale-row message. The handlers capture this module, so they must not be called after it is
// gone.
void TDataModule1::bindDocumentRules()
{
    // What the user types into a document is held until its save applies it
    // (documentedits.h); a stale write names the document.
    for (Platform::Dataset *dataset : {&fbills, &fborder, &FBordSNo, &BlAcNext, &Checks}) {
        dataset->setHoldEdits(true);
        dataset->describeStaleRow = [this](Platform::Dataset &d,
                                           const Platform::Dataset::StaleRow &row) {
            return DocumentStaleMessage(d, row);
        };
    }
    fbills.onNewRecord = [this](Platform::Dataset &d) { fbillsNewRecord(d); };
    fbills.beforePost = [this](Platform::Dataset &d) { fbillsBeforePost(d); };
    fbills.afterDelete = [this](Platform::Dataset &d) { fbillsAfterDelete(d); };
    fbills.beforeDelete = [this](Platform::Dataset &d) { fbillsBeforeDelete(d); };
    // The items of a saved document as they were before its first change (the document or
    // one of its lines edited, a line added or deleted), so that its save re-balances an item
    // whose lines all went away. Taken once per document, not on every move through a list.
    auto keepBillItems = [this] {
        // A document still being inserted has no saved items to remember, and an empty header has
        // no serial to look them up by.
        if (fbills.state() == Platform::DatasetState::Insert || fbills.isEmpty())
            return;
        const QVariant serial = fbills.field(text("Bl_SerNo")).value();
        // The parameter p0 tells which document the open list belongs to. When it equals the
        // current serial, the list is kept: reopening it after a first change could replace the
        // earlier picture of the items with a later one.
        if (QBillItems.isActive() && QBillItems.params().value(text("p0")) == serial)
            return;
        try {
            Core::OpenBillItems();
        } catch (const std::exception &) {
            // Without the list a later save re-balances only the items the document has then.
            QBillItems.close();
        }
    };
    fbills.beforeEdit = [keepBillItems](Platform::Dataset &) { keepBillItems(); };
    // A change to a line counts as a change to the document, so the line events take the same
    // snapshot. They are the "before" events because the list has to be read while the old lines
    // are still there.
    for (Platform::Dataset::Event *event :
         {&fborder.beforeEdit, &fborder.beforeInsert, &fborder.beforeDelete})
        *event = [keepBillItems](Platform::Dataset &) { keepBillItems(); };
    // Field handlers are attached each time the connection opens. The check that follows covers a
    // connection that was already open when this method ran, for which no signal would arrive now.
    connect(&m_connection, &Platform::Connection::opened, this,
            [this] { bindDocumentFieldRules(); });
    if (m_connection.isOpen())
        bindDocumentFieldRules();
}

void TDataModule1::bindDocumentFieldRules()
{
    // findField gives a null pointer for a column the dataset does not have, and then no handler
    // is set.
    if (Platform::Field *field = fbills.findField(text("Bl_acno")))
        field->onChange = [this](Platform::Field &f) { fbillsBl_acnoChange(f); };
}

void TDataModule1::fbillsNewRecord(Platform::Dataset &dataset)
{
    // The refusal flag belongs to the previous document's account and must not carry over to the
    // new one.
    AccountDetailsRefused = false;
    const int type = DocType;
    dataset.field(text("Bl_type")).setValue(type);
    dataset.field(text("Bl_cur")).setValue(1);
    const QDateTime now = Platform::Clock::now();
    dataset.field(text("Bl_Time")).setValue(now.time());
    dataset.field(text("CrDate")).setValue(now);
    dataset.field(text("Bl_user")).setValue(CurUserCode);
    ensureOpen(Counters);
    // Besides supplying the VAT rate, a successful locate leaves Counters on the row of this
    // document type, and fbillsCopyAccountDetails later reads the rate from the current Counters
    // row again.
    if (Counters.locate(text("Counter_No"), type))
        dataset.field(text("Bl_vatpc")).setValue(Counters.field(text("VatPc")).value());

    auto fixedAccount = [this](int role) {
        return m_connection.scalar(text("SELECT acno FROM Accnts WHERE no = :r"),
                                   {{text("r"), role}});
    };
    if ((type == 1 || type == 20) && WorkType == 3) {
        // min() over an empty table still returns a row, holding NULL, so the result is tested
        // before it is stored.
        const QVariant hall = m_connection.scalar(text("SELECT min(Num) FROM Hales"));
        if (!isEmptyValue(hall))
            dataset.field(text("Bl_HaleNo")).setValue(hall);
    }
    // The role is the key into Accnts for the default counter-account. Types 51 to 54 use their
    // own number, 55 uses role 20 and 56 uses role 21; for example type 53 looks up no = 53. Role
    // 0 means the type has no default.
    int role = 0;
    if (type >= 51 && type <= 54)
        role = type;
    else if (type == 55)
        role = 20;
    else if (type == 56)
        role = 21;
    if (role > 0) {
        const QVariant account = fixedAccount(role);
        // A missing or NULL account converts to 0 and fails this test, so Bl_AcNext then keeps its
        // value instead of pointing at no account.
        if (account.toDouble() >= 1)
            dataset.field(text("Bl_AcNext")).setValue(account);
    }
    if (type == 67 || type == 68)
        dataset.field(text("Bl_IncVat")).setValue(0);
}

// The order matters here: defaults and rounding come first, the storable check then sees the final
// amounts, and the remaining amount is worked out last from the payable as it will be stored.
void TDataModule1::fbillsBeforePost(Platform::Dataset &dataset)
{
    if (isEmptyValue(dataset.field(text("Bl_cur")).value()))
        dataset.field(text("Bl_cur")).setValue(1);
    for (const char *name : {"Bl_expnc1", "Bl_expnc2", "Bl_expnc3", "Bl_expnc4"})
        zeroIfEmpty(dataset, name);
    const int type = dataset.field(text("Bl_type")).asInt();
    // For these two types the document currency follows the account's currency and replaces
    // whatever was there, including the default of 1 set just above.
    if (type == 47 || type == 48)
        dataset.field(text("Bl_cur"))
            .setValue(dataset.field(Core::accountCurrencyColumn()).value());
    // Without a positive VAT amount these types keep no counter-account.
    if ((type == 57 || type == 58) && dataset.field(text("Bl_vatam")).asFloat() <= 0)
        dataset.field(text("Bl_AcNext")).clear();

    auto number = [&dataset](const char *name) { return dataset.field(text(name)).asFloat(); };
    // A payable the bill's totals already made whole stays with the net they computed.
    const bool payableWhole = number("Bl_pay") == Platform::roundTo(number("Bl_pay"), 0)
        && number("Bl_pay2") == Platform::roundTo(number("Bl_pay2"), 0);
    // Rounds the payable to a whole number and works backwards to net and VAT. With a factor of
    // 1.15, two decimals and no Bl_expnc2, a payable of 100.40 becomes 100, the net is 100 / 1.15
    // = 86.96 and the VAT is 13.04.
    if (type == 1 && RoundSalePayment && number("Bl_pay") > 1 && !payableWhole) {
        const double factor = Core::VatFactorText(dataset.field(text("Bl_vatpc")).asString())
                                  .toDouble();
        const int decimals = LocalDecimals;
        const double pay = Platform::roundTo(number("Bl_pay"), 0);
        dataset.field(text("Bl_pay")).setValue(pay);
        const double net = Platform::roundTo(pay / factor - number("Bl_expnc2"), decimals);
        dataset.field(text("Bl_ntotal")).setValue(net);
        // VAT is what remains of the payable, not rate times net, so net, expense and VAT add up
        // to the rounded payable and the rounding difference lands in the VAT.
        dataset.field(text("Bl_vatam")).setValue(pay - (number("Bl_expnc2") + net));
        // The second set of amounts goes through the same steps with Bl_expnc3 in place of
        // Bl_expnc2. Both sets are redone together, even if only one of the payables had a
        // fraction.
        const double pay2 = Platform::roundTo(number("Bl_pay2"), 0);
        dataset.field(text("Bl_pay2")).setValue(pay2);
        const double net2 = Platform::roundTo(pay2 / factor - number("Bl_expnc3"), decimals);
        dataset.field(text("Bl_ntotal2")).setValue(net2);
        dataset.field(text("Bl_vatam2")).setValue(pay2 - (number("Bl_expnc3") + net2));
    }
    const QString notes = dataset.field(text("Bl_note")).asString();
    if (!notes.isEmpty() && notes.trimmed() != notes)
        dataset.field(text("Bl_note")).setValue(notes.trimmed());
    dataset.field(text("UpdDate")).setValue(Platform::Clock::now());
    dataset.field(text("Bl_user2")).setValue(CurUserCode);
    // Totals, amounts and rates the books cannot hold refuse the document.
    Core::RequireStorableAmounts(dataset, LocalDecimals);
    fbillsCalcFields(dataset);
}

void TDataModule1::fbillsCalcFields(Platform::Dataset &dataset)
{
    // The remaining amount is payable minus cash: 100 payable with 30 in cash leaves 70. It is
    // written through setIfDifferent so that an unchanged result does not count as a change to the
    // row.
    setIfDifferent(dataset.field(text("Bl_StillAm")),
                   Platform::roundTo(dataset.field(text("Bl_pay")).asFloat()
                                         - dataset.field(text("Bl_CashAm")).asFloat(),
                                     LocalDecimals));
}

void TDataModule1::fbillsBl_acnoChange(Platform::Field &field)
{
    // Both flags are reset before any check. SearchPicked becomes true only after the account has
    // been found, so every early return below leaves it false.
    SearchPicked = false;
    AccountDetailsRefused = false;
    Platform::Dataset &dataset = field.dataset();
    if (isEmptyValue(field.value()))
        return;
    const double account = field.asFloat();
    // Accounts listed in Accnts are reserved for fixed roles and cannot carry a document, except
    // those under roles 1 and 18.
    const QVariant fixed = m_connection.scalar(
        text("SELECT acno FROM Accnts WHERE no NOT IN (1, 18) AND acno = :a"),
        {{text("a"), account}});
    if (fixed.isValid() && !fixed.isNull()) {
        Platform::messages().showMessage(text("خطأ محاسبي : لا يمكن تسجيل فاتورة على هذا الحساب"));
        Accnts.setFilter(QString());
        field.clear();
        return;
    }
    // The document's own serial is left out, so choosing the same account again on a saved
    // document does not report the document as its own duplicate.
    const QVariant duplicate = m_connection.scalar(
        text("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = :t AND Bl_num = :n "
             "AND Bl_SerNo <> :s AND Bl_acno = :a"),
        {{text("t"), dataset.field(text("Bl_type")).value()},
         {text("n"), dataset.field(text("Bl_num")).value()},
         {text("s"), dataset.field(text("Bl_SerNo")).asLongLong()}, {text("a"), account}});
    if (duplicate.isValid() && !duplicate.isNull()) {
        // The account stays, its details are not taken: the save takes them once the
        // document's final number is no duplicate, or refuses it.
        Platform::messages().showMessage(text(" خطأ : تكرار رقم الفاتورة لهذا الحساب"));
        AccountDetailsRefused = true;
        return;
    }
    // A successful locate also puts facmast on the account's row, which the copy below depends on.
    if (!locateRow(facmast, "MS_NUM", account)) {
        Platform::messages().showMessage(text("رقم الحساب غير صحيح"));
        field.clear();
        return;
    }
    SearchPicked = true;
    fbillsCopyAccountDetails(dataset);
}

// Expects facmast to stand on the chosen account already; it does no search of its own and would
// copy another account's details if the cursor were elsewhere.
void TDataModule1::fbillsCopyAccountDetails(Platform::Dataset &dataset)
{
    auto copy = [&](const char *to, const char *from) {
        dataset.field(text(to)).setValue(facmast.field(text(from)).value());
    };
    copy("Bl_name", "MS_DESC");
    copy("Bl_adrs", "MS_ADRS");
    copy("Bl_taxno", "MS_TAXNO");
    dataset.field(Core::accountCurrencyColumn()).setValue(facmast.field(text("MS_CUR")).value());
    copy("Bl_SMNsbhType", "SMNesbah");
    if (Counters.isActive() && !Counters.isEmpty())
        dataset.field(text("Bl_vatpc")).setValue(Counters.field(text("VatPc")).value());
    // The account's own VAT rate, when positive, replaces the rate just taken from Counters, so
    // this step has to come second. A rate of 0 on the account leaves the Counters rate standing.
    if (facmast.field(text("Ms_VatPc")).asFloat() > 0)
        copy("Bl_vatpc", "Ms_VatPc");
    const QDate date = dataset.field(text("Bl_date")).asDate();
    // The due date is the document date plus the account's payment days: 1 March with 30 days
    // gives 31 March. Without a valid document date it is left alone.
    if (date.isValid())
        dataset.field(text("Bl_EstDate"))
            .setValue(date.addDays(facmast.field(text("MS_PDays")).asInt()));
    if (dataset.field(text("Bl_type")).asInt() == 1 && ShowSalesMan)
        copy("Bl_SaleMan", "SalesMan");
    const int currency = facmast.field(text("MS_CUR")).asInt();
    if (currency > 1) {
        // When document and account share a currency, the document's own rate is reused, so both
        // sides are converted alike.
        if (currency == dataset.field(text("Bl_cur")).asInt()) {
            dataset.field(text("Bl_AcCurPr")).setValue(dataset.field(text("Bl_CurPrice")).value());
        } else {
            Platform::Statement rates(
                m_connection,
                text("SELECT Cur_Price FROM CurPrice WHERE Cur_Code = :p0 "
                     "AND Cur_Date = :p1 AND Cur_Price > 0 ORDER BY Cur_time"));
            rates.bind({{text("p0"), currency}, {text("p1"), date}});
            QVariant rate;
            // Rows come in ascending time, so the loop ends with the latest rate of that day. If
            // the day has none, Bl_AcCurPr keeps its value.
            while (rates.next())
                rate = rates.value(0);
            if (rate.isValid())
                dataset.field(text("Bl_AcCurPr")).setValue(rate);
        }
    }
}

void TDataModule1::fbillsAfterDelete(Platform::Dataset &dataset)
{
    Q_UNUSED(dataset);
    const int type = DocType;
    static const QList<int> withLines{1, 2, 3, 4, 11, 13, 20, 21, 30, 31, 32, 33,
                                      60, 61, 62, 63, 130, 200};
    // Picks the dataset that shows this type's details, which would otherwise still display rows
    // of the deleted document. Types in none of the groups leave it null and nothing is reloaded.
    Platform::Dataset *detail = nullptr;
    if (withLines.contains(type))
        detail = &fborder;
    else if (type == 50 || type == 249)
        detail = &BlAcNext;
    else if (type == 47 || type == 48 || type == 57 || type == 58)
        detail = &Checks;
    if (detail && detail->isActive())
        detail->requery();
    if (fbills.isActive()) {
        // Setting the type filter again and moving to the end puts the user on the last remaining
        // document of the same type.
        fbills.setFilter(QStringLiteral("bl_type=%1").arg(type));
        if (!fbills.isEmpty())
            fbills.last();
    }
}

void TDataModule1::fbillsBeforeDelete(Platform::Dataset &dataset)
{
    // Runs before the header goes, while its serial can still be read from the current row.
    Core::EraseDocumentCascade(dataset.field(text("Bl_SerNo")).asLongLong());
}

QString TDataModule1::DocumentStaleMessage(Platform::Dataset &dataset,
                                           const Platform::Dataset::StaleRow &row)
{
    const bool header = &dataset == &fbills;
    QVariant type;
    QVariant number;
    qint64 serial = 0;
    if (header) {
        // A deleted row has no stored values any more, so type and number come from what the user
        // had read; otherwise the values stored now are used. Both lists are addressed by field
        // index.
        const Platform::Dataset::RowValues &values = row.deleted ? row.read : row.stored;
        type = values.value(fbills.field(text("Bl_type")).index());
        number = values.value(fbills.field(text("Bl_num")).index());
        // For a stale line, the message names the document the header stands on, since the line
        // itself does not carry the type and number.
        serial = row.key;
    } else if (fbills.isActive() && !fbills.isEmpty()) {
        type = fbills.field(text("Bl_type")).value();
        number = fbills.field(text("Bl_num")).value();
        serial = fbills.field(text("Bl_SerNo")).asLongLong();
    }
    QString name = m_connection.scalar(text("SELECT \"Desc\" FROM Counters WHERE Counter_No = :t"),
                                       {{text("t"), type}}).toString().trimmed();
    if (name.isEmpty())
        name = text("المستند");
    // The fixed format with no decimals prints the whole number: 1234567 would otherwise appear as
    // 1.23457e+06.
    const QString document = name + text(" رقم ") + QString::number(number.toDouble(), 'f', 0);
    // Returns before the query below, because a deleted header has no row left to tell who saved
    // it.
    if (header && row.deleted)
        return text("لم يحفظ ") + document + text(": حذفه مستخدم آخر بعد أن قرأته");
    // Who saved the document last and when, as its row records it.
    QString who = text("مستخدم آخر");
    QString when;
    Platform::Statement last(m_connection,
                             text("SELECT Bl_user2, UpdDate FROM Fbills WHERE Bl_SerNo = :s"));
    last.bind({{text("s"), serial}});
    if (last.next()) {
        const QString user = last.value(0).toString().trimmed();
        if (!user.isEmpty())
            who = text("المستخدم ") + user;
        const QVariant stamp = Platform::SqlValue::dateFromStorage(last.value(1));
        // The time is added only when the stored value reads as a full date and time; otherwise
        // the message simply goes without it.
        if (stamp.typeId() == QMetaType::QDateTime)
            when = text(" في ") + stamp.toDateTime().toString(text("dd/MM/yyyy HH:mm"));
    }
    const QString what = header ? text(": عدّله ") : text(": عدّل ");
    return text("لم يحفظ ") + document + what + who + when
        + (header ? QString() : text(" في أسطره"))
        + text(" بعد أن قرأته. يعاد عرضه كما حفظ الآن، فأعد تعديلك عليه");
}
