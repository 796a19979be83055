// The program the crash-safety test (crashsafety_test.cpp) starts, usually to kill it with
// SIGKILL. It opens company 1 of the data root named by its first argument, whose accounts and
// items the test made, and writes to the log named by its second argument "ready" once the
// company is open. What it does then depends on its third argument:
//   (none)          saves, re-saves, cancels, restores and erases documents and cashes cheques
//                   in a loop until it is killed; a new document is typed line by line, slowly
//                   enough for kills to land while it is being typed ("typing" with its proposed
//                   number, then "saved" with its serial); "erasing" with a serial before an
//                   erase and "erased" after it. It starts by erasing what an earlier kill left
//                   written but unsaved (crashchild.h): there should be nothing.
//   type            starts a sales bill, types its lines, writes "typing" with the proposed
//                   number and waits to be killed.
//   resave SERIAL   as user 2, opens bill SERIAL, sets its cash part to 0, saves it, writes
//                   "saved" with the serial and ends with exit code 0.
// Any error ends it with exit code 3 and the message on standard error, so that the test sees
// it was not killed.

#include "crashchild.h"

#include "core/companyopening.h"
#include "core/docnumbering.h"
#include "core/documentlinks.h"
#include "core/postings.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Accounts and items of the test's company.
constexpr double Cash = 1101, Customer = 1201, Supplier = 2101, Cheques = 1301, Bank = 1401;
constexpr double Items[] = {10, 20, 30};   // 30 is made to order


class SilentMessages : public Platform::MessageService
{
public:
    void showMessage(const QString &) override {}
    Answer ask(const Message &message) override { return message.defaultAnswer; }
};

class Worker
{
public:
    Worker(TDataModule1 &dm, std::FILE *log) : m_dm(dm), m_log(log) {}

    void step()
    {
        switch (m_random.bounded(12)) {
        case 0: case 1: case 2: newSale(); break;
        case 3: newPurchase(); break;
        case 4: newReceipt(); break;
        case 5: newTransfer(); break;
        case 6: case 7: case 8: resave(); break;
        case 9: cancelOrRestore(); break;
        case 10: erase(); break;
        default: cashACheque(); break;
        }
    }

    // Erases what an earlier kill left written but never saved. A document being typed is held
    // in memory, so there is nothing to erase: the test checks that this finds nothing.
    void eraseDrafts()
    {
        for (;;) {
            const qint64 draft = m_dm.connection().scalar(s(CrashChild::DraftsSql)).toLongLong();
            if (!goTo(draft))
                return;
            write("erasing", draft);
            Core::EraseDocument();
            write("erased", draft);
        }
    }

    void write(const char *what, qint64 serial = 0)
    {
        std::fprintf(m_log, "%s %lld\n", what, static_cast<long long>(serial));
        std::fflush(m_log);
    }

private:
    Platform::Dataset &bills() { return m_dm.fbills; }
    qint64 current() { return bills().field(s("Bl_SerNo")).asLongLong(); }
    double amount(int from, int to) { return double(m_random.bounded(from, to + 1)); }

    void set(const char *name, const QVariant &value)
    {
        if (!bills().isEditing())
            bills().edit();
        bills().field(s(name)).setValue(value);
    }

    // Header amounts, the same in the document's and the local currency.
    void setPair(const char *name, double value)
    {
        set(name, value);
        set((std::string(name) + '2').c_str(), value);
    }

    void addLine(double item, double quantity, double price, int flag, int store = 1)
    {
        Platform::Dataset &lines = m_dm.fborder;
        lines.append();
        lines.field(s("Or_InvNum")).setValue(item);
        lines.field(s("Or_InvNo")).setValue(store);
        lines.field(s("Or_Flag")).setValue(flag);
        lines.field(s("Or_qnt")).setValue(quantity);
        lines.field(s("Or_prc")).setValue(price);
        lines.field(s("Or_total")).setValue(quantity * price);
        lines.field(s("Or_total2")).setValue(quantity * price);
        lines.post();
        QThread::msleep(m_random.bounded(2, 15));   // the user types the next line
    }

