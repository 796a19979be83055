// Account and item master rules of the main data module: the events of facmast and finmast,
// the accounts list rows, classification names, the location tree and account contacts.

#include "tdatamodule1.h"

#include "accountcardview.h"
#include "balances.h"
#include "businessrules_p.h"
#include "datasettransaction.h"
#include "itemcardview.h"
#include "recordnumbers.h"
#include "substores.h"

#include "platform/clock.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"

#include <QDateTime>

#include <algorithm>
#include <array>

using namespace Core::Rules;

namespace {

// The highest `column` of `table` (under a condition) + 1, or `fallback` when there is none.
double nextNumber(Platform::Connection &db, const QString &sql, const Platform::Params &params,
                  double fallback)
{
    const QVariant highest = db.scalar(sql, params);
    return (highest.isValid() && !highest.isNull()) ? highest.toDouble() + 1 : fallback;
}

// Set while a card is being refreshed: a refresh whose re-balance fails re-reads the dataset,
// which scrolls it again, and that scroll must not refresh (and fail) once more.
bool refreshingCard = false;

class RefreshScope
{
public:
    RefreshScope() { refreshingCard = true; }
    ~RefreshScope() { refreshingCard = false; }
    RefreshScope(const RefreshScope &) = delete;
    RefreshScope &operator=(const RefreshScope &) = delete;
};

int defaultCurrency(Platform::Connection &db)
{
    const int currency = db.scalar(text("SELECT DefCurrency FROM GroupOptions LIMIT 1")).toInt();
    return currency > 0 ? currency : 1;
}

// Today's date, looked up again once a second has passed: reading the local date looks up the
// time zone, too slow to do for every row of a long list.
QDate todayThisSecond()
{
    thread_local QDate today;
    thread_local qint64 lookedUpAt = 0;
    thread_local quint64 clockSetting = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const quint64 setting = Platform::Clock::generation();
    if (!today.isValid() || now < lookedUpAt || now - lookedUpAt >= 1000
        || setting != clockSetting) {
        today = Platform::Clock::today();
        lookedUpAt = now;
        clockSetting = setting;
    }
    return today;
}

} // namespace

void TDataModule1::bindMasterRules()
{
    facmast.onNewRecord = [this](Platform::Dataset &d) { facmastNewRecord(d); };
    facmast.beforePost = [this](Platform::Dataset &d) { facmastBeforePost(d); };
    facmast.beforeDelete = [this](Platform::Dataset &d) { facmastBeforeDelete(d); };
    facmast.afterScroll = [this](Platform::Dataset &d) { facmastAfterScroll(d); };
    finmast.onNewRecord = [this](Platform::Dataset &d) { finmastNewRecord(d); };
    finmast.beforePost = [this](Platform::Dataset &d) { finmastBeforePost(d); };
    finmast.afterPost = [this](Platform::Dataset &d) { finmastAfterPost(d); };
    finmast.beforeDelete = [this](Platform::Dataset &d) { finmastBeforeDelete(d); };
    finmast.afterScroll = [this](Platform::Dataset &d) { finmastAfterScroll(d); };
    AcLocation.onNewRecord = [this](Platform::Dataset &d) { AcLocationNewRecord(d); };
    AcSLocation.onNewRecord = [this](Platform::Dataset &d) { AcSLocationNewRecord(d); };
    AcSLocation3.onNewRecord = [this](Platform::Dataset &d) { AcSLocation3NewRecord(d); };
    AcMCon.onNewRecord = [this](Platform::Dataset &d) { AcMConNewRecord(d); };
    for (const char *name : {"MS_DESC", "ms_mobile"})
        QAcMastL.addCalculatedField(text(name), Platform::FieldType::Text);
    QAcMastL.addCalculatedField(text("MS_LDATE"), Platform::FieldType::DateTime);
    QAcMastL.addCalculatedField(text("Days"), Platform::FieldType::Integer);
    for (const char *name : {"MS_LBAL", "MS_LBAL2", "BDbtBal", "BCrdBal", "LDbtBal", "LCrdBal",
                             "BDbtBal2", "BCrdBal2", "LDbtBal2", "LCrdBal2"})
        QAcMastL.addCalculatedField(text(name), Platform::FieldType::Float);
    QAcMastL.onCalcFields = [this](Platform::Dataset &d) { QAcMastLCalcFields(d); };
    QAcMastL.afterClose = [this](Platform::Dataset &d) { QAcMastLAfterClose(d); };
    connect(&m_connection, &Platform::Connection::opened, this, [this] { bindMasterFieldRules(); });
    if (m_connection.isOpen())
        bindMasterFieldRules();
}

