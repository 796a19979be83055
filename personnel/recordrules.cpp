/*
 * Decides when an employee's administrative record may be stored or deleted, and keeps its amounts
 * and the month's salary consistent with it. Punishments and rewards are keyed by month and year,
 * the other kinds by a date column, and nearly every rule branches on that. checkPost and
 * checkDelete refuse by throwing RuleError and ask nothing, while saveRecordWithSalaryCheck talks
 * to the user first and then posts. Both routes judge the month as edited and the month as stored,
 * because changing a record can alter two salaries. The class holds just a connection reference,
 * so the connection must outlive it.
 */
#include "recordrules.h"

#include "attendancerules.h"
#include "tdm_workers.h"

#include "core/currencyrates.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"
#include "platform/typednumber.h"

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QString day(const QDate &date)
{
    return Platform::SqlValue::dateText(date);
}

// These two kinds have no date column; they carry pmonth and pyear instead, which is why
// dateColumn returns an empty name for them.
bool byMonth(RecordRules::Kind kind)
{
    return kind == RecordRules::Kind::Punishment || kind == RecordRules::Kind::Reward;
}

// A typed amount; nothing when the text is no number.
std::optional<double> amountOf(const QString &text)
{
    bool ok = false;
    const double value = Platform::typedNumber(text, &ok);
    // Keeps text that is no number apart from a typed 0: convertAmount leaves the twin alone for
    // the first, and checkPost refuses both for a deduction.
    if (!ok)
        return std::nullopt;
    return value;
}

// The kind of a punishment being edited; empty for other records.
QString punishmentKindOf(Platform::Dataset &d, RecordRules::Kind kind)
{
    // A type not chosen yet counts as an empty kind, which differs from deduction() and so feeds
    // no salary.
    if (kind != RecordRules::Kind::Punishment || d.field(s("type")).isNull())
        return {};
    return d.field(s("type")).asString();
}

} // namespace

RecordRules::RecordRules(Platform::Connection &connection)
    : m_connection(connection)
{
}

QString RecordRules::duplicateMessage()
{
    return s("تكرار .. الرقم مسجل");
}

QString RecordRules::invalidValueMessage()
{
    return s("الرجاء إدخال قيمة صحيحة");
}

QString RecordRules::missingEmployeeMessage()
{
    return s("يجب تسجيل رقم الموظف");
}

QString RecordRules::postedMessage()
{
    return s("سوف يتم إلغاء هذا السجل لعدم حذف , لايمكن تعديل الراتب لقد تك ترحيله إلى ملف "
             "الحسابات ");
}

QString RecordRules::deletePostedMessage()
{
    return s("لا يمكن حذف هذا السجل , لقد تم ترحيل راتب الشهر إلى ملف الحسابات");
}

QString RecordRules::keptSalaryMessage()
{
    return s("سوف يتم إلغاء هذا السجل لعدم حذف إحتساب الراتب ");
}

QString RecordRules::salaryQuestion(Kind kind)
{
    return kind == Kind::Punishment
        ? s("لتسجيل هذه العقوبة لهذا الموظف في الشهر المدخل يجب حذف إحتساب راتبه للشهر , هل "
            "تريد حذفه ؟")
        : s("لتسجيل هذه المكافأة لهذا الموظف في الشهر المدخل يجب حذف إحتساب راتبه للشهر , هل "
            "تريد حذفه ؟");
}

// This text is compared with the stored type column, so it must stay equal to the entry in the
// choice list of the punishment window and to the rows already saved.
QString RecordRules::deduction()
{
    return s("خصم");
}

// The names must exist in the personnel data module, since saveRecordWithSalaryCheck dereferences
// the dataset it finds without a test.
QString RecordRules::datasetName(Kind kind)
{
    switch (kind) {
    case Kind::Punishment: return s("Tpunsh");
    case Kind::Reward: return s("TMAKAFAT");
    case Kind::Training: return s("Ttraining");
    case Kind::Permission: return s("Tpermission");
    case Kind::Assignment: return s("Tassigments");
    case Kind::Experience: return s("Texperince");
    case Kind::Qualification: return s("Tscience_degree");
    }
    return {};
}

QString RecordRules::tableName(Kind kind)
{
    switch (kind) {
    case Kind::Punishment: return s("punsh");
    case Kind::Reward: return s("MKAFAT");
    case Kind::Training: return s("training");
    case Kind::Permission: return s("permission");
    case Kind::Assignment: return s("assigments");
    case Kind::Experience: return s("experince");
    // The space in this name is why duplicate puts the table name in double quotes.
    case Kind::Qualification: return s("science degree");
    }
    return {};
}

