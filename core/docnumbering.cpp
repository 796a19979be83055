#include "docnumbering.h"

#include "businessrules_p.h"

#include "platform/clock.h"
#include "platform/messageservice.h"
#include "platform/sqlvalue.h"
#include "platform/typednumber.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace Core {

using namespace Rules;

namespace {

// The number SetNewDocNumber last proposed, which TakeDocNumber may replace at saving.
struct Proposal
{
    bool valid = false;
    int docType = 0;
    double number = 0;
};

// One proposal per main data module (a program has one; tests run two users side by side).
QHash<const TDataModule1 *, Proposal> proposals;

// The Counters row a type is numbered from (and whose counter it advances).
int numberingRow(int docType)
{
    return docType == 11 ? 1 : docType;
}

// The types whose documents share one pool of numbers under the highest + 1 policy.
std::vector<int> numberPool(int docType)
{
    if (docType == 1 || docType == 11)
        return {1, 11};
    return {docType};
}

// The largest value of `column` (Bl_num or Bl_date) over the documents of the pool, through the
// (Bl_type, column) indexes; invalid when the pool has no document.
QVariant poolMaximum(const char *column, const std::vector<int> &pool)
{
    QStringList parts;
    Platform::Params params;
    for (size_t i = 0; i < pool.size(); ++i) {
        const QString name = QStringLiteral("t%1").arg(i);
        parts.append(QStringLiteral("SELECT max(%1) AS m FROM Fbills WHERE Bl_type = :%2")
                         .arg(QLatin1String(column), name));
        params.set(name, pool[i]);
    }
    const QVariant value = module().connection().scalar(
        QStringLiteral("SELECT max(m) FROM (") + parts.join(QStringLiteral(" UNION ALL "))
            + QLatin1Char(')'),
        params);
    return value.isNull() ? QVariant() : value;
}

QDate datePart(const QVariant &stored)
{
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

// LNo and LDate of a type's Counters row; false when the row is missing.
bool counterRow(int row, double *lastNumber, QVariant *lastDate)
{
    Platform::Dataset &counters = module().Counters;
    ensureOpen(counters);
    const QVariant found = counters.lookup(text("Counter_No"), {row}, text("LNo;LDate"));
    if (!found.isValid())
        return false;
    const QVariantList values = found.toList();
    *lastNumber = values.value(0).toDouble();
    *lastDate = values.value(1);
    return true;
}

QVariant dateOnly(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value;
}

// The date a type's counter proposes: that of its last document (LDate). A counter that has
// issued no document yet holds only the date the company file was started with (the first day
// of the year), so the first document of the type is dated today, as under the highest + 1
// numbering.
QVariant counterDate(double lastNumber, const QVariant &lastDate)
{
    if (lastNumber == 0 || lastDate.isNull() || !lastDate.isValid())
        return Platform::Clock::today();
    return dateOnly(lastDate);
}

} // namespace

void SetNewDocNumber(int docType)
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!document.isActive() || !document.isEditing())
        return;
    const int row = numberingRow(docType);
    double lastNumber = 0;
    QVariant lastDate;
    if (!counterRow(row, &lastNumber, &lastDate)) {
        Platform::messages().showMessage(text("خطأ قراءة العداد ") + QString::number(row));
        return;
    }
    Platform::Field &number = document.field(text("Bl_num"));
    Platform::Field &date = document.field(text("Bl_date"));
    if (dm.DocSide != 1 && !dm.GiveSerNo) {
        date.setValue(counterDate(lastNumber, lastDate));
    } else if (dm.SerNoMaxNext) {
        const std::vector<int> pool = numberPool(docType);
        if (document.state() == Platform::DatasetState::Insert) {
            const QVariant highest = poolMaximum("Bl_num", pool);
            number.setValue(highest.isValid() ? highest.toDouble() + 1 : 1.0);
            const QVariant latest = poolMaximum("Bl_date", pool);
            date.setValue(latest.isValid() ? datePart(latest) : Platform::Clock::today());
        }
    } else {
        number.setValue(lastNumber + 1);
        date.setValue(counterDate(lastNumber, lastDate));
    }
    document.field(text("Bl_cur")).setValue(1);
    if (dm.CurDate)
        date.setValue(Platform::Clock::today());
    proposals[&dm] = Proposal{!number.isNull(), docType, number.asFloat()};
}

void SetNextBillNumber(int docType)
{
    Platform::Dataset &document = module().fbills;
    const QVariant highest = poolMaximum("Bl_num", {docType});
    document.field(text("Bl_num")).setValue(highest.isValid() ? highest.toDouble() + 1 : 1.0);
}