    // A new document as a window makes it: its header and lines are typed (held by the
    // datasets, nothing written), then it is saved.
    void newDocument(int type, double account, const std::function<void()> &fill)
    {
        TDataModule1 &dm = m_dm;
        bills().setFilter(QString());
        dm.DocType = type;
        dm.DocSide = 1;
        bills().append();
        bills().field(s("Bl_type")).setValue(type);
        Core::SetNewDocNumber(type);
        bills().field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        bills().field(s("Bl_cur")).setValue(1);
        bills().field(s("Bl_CurPrice")).setValue(1);
        if (account > 0)
            bills().field(s("Bl_acno")).setValue(account);
        bills().post();
        write("typing", qint64(bills().field(s("Bl_num")).asFloat()));
        dm.NewRecordMode = true;
        for (Platform::Dataset *detail : {&dm.fborder, &dm.Checks})
            if (!detail->isActive())
                detail->open();
        fill();
        bills().checkBrowseMode();
        Core::TAcntKaed kaed;
        Core::SaveDocument(kaed);
        write("saved", current());
    }

    // Lines of `flag` and a VAT of 10 %; returns the net amount.
    double addLines(bool sale, int flag)
    {
        double net = 0;
        const int count = m_random.bounded(1, 4);
        for (int i = 0; i < count; ++i) {
            const double item = sale ? Items[m_random.bounded(3)] : Items[m_random.bounded(2)];
            const double quantity = amount(1, 3);
            const double price = amount(10, 40);
            addLine(item, quantity, price, flag);
            net += quantity * price;
        }
        const double vat = net / 10;
        setPair("Bl_total", net);
        setPair("Bl_ntotal", net);
        setPair("Bl_vatam", vat);
        setPair("Bl_pay", net + vat);
        return net;
    }

    void newSale()
    {
        newDocument(1, Customer, [this] {
            const double net = addLines(true, 2);
            set("Bl_CashAc", Cash);
            setPair("Bl_CashAm", m_random.bounded(2) ? net / 2 : 0);
        });
    }

    void newPurchase()
    {
        newDocument(3, Supplier, [this] { addLines(false, 1); });
    }

    void newReceipt()
    {
        newDocument(57, Customer, [this] {
            const double cash = m_random.bounded(2) ? amount(10, 100) : 0;
            setPair("Bl_vatam", cash);
            if (cash > 0)
                set("Bl_AcNext", Cash);
            double total = 0;
            const int cheques = cash > 0 ? m_random.bounded(3) : m_random.bounded(1, 3);
            std::vector<double> amounts;
            for (int i = 0; i < cheques; ++i) {
                amounts.push_back(amount(10, 60));
                total += amounts.back();
            }
            set("Bl_total", total);
            set("Bl_total2", total);
            bills().post();
            for (double chequeAmount : amounts) {
                Platform::Dataset &checks = m_dm.Checks;
                checks.append();
                checks.field(s("Ch_Num")).setValue(amount(1000, 9999));
                checks.field(s("Ch_Bank")).setValue(Cheques);
                checks.field(s("Ch_Bank2")).setValue(Cheques);
                checks.field(s("Ch_Amnt1")).setValue(chequeAmount);
                checks.field(s("Ch_Amnt2")).setValue(chequeAmount);
                checks.post();
            }
        });
    }

    void newTransfer()
    {
        newDocument(30, 0, [this] {
            set("Bl_InvNo", 2);
            set("Bl_InvNo2", 1);
            const int count = m_random.bounded(1, 3);
            for (int i = 0; i < count; ++i)
                addLine(Items[m_random.bounded(2)], amount(1, 3), amount(10, 40), 2);
            set("Bl_total", 0);
        });
    }

    // A document the steps may work on: bills, purchases, transfers and receipts that are not
    // a bill's automatic voucher; `valid` only those not cancelled.
    qint64 pick(bool valid)
    {
        return m_dm.connection()
            .scalar(s("SELECT Bl_SerNo FROM Fbills WHERE (Bl_type IN (1, 3, 30) OR "
                      "(Bl_type = 57 AND BL_bill IS NULL)) AND (Deleted = 0 OR :all) "
                      "ORDER BY random() LIMIT 1"),
                    {{s("all"), !valid}})
            .toLongLong();
    }

    bool goTo(qint64 serial)
    {
        if (serial <= 0)
            return false;
        bills().setFilter(QString());
        if (!bills().locate(s("Bl_SerNo"), serial)) {
            bills().requery();
            if (!bills().locate(s("Bl_SerNo"), serial))
                return false;
        }
        m_dm.DocType = bills().field(s("Bl_type")).asInt();
        m_dm.NewRecordMode = false;
        return true;
    }