QString RecordRules::dateColumn(Kind kind)
{
    switch (kind) {
    case Kind::Training: return s("tdate");
    case Kind::Permission: return s("pdate");
    case Kind::Assignment: return s("adate");
    case Kind::Experience: return s("edate");
    case Kind::Qualification: return s("sdate");
    default: return {};
    }
}

// Works within one day: 08:30 to 10:15 is 6300 seconds and gives 01:45, while 22:00 to 01:00 gives
// 00:00 because the return is not later on the clock.
QTime RecordRules::duration(const QTime &out, const QTime &back)
{
    if (!out.isValid() || !back.isValid() || back <= out)
        return QTime(0, 0);
    return QTime(0, 0).addSecs(out.secsTo(back));
}

// For example 12.5 becomes "12.500". The text form is needed because a punishment's detail columns
// are read and written as text.
QString RecordRules::amountText(double amount)
{
    return QString::asprintf("%5.3f", amount);
}

bool RecordRules::feedsSalary(Kind kind, const QString &punishmentKind)
{
    return kind == Kind::Reward || (kind == Kind::Punishment && punishmentKind == deduction());
}

// A new record passes 0 as ownSerial; an existing one passes its own SerNo, so that it is not
// reported as its own duplicate. Punishments and rewards ignore the date, the other kinds ignore
// year and month.
bool RecordRules::duplicate(Kind kind, qint64 number, const QDate &date, qint64 ownSerial,
                            int year, int month) const
{
    const QString table = s("\"") + tableName(kind) + s("\"");
    if (byMonth(kind)) {
        return m_connection
            .scalar(s("SELECT 1 FROM ") + table
                        + s(" WHERE num = :n AND pmonth = :m AND pyear = :y AND SerNo <> :own"),
                    {{s("n"), number}, {s("m"), month}, {s("y"), year}, {s("own"), ownSerial}})
            .isValid();
    }
    // Without a date there is nothing to compare, so no duplicate is reported.
    if (!date.isValid())
        return false;
    // The half-open range also finds values stored with a time of day: for 5 March it takes
    // everything from 5 March up to, but not including, 6 March.
    const QString column = dateColumn(kind);
    return m_connection
        .scalar(s("SELECT 1 FROM ") + table + s(" WHERE num = :n AND ") + column + s(" >= :d AND ")
                    + column + s(" < :next AND SerNo <> :own"),
                {{s("n"), number}, {s("d"), day(date)}, {s("next"), day(date.addDays(1))},
                 {s("own"), ownSerial}})
        .isValid();
}

RecordRules::SalaryMonth RecordRules::salaryMonth(qint64 number, int year, int month) const
{
    Platform::Statement row(m_connection, s("SELECT WR_RCRD1 FROM WRATB WHERE WR_NUM = :n "
                                            "AND WR_YEAR = :y AND WR_MON = :m"));
    row.bind({{s("n"), number}, {s("y"), year}, {s("m"), month}});
    SalaryMonth found = SalaryMonth::None;
    // Reads on through the rows of the month, because one posted row outweighs any number of
    // calculated ones. A WR_RCRD1 that is null or 0 counts as not posted.
    while (row.next()) {
        if (row.value(0).toLongLong() != 0)
            return SalaryMonth::Posted;
        found = SalaryMonth::Calculated;
    }
    return found;
}

double RecordRules::conversionPrice(qint64 number, int year, int month) const
{
    // The same limits as in checkPost. They also ensure that the date built below is valid, since
    // this can run while month and year are still being typed.
    if (month < 1 || month > 12 || year < 1900 || year > 2500)
        return 0;
    const QVariant currency = m_connection.scalar(
        s("SELECT w_curcode FROM WORKER WHERE W_NUM = :n"), {{s("n"), number}});
    if (!currency.isValid())
        return 0;
    // Codes up to 1 mean the local currency, which needs no exchange of its own; the income-tax
    // currency then supplies the price for the twin amount.
    const int code = currency.toInt() > 1 ? currency.toInt()
                                          : AttendanceRules(m_connection).taxCurrency();
    // The first day plus the length of the month less one gives the last day: 1 February 2024 plus
    // 28 days is 29 February.
    const QDate first(year, month, 1);
    return Core::GetCurrencyRate(code, first.addDays(first.daysInMonth() - 1));
}