void TDataModule1::bindMasterFieldRules()
{
    if (Platform::Field *group = Classif.findField(text("GrpNum")))
        group->onChange = [this](Platform::Field &f) { ClassifGrpNumChange(f); };
}

// ---------------------------------------------------------------- accounts

void TDataModule1::facmastNewRecord(Platform::Dataset &dataset)
{
    const QDate today = Platform::Clock::today();
    dataset.field(text("MS_BDATE")).setValue(today);
    dataset.field(text("MS_LDATE")).setValue(today);
    dataset.field(text("Ms_Classif")).setValue(AcSearchClassif);
    // A new account under a parent chosen in the account card is numbered among its children.
    const bool underParent = AcmastForm && AcmastForm->tag() == 9;
    QString sql = text("SELECT max(MS_NUM) FROM Facmast");
    Platform::Params params;
    if (underParent) {
        sql += text(" WHERE MS_FLW = :parent");
        params.set(text("parent"), CardNum);
    }
    dataset.field(text("MS_NUM")).setValue(nextNumber(m_connection, sql, params, CardNum + 1));
    dataset.field(text("MS_FLW")).setValue(CardNum);
    dataset.field(text("MS_CUR")).setValue(defaultCurrency(m_connection));
}

// Core::RebalanceListedAccounts applies these rules to the rows it writes without facmast.
void TDataModule1::facmastBeforePost(Platform::Dataset &dataset)
{
    for (const char *name : {"MS_BBAL", "MS_BBAL2", "MS_FLW", "MS_BLNG", "MS_MASAC", "Ms_SPrice",
                             "Ms_Classif"})
        zeroIfEmpty(dataset, name);
    Platform::Field &section = dataset.field(text("MS_TYPE"));
    if (!section.isNull()
        && std::find(FinalAccountSections.begin(), FinalAccountSections.end(), section.asInt())
               == FinalAccountSections.end())
        section.clear();
    dataset.field(text("MS_USER")).setValue(CurUserCode);
    facmastCalcFields(dataset);
}

void TDataModule1::facmastBeforeDelete(Platform::Dataset &dataset)
{
    const Platform::Params account{{text("p0"), dataset.field(text("MS_NUM")).value()}};
    m_connection.execute(text("DELETE FROM SalePrice WHERE AcNum = :p0"), account);
    m_connection.execute(text("DELETE FROM AcMCon WHERE AcNum = :p0"), account);
}

void TDataModule1::facmastCalcFields(Platform::Dataset &dataset)
{
    auto value = [&dataset](const char *name) { return dataset.field(text(name)).asFloat(); };
    setIfDifferent(dataset.field(text("MS_LBAL")),
                   value("MS_BBAL") + value("MS_DBBAL") - value("MS_CRBAL"));
    setIfDifferent(dataset.field(text("MS_LBAL2")),
                   value("MS_BBAL2") + value("MS_DBBAL2") - value("MS_CRBAL2"));
    const QDate last = dataset.field(text("MS_LDATE")).asDate();
    setIfDifferent(dataset.field(text("Days")),
                   last.isValid() ? QVariant(last.daysTo(Platform::Clock::today())) : QVariant());
}

void TDataModule1::facmastAfterScroll(Platform::Dataset &dataset)
{
    if (!AcmastForm || refreshingCard || dataset.state() == Platform::DatasetState::Insert)
        return;
    const RefreshScope refreshing;
    if (QAcNames.isActive())
        QAcNames.close();
    QAcNames.open();
    if (!dataset.isEmpty())
        Core::RecalcAccountBalance();

    Core::AccountCardView::Shown shown;
    if (!dataset.isEmpty()) {
        shown.linkedAccount = dataset.field(text("MS_BLNG")).asFloat();
        shown.mainAccount = dataset.field(text("MS_MASAC")).asFloat();
        shown.maritalStatus = dataset.field(text("MaritalStatus")).asInt();
        shown.gender = dataset.field(text("Gender")).asInt();
        shown.commissionKindName = m_connection.scalar(
            text("SELECT SMNesbah.Name FROM Facmast JOIN SMNesbah ON SMNesbah.Num = Facmast.SMNesbah "
                 "WHERE Facmast.MS_NUM = :p"),
            {{text("p"), dataset.field(text("MS_NUM")).value()}}).toString();
    }
    shown.standardDateLabels = WorkType != 3;
    AcmastForm->accountShown(shown);
}

