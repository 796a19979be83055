// The program the bill crash and two-user tests (billcrash_test.cpp) start. It opens company 1
// of the data root named by its first argument and writes to the log named by its second
// argument; what it does depends on its third:
//   add             types a new sales bill (header, discount, VAT, lines, totals), writes
//                   "typing" with the number it was given and waits to be killed;
//   edit SERIAL     changes stored bill SERIAL (a line's quantity, a new line, the discount and
//                   the totals) without saving, writes "editing" with the serial and waits;
//   save SERIAL     as user 2, gives bill SERIAL a 5% discount, saves it as the bill window
//                   does, writes "saved" with the serial and ends with exit code 0;
//   convert SERIAL  makes a sales dispatch from order SERIAL as the dispatch window opened on
//                   it does and saves it, writes "converted" with the new serial and ends with
//                   exit code 0.
// Any error ends it with exit code 3 and the message on standard error.

#include "documents/billsave.h"
#include "documents/billtotals.h"
#include "documents/dispatchsave.h"

#include "core/companyopening.h"
#include "core/docnumbering.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDate>
#include <QThread>

#include <cstdio>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

constexpr double Customer = 1201;

class SilentMessages : public Platform::MessageService
{
public:
    void showMessage(const QString &) override {}
    Answer ask(const Message &message) override { return message.defaultAnswer; }
};

void write(std::FILE *log, const char *what, qint64 value)
{
    std::fprintf(log, "%s %lld\n", what, static_cast<long long>(value));
    std::fflush(log);
}

void set(Platform::Dataset &dataset, const char *name, const QVariant &value)
{
    if (!dataset.isEditing())
        dataset.edit();
    dataset.field(s(name)).setValue(value);
}

void addLine(TDataModule1 &dm, double quantity, double price)
{
    Platform::Dataset &lines = dm.fborder;
    lines.append();
    lines.field(s("Or_InvNum")).setValue(10);
    lines.field(s("Or_InvNo")).setValue(1);
    lines.field(s("Or_Flag")).setValue(2);
    lines.field(s("Or_qnt")).setValue(quantity);
    lines.field(s("Or_prc")).setValue(price);
    lines.post();
}

[[noreturn]] void waitToBeKilled()
{
    for (;;)
        QThread::msleep(50);
}

void openBill(TDataModule1 &dm, qint64 serial)
{
    if (!dm.fbills.locate(s("Bl_SerNo"), serial))
        throw Platform::RuleError(s("no bill ") + QString::number(serial));
    for (Platform::Dataset *detail : {&dm.fborder, &dm.BlAcNext, &dm.Checks, &dm.FBordSNo})
        if (!detail->isActive())
            detail->open();
    dm.DocType = dm.fbills.field(s("Bl_type")).asInt();
    dm.BrowseMode = false;
    dm.NewRecordMode = false;
    Documents::LoadBillAccounts();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 4)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    std::FILE *log = std::fopen(argv[2], "a");
    if (!log)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[3]);
    const qint64 serial = argc > 4 ? QString::fromLocal8Bit(argv[4]).toLongLong() : 0;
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
        dm.fbills.open();
        if (mode == s("add")) {
            dm.DocType = 1;
            dm.DocSide = 1;
            dm.BrowseMode = false;
            dm.fbills.append();
            dm.fbills.field(s("Bl_type")).setValue(1);
            Core::SetNewDocNumber(1);
            dm.fbills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
            dm.fbills.field(s("Bl_acno")).setValue(Customer);
            dm.fbills.field(s("Bl_vatpc")).setValue(16);
            dm.fbills.field(s("Bl_redpc")).setValue(10);
            dm.fbills.post();
            dm.NewRecordMode = true;
            for (Platform::Dataset *detail : {&dm.fborder, &dm.BlAcNext, &dm.Checks})
                if (!detail->isActive())
                    detail->open();
            addLine(dm, 3, 12.5);
            addLine(dm, 1, 7.25);
            Documents::ApplyBillTotals();
            dm.fbills.post();
            write(log, "typing", dm.fbills.field(s("Bl_num")).asLongLong());
            waitToBeKilled();
        }
        if (mode == s("edit")) {
            openBill(dm, serial);
            dm.fborder.first();
            set(dm.fborder, "Or_qnt", 9);
            dm.fborder.post();
            addLine(dm, 2, 4);
            set(dm.fbills, "Bl_redpc", 25);
            Documents::ApplyBillTotals();
            dm.fbills.post();
            write(log, "editing", serial);
            waitToBeKilled();
        }
        if (mode == s("save")) {
            dm1f.CurUserCode = s("2");
            dm.CurUserCode = s("2");
            openBill(dm, serial);
            set(dm.fbills, "Bl_redpc", 5);
            Core::TAcntKaed kaed;
            Documents::SaveBill(kaed);
            write(log, "saved", serial);
            return 0;
        }
        if (mode == s("convert")) {
            dm.DocType = 20;
            dm.DocSide = 1;
            dm.BrowseMode = false;
            dm.fbills.append();
            dm.fbills.field(s("Bl_type")).setValue(20);
            Core::SetNewDocNumber(20);
            dm.fbills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
            dm.fbills.post();
            dm.NewRecordMode = true;
            for (Platform::Dataset *detail : {&dm.fborder, &dm.BlAcNext, &dm.Checks})
                if (!detail->isActive())
                    detail->open();
            Documents::StartDispatchFromSource(serial);
            Core::TAcntKaed kaed;
            Documents::SourcePicks picks;
            Documents::SaveDispatch(kaed, serial, picks);
            write(log, "converted", dm.fbills.field(s("Bl_SerNo")).asLongLong());
            return 0;
        }
    } catch (const Platform::AppError &error) {
        std::fprintf(stderr, "%s\n%s\n", error.userMessage().toUtf8().constData(),
                     error.detail().toUtf8().constData());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 3;
}