// The employee's currency decides which amount leads. With a price of 0.6, a local employee's 30
// gives 50 in the foreign field, and a foreign-currency employee's 50 gives 30 in the local field.
// Every early return leaves the record as it was.
void RecordRules::convertAmount(Platform::Dataset &d, Kind kind, const QString &field) const
{
    if (!d.isEditing() || !byMonth(kind))
        return;
    // The details of other punishments are free words, not amounts.
    if (kind == Kind::Punishment && d.field(s("type")).asString() != deduction())
        return;
    const qint64 number = d.field(s("num")).asLongLong();
    const QVariant currency = m_connection.scalar(
        s("SELECT w_curcode FROM WORKER WHERE W_NUM = :n"), {{s("n"), number}});
    if (!currency.isValid())
        return;
    const bool local = currency.toInt() <= 1;
    const QString localField = kind == Kind::Punishment ? s("detail") : s("aMNT");
    const QString foreignField = kind == Kind::Punishment ? s("detail2") : s("AMNT2");
    const bool localTyped = field.compare(localField, Qt::CaseInsensitive) == 0;
    // A call for the field that does not lead ends here. Should writing the twin below lead to
    // another call, that one stops at this test and cannot convert back and forth.
    if (localTyped != local)
        return;
    const auto amount = amountOf(d.field(field).asString());
    if (!amount)
        return;
    const double price = conversionPrice(number, d.field(s("pyear")).asInt(),
                                         d.field(s("pmonth")).asInt());
    // A price of 0 means none was given; going on would divide by zero or wipe the twin.
    if (price <= 0)
        return;
    const double twin = local ? *amount / price : *amount * price;
    const QString target = local ? foreignField : localField;
    // Punishments keep amounts as text with three decimals, rewards as numbers rounded to two.
    if (kind == Kind::Punishment)
        d.field(target).setValue(amountText(twin));
    else
        d.field(target).setValue(Platform::roundTo(twin, 2));
}

// Reads the table rather than the dataset, so it gives the month before the current edit, even
// when the fields already hold another one.
std::optional<RecordRules::Month> RecordRules::storedSalaryMonth(Kind kind, qint64 serial) const
{
    if (!byMonth(kind))
        return std::nullopt;
    // The empty fourth column for rewards lets both queries be read by the same indexes;
    // feedsSalary ignores it for a reward.
    Platform::Statement row(m_connection,
                            kind == Kind::Punishment
                                ? s("SELECT num, pyear, pmonth, type FROM punsh WHERE SerNo = :k")
                                : s("SELECT num, pyear, pmonth, '' FROM MKAFAT WHERE SerNo = :k"));
    row.bind({{s("k"), serial}});
    if (!row.next() || !feedsSalary(kind, row.value(3).toString()))
        return std::nullopt;
    return Month{row.value(0).toLongLong(), row.value(1).toInt(), row.value(2).toInt()};
}

// The checks run from cheap to dependent: employee, then date or month, then amount, and the
// posted salary last, since that lookup needs a valid number and month. A merely calculated salary
// is not refused here; saveRecordWithSalaryCheck asks about it.
void RecordRules::checkPost(Platform::Dataset &d, Kind kind) const
{
    const qint64 number = d.field(s("num")).asLongLong();
    if (d.field(s("num")).isNull() || number <= 0)
        throw Platform::RuleError(missingEmployeeMessage());
    if (!m_connection.scalar(s("SELECT 1 FROM WORKER WHERE W_NUM = :n"), {{s("n"), number}})
             .isValid())
        throw Platform::RuleError(AttendanceRules::unknownEmployeeMessage());
    // Dated kinds feed no salary, so a valid date completes their checks.
    if (!byMonth(kind)) {
        if (!d.field(dateColumn(kind)).asDate().isValid())
            throw Platform::RuleError(invalidValueMessage());
        return;
    }
    const int year = d.field(s("pyear")).asInt();
    const int month = d.field(s("pmonth")).asInt();
    if (month < 1 || month > 12 || year < 1900 || year > 2500)
        throw Platform::RuleError(invalidValueMessage());
    if (kind == Kind::Punishment && d.field(s("type")).asString() == deduction()) {
        const auto amount = amountOf(d.field(s("detail")).asString());
        if (!amount || *amount <= 0)
            throw Platform::RuleError(s("يجب إدخال مبلغ الخصم أكبر من صفر"));
    }
    const bool adding = d.state() == Platform::DatasetState::Insert;
    // A new record has no stored row, so its key is not asked for.
    const qint64 own = adding ? 0 : d.currentKey();
    const bool feeds = feedsSalary(kind, punishmentKindOf(d, kind));
    if (feeds && salaryMonth(number, year, month) == SalaryMonth::Posted)
        throw Platform::RuleError(postedMessage());
    // Moving a record out of a posted month, or turning a deduction into another kind, would
    // change a salary already in the accounts. The stored month is therefore tested even when the
    // edited record feeds none.
    if (!adding) {
        if (const auto stored = storedSalaryMonth(kind, own);
            stored && salaryMonth(stored->number, stored->year, stored->month) == SalaryMonth::Posted)
            throw Platform::RuleError(postedMessage());
    }
}