// ---------------------------------------------------------------- items

void TDataModule1::finmastNewRecord(Platform::Dataset &dataset)
{
    const QDate today = Platform::Clock::today();
    dataset.field(text("M_bdate")).setValue(today);
    dataset.field(text("M_ldate")).setValue(today);
    dataset.field(text("M_type")).setValue(0);
    dataset.field(text("M_CUR")).setValue(defaultCurrency(m_connection));
    // A new member of a group item (card Tag 9) is numbered among the group's members and never
    // takes a number another item holds; a top-level item follows the largest number.
    const bool underGroup = InMstform && InMstform->tag() == 9 && CardNum != 0;
    const double number = underGroup
        ? double(Core::NextMemberItemNumber(m_connection, qint64(CardNum)))
        : nextNumber(m_connection, text("SELECT max(M_NUM) FROM Finmast"), {}, CardNum + 1);
    dataset.field(text("M_NUM")).setValue(number);
    dataset.field(text("M_FLW")).setValue(CardNum);
}

// Core::RebalanceListedItems applies these rules (and finmastCalcFields) to the rows it writes
// without finmast.
void TDataModule1::finmastBeforePost(Platform::Dataset &dataset)
{
    // A new item left without a name is dropped, unless document lines already use its number.
    if (dataset.state() == Platform::DatasetState::Insert
        && dataset.field(text("M_name")).asString().trimmed().isEmpty()
        && !m_connection.scalar(text("SELECT 1 FROM Fborder WHERE Or_InvNum = :p0 LIMIT 1"),
                                {{text("p0"), dataset.field(text("M_NUM")).value()}}).isValid())
        discardRow(dataset);
    for (const char *name : ItemColumnsZeroWhenEmpty)
        zeroIfEmpty(dataset, name);
    dataset.field(text("M_USER")).setValue(CurUserCode);
    finmastCalcFields(dataset);
}

void TDataModule1::finmastAfterPost(Platform::Dataset &dataset)
{
    if (!UseSubStores)
        return;
    const QVariant item = dataset.field(text("M_NUM")).value();
    if (m_connection.scalar(text("SELECT 1 FROM INVMAST WHERE INV_NUM = :item LIMIT 1"),
                            {{text("item"), item}}).isValid())
        return;
    QList<int> stores;
    if (AddAllSubInvToSenf) {
        Platform::Statement all(m_connection, text("SELECT INVN_NO FROM INVENTORY ORDER BY INVN_NO"));
        while (all.next())
            stores.append(all.value(0).toInt());
    } else if (MainInvNum != 0) {
        stores.append(MainInvNum);
    }
    if (stores.isEmpty())
        return;
    Core::DatasetTransaction tx(m_connection, {&INVMAST});
    ensureOpen(INVMAST);
    for (int store : std::as_const(stores)) {
        INVMAST.append();
        INVMAST.field(text("INV_NO")).setValue(store);
        INVMAST.post();
    }
    tx.commit();
}

void TDataModule1::finmastBeforeDelete(Platform::Dataset &dataset)
{
    m_connection.execute(text("DELETE FROM SalePrice WHERE InNum = :p0"),
                         {{text("p0"), dataset.field(text("M_NUM")).value()}});
}

void TDataModule1::finmastCalcFields(Platform::Dataset &dataset)
{
    for (const auto &[name, value] : itemCalculatedColumns(
             [&dataset](const char *name) { return dataset.field(text(name)).asFloat(); }))
        setIfDifferent(dataset.field(text(name)), value);
}

