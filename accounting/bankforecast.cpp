/*
 * Projects a bank balance forward through the cheques of a period. A run starts from the stored
 * balances of the current accounts, walks the cheques in date order and writes a row with the
 * running balance for each into a temporary table, which m_rows then opens. The data module's
 * RepBal2 holds the starting balance at first and the closing one after the run.
 */
#include "bankforecast.h"

#include "tdmac.h"

#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/sqlvalue.h"

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A list of account numbers as bound parameters :a0, :a1, ... for an IN clause.
QString boundList(const char *prefix, const QList<double> &numbers, Platform::Params &params)
{
    // Two numbers with prefix a give ":a0,:a1" and set a0 and a1 in params, so the prefix must not
    // clash with other names in the statement. An empty list gives an empty text; both callers
    // return before that can happen.
    QStringList names;
    for (int i = 0; i < numbers.size(); ++i) {
        const QString name = QString::fromLatin1(prefix) + QString::number(i);
        names.append(QLatin1Char(':') + name);
        params.set(name, numbers.at(i));
    }
    return names.join(QLatin1Char(','));
}

} // namespace

// The table is named after the current user's code, or BankExpBal when there is none. The code is
// read once, here, so a later change of user does not rename it.
BankForecast::BankForecast(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_table(dataModule.CurUserCode.isEmpty() ? s("BankExpBal") : dataModule.CurUserCode)
    , m_rows(&dataModule.connection())
{
    m_rows.setObjectName(s("BankExpBal"));
    m_rows.beforeOpen = [this](Platform::Dataset &rows) {
        m_dataModule.showMoney(rows, {s("Debit"), s("Credit"), s("Balance")});
    };
}

BankForecast::~BankForecast()
{
    m_rows.close();
}

double BankForecast::startBalance() const
{
    if (currentAccounts.isEmpty())
        return 0;
    Platform::Params params;
    const QString column = currency == 1 ? s("MS_LBAL") : s("MS_LBAL2");
    return m_dataModule.connection()
        .scalar(s("SELECT total(") + column + s(") FROM Facmast WHERE MS_NUM IN (")
                    + boundList("a", currentAccounts, params) + s(")"),
                params)
        .toDouble();
}

BankForecast::Totals BankForecast::run()
{
    Totals totals;
    // If either list is empty nothing is touched, and rows from an earlier run stay open.
    if (currentAccounts.isEmpty() || chequeAccounts.isEmpty())
        return totals;
    if (!DmAc)
        throw Platform::DatabaseError(QString(), s("the accounting data module is missing"));
    Platform::Connection &db = m_dataModule.connection();
    // The rows are closed before their table is removed and created again under the same name.
    m_rows.close();
    DmAc->RemoveAcFinalTemp(m_table);
    double balance = startBalance();
    m_dataModule.RepBal2 = balance;

    Platform::TransactionGuard tx(db);
    db.execute(s("CREATE TEMP TABLE ") + Platform::quoteName(m_table)
               + s(" (Debit DOUBLE, Credit DOUBLE, Balance DOUBLE, Bill DOUBLE, MDate DATE, "
                   "Rcrd DOUBLE, DbBal DOUBLE, CrBal DOUBLE, Btype DOUBLE, Qnt DOUBLE, "
                   "Qnt2 DOUBLE, Prc DOUBLE, Tot DOUBLE, OrCntr DOUBLE, Notes TEXT(50), "
                   "SerNo INTEGER PRIMARY KEY AUTOINCREMENT)"));
    // The last day is included: one day is added and the upper bound is tested with less than.
    Platform::Params params{{s("fdt"), from}, {s("tdt"), to.addDays(1)}};
    QString sql = s("SELECT Checks.Ch_Num, Checks.Ch_Amnt1, Checks.Ch_Amnt2, Checks.Ch_EsDate, "
                    "Checks.Ch_Note, Fbills.Bl_type, Fbills.Bl_acno FROM Fbills "
                    "INNER JOIN Checks ON Fbills.Bl_SerNo = Checks.Ch_BlSerNo "
                    "WHERE Fbills.Deleted = 0 AND ifnull(Checks.Ch_Flag, 0) = 0 "
                    "AND Fbills.Bl_type IN (47, 57, 65, 67, 48, 58, 66, 68) "
                    "AND Checks.Ch_Bank2 IN (")
        + boundList("b", chequeAccounts, params)
        + s(") AND Checks.Ch_EsDate >= :fdt AND Checks.Ch_EsDate < :tdt");
    // In currency 1 cheques of every document currency count, by Ch_Amnt1; otherwise only those of
    // documents in the chosen currency, by Ch_Amnt2.
    if (currency != 1) {
        sql += s(" AND Fbills.Bl_cur = :cur");
        params.set(s("cur"), currency);
    }
    sql += s(" ORDER BY Checks.Ch_EsDate, Checks.Ch_SerNo");
    Platform::Statement cheques(db, sql);
    cheques.bind(params);
    const QString insert = s("INSERT INTO ") + Platform::quoteName(m_table)
        + s(" (Debit, Credit, Balance, Bill, MDate, Rcrd, Notes) "
            "VALUES (:d, :c, :b, :bill, :date, :acc, :note)");
    while (cheques.next()) {
        const double amount = cheques.value(currency == 1 ? 1 : 2).toDouble();
        const int type = cheques.value(5).toInt();
        // These four types add to the balance and the other four in the query subtract, so a type
        // added to the query but not here counts as paid. From 1000, receiving 300 and then paying
        // 500 stores balances of 1300 and 800.
        const bool received = type == 47 || type == 57 || type == 65 || type == 67;
        if (received) {
            balance += amount;
            totals.received += amount;
        } else {
            balance -= amount;
            totals.paid += amount;
        }
        db.execute(insert, {{s("d"), received ? QVariant(amount) : QVariant()},
                     {s("c"), received ? QVariant() : QVariant(amount)},
                     {s("b"), balance},
                     {s("bill"), cheques.value(0)},
                     {s("date"), Platform::SqlValue::dateFromStorage(cheques.value(3))},
                     {s("acc"), cheques.value(6)},
                     {s("note"), cheques.value(4)}});
    }
    tx.commit();
    db.schemaChanged();
    m_dataModule.RepBal2 = balance;
    m_rows.setTableName(m_table);
    // SerNo grows in insertion order, so sorting by it repeats the date order of the cheques and
    // keeps the running balance readable.
    m_rows.setIndexFieldNames(s("SerNo"));
    m_rows.open();
    return totals;
}

} // namespace Accounting