void RecordRules::checkDelete(Platform::Dataset &d, Kind kind) const
{
    if (!byMonth(kind) || d.isEmpty())
        return;
    // The stored values count here, not the edited fields, because the stored row is what would
    // disappear. The emptiness test above comes first because currentKey needs a row.
    if (const auto stored = storedSalaryMonth(kind, d.currentKey());
        stored && salaryMonth(stored->number, stored->year, stored->month) == SalaryMonth::Posted)
        throw Platform::RuleError(deletePostedMessage());
}

// Gathers the salary months the record touches, takes the gravest status among them, and then
// refuses, asks or posts. False means nothing was saved: either no edit was open or it has been
// cancelled.
bool saveRecordWithSalaryCheck(TDM_WORKERS &workers, RecordRules::Kind kind)
{
    using Kind = RecordRules::Kind;
    Platform::Dataset &d = *workers.findDataset(RecordRules::datasetName(kind));
    if (!d.isEditing())
        return false;
    if (kind != Kind::Punishment && kind != Kind::Reward) {
        d.post();
        return true;
    }
    Platform::Connection &db = workers.connection();
    const RecordRules rules(db);
    const bool adding = d.state() == Platform::DatasetState::Insert;
    const qint64 number = d.field(QStringLiteral("num")).asLongLong();
    const int year = d.field(QStringLiteral("pyear")).asInt();
    const int month = d.field(QStringLiteral("pmonth")).asInt();
    using Month = RecordRules::Month;
    QList<Month> months;
    if (RecordRules::feedsSalary(kind, punishmentKindOf(d, kind)))
        months.append({number, year, month});
    // Adds the month the record is leaving. A reward moved from March to April touches both; a
    // deduction changed to another kind leaves the list empty so far and adds just its old month;
    // an unchanged month is not added twice.
    if (!adding) {
        if (const auto stored = rules.storedSalaryMonth(kind, d.currentKey());
            stored && (months.isEmpty() || stored->number != number || stored->year != year
                       || stored->month != month))
            months.append(*stored);
    }
    // std::max relies on SalaryMonth being declared in the order None, Calculated, Posted;
    // reordering the enum would break the choice below.
    auto status = RecordRules::SalaryMonth::None;
    for (const Month &m : std::as_const(months))
        status = std::max(status, rules.salaryMonth(m.number, m.year, m.month));
    if (status == RecordRules::SalaryMonth::Posted) {
        Platform::messages().showMessage(RecordRules::postedMessage());
        d.cancel();
        return false;
    }
    if (status == RecordRules::SalaryMonth::Calculated) {
        Platform::MessageService::Message question;
        question.text = RecordRules::salaryQuestion(kind);
        question.title = s("تحذير");
        question.buttons = Platform::MessageService::Buttons::YesNoCancel;
        question.icon = Platform::MessageService::Icon::Stop;
        question.isQuestion = true;
        // Cancel and No are treated alike: the calculated salary stays and the edit is dropped.
        if (Platform::messages().ask(question) != Platform::MessageService::Answer::Yes) {
            Platform::messages().showMessage(RecordRules::keptSalaryMessage());
            d.cancel();
            return false;
        }
        // Deleting the salaries and posting the record belong together. If the post throws, commit
        // is not reached.
        Platform::TransactionGuard transaction(db);
        Platform::Dataset &salaries = workers.TWRATB;
        if (!salaries.isActive())
            salaries.open();
        // An edit left open on a salary row is dropped before the cursor moves to other rows.
        if (salaries.isEditing())
            salaries.cancel();
        for (const Month &m : std::as_const(months)) {
            // Repeats until no row matches, so several rows for one month all go; a month without
            // a calculated salary passes with no deletion.
            while (salaries.locate(s("WR_NUM;WR_YEAR;WR_MON"),
                                   QVariantList{m.number, m.year, m.month}))
                salaries.deleteRecord();
        }
        d.post();
        transaction.commit();
        return true;
    }
    d.post();
    return true;
}

} // namespace Personnel