void TDataModule1::finmastAfterScroll(Platform::Dataset &dataset)
{
    if (!InMstform || refreshingCard || dataset.state() == Platform::DatasetState::Insert)
        return;
    const RefreshScope refreshing;
    ensureOpen(INVExpDate);
    Core::ItemCardView::Shown shown;
    if (!dataset.isEmpty()) {
        const QVariant item = dataset.field(text("M_NUM")).value();
        if (UseSubStores
            && !m_connection.scalar(text("SELECT 1 FROM INVMAST WHERE INV_NUM = :item LIMIT 1"),
                                    {{text("item"), item}}).isValid())
            Platform::messages().showMessage(text("أنت تستخدم المخازن الفرعية") + QLatin1Char('\n')
                                             + text("يجب تسجيل مخزن للصنف على الأقل") + QLatin1Char('\n')
                                             + Core::ItemWithoutStoresMessage().section(QLatin1Char('\n'), 1));
        shown.groupItemName = m_connection.scalar(text("SELECT M_name FROM Finmast WHERE M_NUM = :p0"),
                                                  {{text("p0"), dataset.field(text("M_FLW")).value()}})
                                  .toString();
        Core::RecalcItemBalance();
        shown.sizeType = dataset.field(text("M_SizeType")).asInt();
    }
    InMstform->itemShown(shown);
}

// ---------------------------------------------------------------- accounts list

namespace {

// The fields of the accounts list its calculation reads and writes.
enum AccountsListName {
    IsGroup, StoredDesc, StoredMobile, Desc, Mobile, TotDebit, TotDebit2, TotCredit, TotCredit2,
    TotLastDate, StoredLDate, LastDate, Days, Number, Currency, Opening, Opening2, Final, Final2,
    BDbtBal, BCrdBal, LDbtBal, LCrdBal, BDbtBal2, BCrdBal2, LDbtBal2, LCrdBal2, AccountsListNames
};

const char *const AccountsListFieldNames[AccountsListNames] = {
    "IsGroup", "StoredDesc", "StoredMobile", "MS_DESC", "ms_mobile", "TotDebit", "TotDebit2",
    "TotCredit", "TotCredit2", "TotLastDate", "StoredLDate", "MS_LDATE", "Days", "MS_NUM",
    "MS_cur", "MS_BBAL", "MS_BBAL2", "MS_LBAL", "MS_LBAL2", "BDbtBal", "BCrdBal", "LDbtBal",
    "LCrdBal", "BDbtBal2", "BCrdBal2", "LDbtBal2", "LCrdBal2"};

// Where the list's fields are (-1: not in the list's text), found by name once for each
// definition of its fields (Dataset::fieldsVersion), not for every row.
struct AccountsListPlaces
{
    quint64 version = 0;
    std::array<int, AccountsListNames> index{};

    void find(Platform::Dataset &dataset)
    {
        if (version != 0 && version == dataset.fieldsVersion())
            return;
        for (int name = 0; name < AccountsListNames; ++name) {
            const Platform::Field *field = dataset.findField(text(AccountsListFieldNames[name]));
            index[size_t(name)] = field ? field->index() : -1;
        }
        version = dataset.fieldsVersion();
    }
};

} // namespace