    // Changes the amounts of a saved document (not its lines) and saves it again.
    void resave()
    {
        const qint64 serial = pick(true);
        if (!goTo(serial))
            return;
        const int type = bills().field(s("Bl_type")).asInt();
        const double net = bills().field(s("Bl_ntotal2")).asFloat();
        if (type == 1 || type == 3) {
            const double vat = m_random.bounded(2) ? net / 10 : 0;
            setPair("Bl_vatam", vat);
            setPair("Bl_pay", net + vat);
            if (type == 1)
                setPair("Bl_CashAm", m_random.bounded(2) ? net / 2 : 0);
        } else if (type == 57) {
            const double cheques = bills().field(s("Bl_total")).asFloat();
            const double cash = cheques > 0 && m_random.bounded(2) ? 0 : amount(10, 100);
            setPair("Bl_vatam", cash);
            set("Bl_AcNext", cash > 0 ? QVariant(Cash) : QVariant());
        }
        Core::TAcntKaed kaed;
        Core::SaveDocument(kaed);
        write("saved", serial);
    }

public:
    // Opens saved bill `serial`, sets its cash part to 0 and saves it.
    void resaveWithoutCash(qint64 serial)
    {
        if (!goTo(serial))
            throw Platform::RuleError(s("no bill ") + QString::number(serial));
        setPair("Bl_CashAm", 0);
        Core::TAcntKaed kaed;
        Core::SaveDocument(kaed);
        write("saved", serial);
    }

    // Starts a sales bill and types its lines, then waits to be killed.
    void typeAndWait()
    {
        TDataModule1 &dm = m_dm;
        bills().setFilter(QString());
        dm.DocType = 1;
        dm.DocSide = 1;
        bills().append();
        bills().field(s("Bl_type")).setValue(1);
        Core::SetNewDocNumber(1);
        bills().field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        bills().field(s("Bl_CurPrice")).setValue(1);
        bills().field(s("Bl_acno")).setValue(Customer);
        bills().post();
        dm.NewRecordMode = true;
        if (!dm.fborder.isActive())
            dm.fborder.open();
        addLine(Items[0], 3, 10, 2);
        addLine(Items[1], 2, 15, 2);
        write("typing", qint64(bills().field(s("Bl_num")).asFloat()));
        for (;;)
            QThread::msleep(50);
    }

private:
    void cancelOrRestore()
    {
        if (!goTo(pick(false)))
            return;
        m_dm.BillMarkDeleted(!bills().field(s("Deleted")).asBool());
    }

    void erase()
    {
        const qint64 serial = pick(false);
        if (!goTo(serial))
            return;
        write("erasing", serial);
        Core::EraseDocument();
        write("erased", serial);
    }

    void cashACheque()
    {
        const qint64 cheque = m_dm.connection()
            .scalar(s("SELECT c.Ch_SerNo FROM Checks c JOIN Fbills b ON b.Bl_SerNo = c.Ch_BlSerNo "
                      "WHERE c.Ch_Flag = 0 AND b.Deleted = 0 ORDER BY random() LIMIT 1"))
            .toLongLong();
        if (cheque > 0)
            Core::PostChequeEntry(cheque, Core::ChequeCash, Bank, QDate(2026, 4, 1));
    }

    TDataModule1 &m_dm;
    std::FILE *m_log;
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: core_crash_child DATA_ROOT LOG [type | resave SERIAL]\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    std::FILE *log = std::fopen(argv[2], "a");
    if (!log)
        return 2;
    SilentMessages messages;
    Platform::setMessageService(&messages);
    try {
        Platform::Paths::setDataRoot(root);
        TDm1F dm1f;
        Dm1F = &dm1f;
        dm1f.DataModuleCreate();
        dm1f.CurUserCode = s("1");
        TDataModule1 dm(dm1f);
        DataModule1 = &dm;
        dm.DataModuleCreate();
        dm.CurUserCode = s("1");
        if (!Core::CompanyOpening::openCompany(dm1f, dm, root, s("1"), s("الشركة الأولى"),
                                               root))
            return 2;
        dm.BillHPay = true;   // cash parts become vouchers
        dm.fbills.open();
        Worker worker(dm, log);
        const QString mode = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
        if (mode == s("resave") && argc > 4) {
            dm.CurUserCode = s("2");
            worker.write("ready");
            worker.resaveWithoutCash(QString::fromLocal8Bit(argv[4]).toLongLong());
            return 0;
        }
        worker.eraseDrafts();
        worker.write("ready");
        if (mode == s("type"))
            worker.typeAndWait();
        for (;;)
            worker.step();
    } catch (const Platform::AppError &error) {
        std::fprintf(stderr, "%s\n%s\n", error.userMessage().toUtf8().constData(),
                     error.detail().toUtf8().constData());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 3;
}
