#pragma once

#include "tests/core/postingfixture.h"

#include "accounting/voucherdocument.h"
#include "documents/billsave.h"
#include "documents/documentsave.h"
#include "core/tdm1f.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDate>
#include <QStringList>

// The company of the posting tests with the backups of the maintenance tools kept in the test's
// folder, and short ways to save documents as their windows do and to read what the books hold.
class MaintenanceTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // The repost tool takes the documents' saves from the folders that own them.
        Documents::registerDocumentReposting();
        Accounting::registerVoucherReposting();
        Platform::Paths::setBackupRoot(m_folder.filePath(s("backups")));
        setFixed(10, Cheques);
        setFixed(11, ChequesPayable);
    }

    // A saved document of `type` for `account` dated `date` with one line of item 10 (quantity
    // `quantity` at 10), numbered as the window numbers it and then given `number` when not 0.
    qint64 saveBill(int type, double account, const QDate &date, double number = 0,
                    double quantity = 1)
    {
        dm->BrowseMode = false;
        startDocument(type, account);
        Documents::LoadBillAccounts();
        setColumn("Bl_date", date);
        dm->fbills.post();
        addLine(quantity, 10, type == 3 ? 1 : 2);
        Core::TAcntKaed kaed;
        Documents::SaveBill(kaed);
        dm->BrowseMode = false;
        const qint64 serial = current();
        if (number > 0)
            setNumber(serial, number);
        return serial;
    }

    // Gives a saved document another number, its entries with it (as if typed so).
    void setNumber(qint64 serial, double number)
    {
        db().execute(s("UPDATE Fbills SET Bl_num = :n WHERE Bl_SerNo = :s"),
                     {{s("n"), number}, {s("s"), serial}});
        db().execute(s("UPDATE AcDaly SET Dl_Bill = :n WHERE Dl_BlSerNo = :s"),
                     {{s("n"), number}, {s("s"), serial}});
    }

    // A saved receipt voucher of cash 100 with cheques of `cheques` amounts, numbered `number`.
    qint64 saveReceipt(double number, std::initializer_list<double> cheques, const QDate &date)
    {
        Accounting::VoucherDocument voucher(*dm);
        EXPECT_TRUE(voucher.open(57));
        dm->fbills.append();
        voucher.fillNewDocument();
        dm->fbills.field(s("Bl_date")).setValue(date);
        dm->fbills.field(s("Bl_CurPrice")).setValue(1);
        dm->fbills.field(s("Bl_acno")).setValue(Customer);
        dm->fbills.post();
        dm->NewRecordMode = true;
        dm->BrowseMode = false;
        dm->fbills.edit();
        dm->fbills.field(s("Bl_vatam")).setValue(100);
        dm->fbills.field(s("Bl_vatam2")).setValue(100);
        voucher.localCashLeft(0);
        dm->fbills.edit();
        dm->fbills.field(s("Bl_AcNext")).setValue(Cash);
        double chequeNumber = number * 100;
        for (double amount : cheques) {
            dm->Checks.append();
            dm->Checks.field(s("Ch_Num")).setValue(++chequeNumber);
            dm->Checks.field(s("Ch_Amnt1")).setValue(amount);
            dm->Checks.field(s("Ch_Amnt2")).setValue(amount);
            dm->Checks.field(s("Ch_EsDate")).setValue(date.addMonths(1));
            dm->Checks.post();
        }
        voucher.sumTotals();
        Core::TAcntKaed kaed;
        voucher.save(kaed);
        const qint64 serial = current();
        voucher.close();
        dm->BrowseMode = true;
        setNumber(serial, number);
        return serial;
    }

    double numberOf(qint64 serial)
    {
        return value("SELECT Bl_num FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}})
            .toDouble();
    }

    // The document numbers the entries of document `serial` carry, as "n,n".
    QString entryNumbers(qint64 serial)
    {
        return value("SELECT group_concat(Dl_Bill, ',') FROM (SELECT CAST(Dl_Bill AS INTEGER) AS Dl_Bill FROM AcDaly "
                     "WHERE Dl_BlSerNo = :s ORDER BY Dl_SerNo)", {{s("s"), serial}})
            .toString();
    }

    // An account's statement: every line with its date, entry, side and amounts, in order.
    QString statement(double account)
    {
        return value("SELECT group_concat(x, ';') FROM (SELECT t.Tr_Date || '/' || d.Dl_SerNo "
                     "|| '/' || t.Tr_type || '/' || t.Tr_Amnt1 || '/' || t.Tr_Amnt2 AS x "
                     "FROM AcTran t JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                     "WHERE t.Tr_Num = :a ORDER BY t.Tr_Date, d.Dl_SerNo, t.Tr_SerNo)",
                     {{s("a"), account}})
            .toString();
    }

    // The stored figures of an account: opening, debit, credit and final balances.
    QString figures(double account)
    {
        return value("SELECT MS_BBAL || '/' || MS_DBBAL || '/' || MS_CRBAL || '/' || MS_LBAL "
                     "FROM Facmast WHERE MS_NUM = :a", {{s("a"), account}})
            .toString();
    }

    // A digest of what the company file holds in the tables the maintenance tools write (the
    // moments rows were made and changed left out).
    static QByteArray fingerprint(Platform::Connection &connection)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const char *table : {"Fbills", "Fborder", "AcDaly", "AcTran", "Facmast", "Finmast",
                                  "Counters", "Checks", "FbExAcNext", "Accnts", "INVMAST",
                                  "SalePrice", "MakerMast", "MakerDetail", "CashAccnts"}) {
            Platform::Statement rows(connection,
                                     s("SELECT * FROM ") + s(table) + s(" ORDER BY rowid"));
            while (rows.next()) {
                for (int i = 0; i < rows.columnCount(); ++i) {
                    // The moments of a save are not part of what the books say.
                    const QString column = rows.columnName(i);
                    if (column == s("CrDate") || column == s("UpdDate") || column == s("Dl_Time"))
                        continue;
                    hash.addData(QByteArray(rows.value(i).toString().toUtf8() + '|'));
                }
                hash.addData(QByteArrayView("\n"));
            }
        }
        return hash.result().toHex();
    }
};