void TDataModule1::QAcMastLCalcFields(Platform::Dataset &dataset)
{
    // Called for every row the list reads: the fields are found once for the list's fields,
    // read and set in the row in place, and today is looked up once a second, not once a row.
    thread_local AccountsListPlaces places;
    places.find(dataset);
    static const QVariant none;
    auto stored = [&dataset](AccountsListName name) -> const QVariant & {
        const int index = places.index[size_t(name)];
        return index >= 0 ? dataset.calculatingValue(index) : none;
    };
    auto set = [&dataset](AccountsListName name, QVariant value) {
        if (const int index = places.index[size_t(name)]; index >= 0)
            dataset.setCalculatedValue(index, std::move(value));
    };
    auto number = [&dataset](AccountsListName name) -> const QVariant & {
        const int index = places.index[size_t(name)];
        if (index < 0)
            dataset.field(text(AccountsListFieldNames[name]));   // a missing column throws
        return dataset.calculatingValue(index);
    };

    // A group account (one that has children) is marked in its name and mobile number.
    // The query gives a whole number: read as one, not converted as QVariant::toBool does.
    const QVariant &isGroup = stored(IsGroup);
    const bool group = isGroup.typeId() == QMetaType::LongLong ? isGroup.toLongLong() != 0
                                                               : isGroup.toBool();
    const QVariant &name = stored(StoredDesc);
    set(Desc, group ? QVariant(QStringLiteral("+++ ") + name.toString().trimmed()
                               + QStringLiteral(" +++"))
                    : name);
    set(Mobile, group ? QVariant(QStringLiteral("+++++")) : stored(StoredMobile));

    // The last movement and the balances from the entries that are not cancelled; Days counts
    // to today each time the list is read, never the stored count.
    // The list's query joins every account's totals (TotDebit...); a text without them asks
    // for the account's own.
    Core::AccountTotals totals;
    if (places.index[TotDebit] >= 0) {
        totals.debit = stored(TotDebit).toDouble();
        totals.debit2 = stored(TotDebit2).toDouble();
        totals.credit = stored(TotCredit).toDouble();
        totals.credit2 = stored(TotCredit2).toDouble();
        totals.lastDate = stored(TotLastDate);
    } else {
        totals = Core::accountTotals(number(Number).toDouble());
    }
    const QVariant &last = totals.lastDate.isValid() && !totals.lastDate.isNull()
        ? totals.lastDate : stored(StoredLDate);
    // The list reads its dates typed (setColumnType); a text is read as the stored form.
    const QDate lastDate = last.typeId() == QMetaType::QDate
        ? last.toDate()
        : Platform::Field::convert(Platform::SqlValue::dateFromStorage(last),
                                   Platform::FieldType::DateTime).toDate();
    set(LastDate, lastDate.isValid() ? QVariant(lastDate) : QVariant());
    set(Days, lastDate.isValid() ? QVariant(lastDate.daysTo(todayThisSecond())) : QVariant());

    const bool local = Platform::Field::longLongOf(number(Currency)) < 2;
    const double opening = number(Opening).toDouble();
    const double opening2 = number(Opening2).toDouble();
    const double final = opening + totals.debit - totals.credit;
    const double final2 = local ? 0 : opening2 + totals.debit2 - totals.credit2;
    set(Final, final);
    set(Final2, final2);
    // A balance of 0 or more is a debit; a negative one stays negative in the credit column.
    auto split = [&set](AccountsListName debitName, AccountsListName creditName, double balance) {
        set(debitName, balance >= 0 ? balance : 0.0);
        set(creditName, balance < 0 ? balance : 0.0);
    };
    split(BDbtBal, BCrdBal, opening);
    split(LDbtBal, LCrdBal, final);
    split(BDbtBal2, BCrdBal2, opening2);
    split(LDbtBal2, LCrdBal2, final2);
}

void TDataModule1::QAcMastLAfterClose(Platform::Dataset &dataset)
{
    if (AcmastListSortedSql)
        dataset.setSql(AcmastListSortedSql());
}

// ---------------------------------------------------------------- small tables

void TDataModule1::ClassifGrpNumChange(Platform::Field &field)
{
    Platform::Field &name = field.dataset().field(text("GrpName"));
    if (field.asFloat() == 0) {
        name.clear();
        return;
    }
    name.setValue(m_connection.scalar(text("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :num"),
                                      {{text("num"), field.value()}}).toString());
}

void TDataModule1::AcLocationNewRecord(Platform::Dataset &dataset)
{
    dataset.field(text("Num")).setValue(
        nextNumber(m_connection, text("SELECT max(Num) FROM AcLocation"), {}, 1));
}

void TDataModule1::AcSLocationNewRecord(Platform::Dataset &dataset)
{
    const QVariant location = AcLocation.field(text("Num")).value();
    dataset.field(text("Num")).setValue(location);
    dataset.field(text("Num2")).setValue(
        nextNumber(m_connection, text("SELECT max(Num2) FROM AcSLocation WHERE Num = :num"),
                   {{text("num"), location}}, 1));
}

void TDataModule1::AcSLocation3NewRecord(Platform::Dataset &dataset)
{
    const QVariant location = AcSLocation.field(text("Num")).value();
    const QVariant subLocation = AcSLocation.field(text("Num2")).value();
    dataset.field(text("Num")).setValue(location);
    dataset.field(text("Num2")).setValue(subLocation);
    dataset.field(text("Num3")).setValue(
        nextNumber(m_connection,
                   text("SELECT max(Num3) FROM AcSLocation3 WHERE Num = :num AND Num2 = :num2"),
                   {{text("num"), location}, {text("num2"), subLocation}}, 1));
}

void TDataModule1::AcMConNewRecord(Platform::Dataset &dataset)
{
    // The highest contact number of the account + 1 (the count + 1 while none was removed).
    dataset.field(text("Num")).setValue(
        nextNumber(m_connection, text("SELECT max(Num) FROM AcMCon WHERE AcNum = :acc"),
                   {{text("acc"), facmast.field(text("MS_NUM")).value()}}, 1));
}
