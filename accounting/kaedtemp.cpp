/*
 * Holds the lines of one journal entry in a temporary table, which a grid edits through m_rows and
 * which code reads through lines(). create() has to run before the other steps, because build(),
 * lines() and closeLineList() all work on a table they expect to exist. build() then copies an
 * entry's AcTran rows in, putting each amount in the columns of its side. totals(), balanced() and
 * linesToSave() go through lines(), which lays the row being edited over the stored ones, so they
 * count values not yet posted. Direct SQL changes are followed by reopening m_rows, so that the
 * grid shows them.
 */
#include "kaedtemp.h"

#include "tdmac.h"

#include "core/storableamount.h"
#include "core/tdatamodule1.h"

#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/rounding.h"

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

int localDecimals(const TDataModule1 &dataModule)
{
    return dataModule.LocalDecimals;
}

} // namespace

bool KaedTemp::Line::hasAccount() const
{
    // Null and 0 both mean no account, the same test closeLineList() makes in SQL. Text that is
    // not a number converts to 0 and counts as none too.
    return !account.isNull() && account.toDouble() != 0;
}

KaedTemp::KaedTemp(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_table(tableName(dataModule.CurUserCode))
    , m_rows(&dataModule.connection())
{
    m_rows.setObjectName(s("KaedTmp"));
    m_rows.setTableName(m_table);
    // AcDesc and CurDesc are not columns of the scratch table but are looked up by AcNum and
    // AcCur, which is why the SQL here never names them.
    m_rows.addLookupField(s("AcDesc"), s("AcNum"), &dataModule.facmast, s("MS_NUM"), s("MS_DESC"));
    m_rows.addLookupField(s("CurDesc"), s("AcCur"), &dataModule.TCurType, s("Cur_Code"),
                          s("Cur_Short"));
    // Both handlers capture this, so the object must stay at one address while m_rows lives; the
    // class forbids copying.
    m_rows.beforeOpen = [this](Platform::Dataset &) { setDisplayFormats(); };
    m_rows.beforePost = [this](Platform::Dataset &rows) { beforePost(rows); };
}

KaedTemp::~KaedTemp() = default;

QString KaedTemp::tableName(const QString &userCode)
{
    return userCode + s("KdTmp");
}

void KaedTemp::create()
{
    // Tested first, so a failure here leaves m_rows and the old table as they were.
    if (!DmAc)
        throw Platform::DatabaseError(QString(), s("the accounting data module is missing"));
    m_rows.close();
    DmAc->RemoveAcFinalTemp(m_table);
    Platform::Connection &db = m_dataModule.connection();
    Platform::TransactionGuard tx(db);
    // SerNo carries the line order. AUTOINCREMENT does not hand out a deleted number again, so
    // after build() refills the table the serials go on rising instead of starting from 1; use
    // them for order and identity, not as line numbers.
    db.execute(s("CREATE TEMP TABLE ") + Platform::quoteName(m_table)
               + s(" (AcNum REAL, AcLDbtAm REAL, AcLCrdAm REAL, AcCur INTEGER, AcCurPrc REAL, "
                   "AcFDbtAm REAL, AcFCrdAm REAL, TrNote TEXT(50), "
                   "SerNo INTEGER PRIMARY KEY AUTOINCREMENT)"));
    tx.commit();
    db.schemaChanged();
    m_rows.open();
}

void KaedTemp::build(qint64 serial)
{
    Platform::Connection &db = m_dataModule.connection();
    m_rows.close();
    Platform::TransactionGuard tx(db);
    db.execute(s("DELETE FROM ") + Platform::quoteName(m_table));
    // SerNo is left out so that rows are numbered in the SELECT's order. A Tr_type 1 line with
    // Tr_Amnt1 375.0 and Tr_Amnt2 100.0 gives AcLDbtAm 375, AcFDbtAm 100, AcCurPrc 3.75 and null
    // credits. With Tr_Amnt2 0.4 the foreign amount is still copied, but it rounds to 0, so the
    // rate stays null.
    db.execute(s("INSERT INTO ") + Platform::quoteName(m_table)
                   + s(" (AcNum, AcLDbtAm, AcLCrdAm, AcCur, AcCurPrc, AcFDbtAm, AcFCrdAm, TrNote) "
                       "SELECT Tr_Num, "
                       "CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END, "
                       "CASE WHEN Tr_type = 1 THEN NULL ELSE Tr_Amnt1 END, "
                       "Tr_Cur, "
                       "CASE WHEN Tr_Amnt1 IS NOT NULL AND Tr_Amnt2 IS NOT NULL "
                       "AND RoundTo(Tr_Amnt1, 0) <> 0 AND RoundTo(Tr_Amnt2, 0) <> 0 "
                       "THEN Tr_Amnt1 / Tr_Amnt2 END, "
                       "CASE WHEN Tr_type = 1 AND Tr_Amnt2 <> 0 THEN Tr_Amnt2 END, "
                       "CASE WHEN Tr_type <> 1 AND Tr_Amnt2 <> 0 THEN Tr_Amnt2 END, "
                       "Tr_Note "
                       "FROM AcTran WHERE Tr_DlSerNo = :serial ORDER BY Tr_type, Tr_SerNo"),
               {{s("serial"), serial}});
    tx.commit();
    m_rows.open();
    m_rows.first();
}

Platform::Report KaedTemp::printReport(const QString &debitTotal, const QString &creditTotal)
{
    Platform::Report report = Platform::Report::fromTemplate(
        m_dataModule.A5Paper ? s("KaedPrintA5") : s("KaedPrint"));
    report.setVariable(s("dbbal"), debitTotal);
    report.setVariable(s("crbal"), creditTotal);
    // The report receives the addresses of AcDaly and m_rows, so this object must live for as long
    // as the report is used.
    report.setDataset(s("AcDaly"), &m_dataModule.AcDaly);
    report.setDataset(s("KaedTmp"), &m_rows);
    return report;
}

void KaedTemp::clear()
{
    build(0);
}

std::vector<KaedTemp::Line> KaedTemp::lines()
{
    std::vector<Line> result;
    // Reads with its own statement rather than by stepping m_rows, so the grid's current row does
    // not move.
    Platform::Statement statement(m_dataModule.connection(),
                                  s("SELECT SerNo, AcNum, AcLDbtAm, AcLCrdAm, AcCur, AcCurPrc, "
                                    "AcFDbtAm, AcFCrdAm, TrNote FROM ")
                                      + Platform::quoteName(m_table) + s(" ORDER BY SerNo"));
    while (statement.next()) {
        Line line;
        line.serial = statement.value(0).toLongLong();
        line.account = statement.value(1);
        line.debit = statement.value(2);
        line.credit = statement.value(3);
        line.currency = statement.value(4);
        line.rate = statement.value(5);
        line.foreignDebit = statement.value(6);
        line.foreignCredit = statement.value(7);
        line.note = statement.value(8).toString();
        result.push_back(line);
    }
    // Only a row in edit or insert can differ from the table; otherwise the stored rows are the
    // full answer.
    if (!m_rows.isActive() || !m_rows.isEditing())
        return result;
    // The row being typed counts with what it shows.
    Line current;
    current.serial = m_rows.currentKey();
    current.account = m_rows.field(s("AcNum")).value();
    current.debit = m_rows.field(s("AcLDbtAm")).value();
    current.credit = m_rows.field(s("AcLCrdAm")).value();
    current.currency = m_rows.field(s("AcCur")).value();
    current.rate = m_rows.field(s("AcCurPrc")).value();
    current.foreignDebit = m_rows.field(s("AcFDbtAm")).value();
    current.foreignCredit = m_rows.field(s("AcFCrdAm")).value();
    current.note = m_rows.field(s("TrNote")).asString();
    // An edited row replaces its stored copy in place, keeping the order: with serials 1, 2, 3 and
    // row 2 being edited, the second line changes. A new row has serial 0, matches nothing and is
    // added at the end.
    for (Line &line : result) {
        if (current.serial != 0 && line.serial == current.serial) {
            line = current;
            return result;
        }
    }
    result.push_back(current);
    return result;
}

KaedTemp::Totals KaedTemp::totals()
{
    Totals totals;
    for (const Line &line : lines()) {
        // Amounts are summed unrounded, null as 0, and rows without an account are included, so
        // these sums can differ from those balanced() compares.
        totals.debit += line.debit.toDouble();
        totals.credit += line.credit.toDouble();
        ++totals.rows;
    }
    return totals;
}

bool KaedTemp::balanced()
{
    const int decimals = localDecimals(m_dataModule);
    double debit = 0;
    double credit = 0;
    for (const Line &line : lines()) {
        if (!line.hasAccount())
            continue;
        // Rounding comes before adding: at 2 decimals a debit of 0.008 becomes 0.01 while two
        // credits of 0.004 become 0, so the entry does not balance although the raw sums agree.
        debit += Platform::roundTo(line.debit.toDouble(), decimals);
        credit += Platform::roundTo(line.credit.toDouble(), decimals);
    }
    // The sums are rounded again because adding doubles drifts: 0.1 + 0.2 is not exactly 0.3 until
    // both sides are rounded.
    return Platform::roundTo(debit, decimals) == Platform::roundTo(credit, decimals);
}

int KaedTemp::linesToSave()
{
    int count = 0;
    for (const Line &line : lines())
        if (line.hasAccount())
            ++count;
    return count;
}

void KaedTemp::closeLineList()
{
    // Posts the row being typed so that the deletions below see it. beforePost() may refuse it,
    // and then nothing has been deleted yet.
    if (m_rows.isActive())
        m_rows.checkBrowseMode();
    Platform::Connection &db = m_dataModule.connection();
    const QString table = Platform::quoteName(m_table);
    Platform::TransactionGuard tx(db);
    db.execute(s("DELETE FROM ") + table + s(" WHERE AcNum IS NULL OR AcNum = 0"));
    // Runs after the first deletion, so max(SerNo) is the last row that has an account. If row 3
    // has an account but no amounts and row 4 has no account, row 4 goes first and then row 3. An
    // earlier row without amounts stays.
    db.execute(s("DELETE FROM ") + table + s(" WHERE SerNo = (SELECT max(SerNo) FROM ") + table
               + s(") AND AcLDbtAm IS NULL AND AcLCrdAm IS NULL"));
    tx.commit();
    m_rows.close();
    m_rows.open();
    m_rows.last();
}

void KaedTemp::beforePost(Platform::Dataset &rows)
{
    const QVariant foreignCredit = rows.field(s("AcFCrdAm")).value();
    const QVariant rate = rows.field(s("AcCurPrc")).value();
    const QVariant currency = rows.field(s("AcCur")).value();
    // Currency 1 is the local one and needs no conversion. A foreign credit of 100 at rate 3.75
    // fills an empty local credit with 375; a local credit already typed is kept. This comes
    // before the amount check so that the derived value is checked too.
    if (!foreignCredit.isNull() && !rate.isNull() && !currency.isNull() && currency.toInt() != 1
        && rows.field(s("AcLCrdAm")).isNull())
        rows.field(s("AcLCrdAm")).setValue(foreignCredit.toDouble() * rate.toDouble());
    // A line amount that is not a number would come back from the table as no amount.
    Core::RequireStorableAmounts(rows, localDecimals(m_dataModule));
}

void KaedTemp::setDisplayFormats()
{
    // The company's amounts: local ones in the local decimals, those in an account's own
    // currency in the decimals of the default foreign currency.
    const QString local = m_dataModule.localAmountFormat();
    const QString foreign = m_dataModule.defaultCurrencyFormat();
    const struct { const char *field; QString format; } formats[] = {
        {"AcLDbtAm", local},
        {"AcLCrdAm", local},
        {"AcFDbtAm", foreign},
        {"AcFCrdAm", foreign},
        {"AcCurPrc", s("####0.00000")},
    };
    // Runs at each opening of m_rows, so changed decimals take effect at the next open. A column
    // the dataset does not have is skipped.
    for (const auto &format : formats)
        if (Platform::Field *field = m_rows.findField(s(format.field)))
            field->setDisplayFormat(format.format);
}

} // namespace Accounting