bool TakeDocNumber(int docType)
{
    TDataModule1 &dm = module();
    if (dm.connection().transactionDepth() == 0)
        throw Platform::DatabaseError(QString(),
                                      QStringLiteral("TakeDocNumber runs inside the save's transaction"));
    Platform::Dataset &document = dm.fbills;
    Proposal &proposal = proposals[&dm];
    if (!dm.NewRecordMode || !proposal.valid || proposal.docType != docType || !document.isActive())
        return false;
    const double number = document.field(text("Bl_num")).asFloat();
    if (number != proposal.number)
        return false;   // the user typed a number of his own: CheckDocNumber has judged it

    // Another saved document of the pool holding `candidate` (this one, when it is stored
    // already, does not count).
    const std::vector<int> pool = numberPool(docType);
    const QVariant serial = document.field(text("Bl_SerNo")).value();
    auto taken = [&](double candidate) {
        QStringList types;
        Platform::Params params{{text("num"), candidate}};
        for (size_t i = 0; i < pool.size(); ++i) {
            types.append(QStringLiteral(":t%1").arg(i));
            params.set(QStringLiteral("t%1").arg(i), pool[i]);
        }
        QString sql = text("SELECT 1 FROM Fbills WHERE Bl_type IN (") + types.join(QLatin1Char(','))
            + text(") AND Bl_num = :num");
        if (!isEmptyValue(serial) && !Platform::Dataset::isProvisionalKey(serial.toLongLong())) {
            sql += text(" AND Bl_SerNo <> :self");
            params.set(text("self"), serial);
        }
        return dm.connection().scalar(sql + text(" LIMIT 1"), params).isValid();
    };
    double next = number;
    if (dm.SerNoMaxNext) {
        if (taken(number))
            next = poolMaximum("Bl_num", pool).toDouble() + 1;
    } else if (dm.DocSide == 1 || dm.GiveSerNo) {
        double lastNumber = 0;
        QVariant lastDate;
        if (counterRow(numberingRow(docType), &lastNumber, &lastDate) && number <= lastNumber)
            next = lastNumber + 1;
        // The counter may lag behind the documents (set back, or numbers typed past it): a
        // number a saved document holds is never given again.
        if (taken(next))
            next = std::max(next, poolMaximum("Bl_num", pool).toDouble() + 1);
    }
    if (next == number)
        return false;
    const bool wasBrowsing = !document.isEditing();
    document.edit();
    document.field(text("Bl_num")).setValue(next);
    if (wasBrowsing)
        document.post();
    proposal.number = next;
    return true;
}

void SaveDocCounter(int docType)
{
    TDataModule1 &dm = module();
    if (!dm.NewRecordMode)
        return;
    Platform::TransactionGuard tx(dm.connection());
    Platform::Dataset &counters = dm.Counters;
    ensureOpen(counters);
    if (!counters.locate(text("Counter_No"), numberingRow(docType)))
        return;
    counters.edit();
    counters.field(text("LNo")).setValue(dm.fbills.field(text("Bl_num")).value());
    counters.field(text("LDate")).setValue(dm.fbills.field(text("Bl_date")).value());
    counters.post();
    tx.commit();
}

DocNumberCheck CheckDocNumber(const QString &numberText)
{
    TDataModule1 &dm = module();
    const QString trimmed = numberText.trimmed();
    bool isNumber = false;
    const double number = Platform::typedNumber(trimmed, &isNumber);
    if (trimmed.isEmpty() || !isNumber) {
        Platform::messages().showMessage(text("خطأ : يجب تسجيل الرقم"));
        return DocNumberCheck::Refused;
    }
    Platform::Dataset &document = dm.fbills;
    const bool inserting = document.state() == Platform::DatasetState::Insert;
    // A document stays new until its first save, even after its header was posted.
    const bool isNew = inserting || dm.NewRecordMode;
    QString sql = text("SELECT 1 FROM Fbills WHERE (Bl_type = :type) and (Bl_num = :num)");
    Platform::Params params{{text("type"), dm.DocType}, {text("num"), number}};
    const QVariant serial = document.isActive() ? document.field(text("Bl_SerNo")).value() : QVariant();
    if (!inserting && !isEmptyValue(serial)) {
        sql += text(" and (Bl_SerNo <> :self)");
        params.set(text("self"), serial);
    }
    const QVariant account = document.isActive() ? document.field(text("Bl_acno")).value() : QVariant();
    if (!isNew && dm.DuplPolicy == 2 && !isEmptyValue(account)) {
        sql += text(" and (Bl_acno = :acno)");
        params.set(text("acno"), account);
    }
    if (!dm.connection().scalar(sql + text(" LIMIT 1"), params).isValid())
        return DocNumberCheck::Free;
    if (dm.DuplPolicy == 1 || (dm.DuplPolicy == 2 && !isNew)) {
        Platform::messages().showMessage(text("خطأ : الرقم مكرر"));
        return DocNumberCheck::Refused;
    }
    if (dm.DuplPolicy == 2)
        Platform::messages().showMessage(text("تحذير : الرقم مكرر"));
    return DocNumberCheck::Accepted;
}

void CheckDocDate(const QDate &date)
{
    if (!date.isValid())
        return;
    const TDataModule1 &dm = module();
    if (date > Platform::Clock::today())
        Platform::messages().showMessage(text("التاريخ أكبر من تاريخ اليوم"));
    if (dm.FiscalBegin.isValid() && date < dm.FiscalBegin)
        Platform::messages().showMessage(text("التاريخ أقل من تاريخ بدء السنة المالية"));
    if (dm.FiscalEnd.isValid() && date > dm.FiscalEnd)
        Platform::messages().showMessage(text("التاريخ أكبر من تاريخ نهاية السنة المالية"));
}

QString DateToMdyText(const QDate &date)
{
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year(), 4, 10,
                                                                            QLatin1Char('0'));
}

QString TodayStamp()
{
    return Platform::Clock::today().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace Core
