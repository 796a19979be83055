/*
 * Takes a company from its file on disk to a state the windows can read, and prepares the first
 * company of a new data folder. Opening runs in a fixed order: the file is checked, the connection
 * moved to it, its tables, indexes and older contents brought up to date, the company's identity
 * recorded, and last its options and the user's rights copied into the data module. Preparing a
 * first run goes through two files, the users database and the company file, and links them by the
 * company code.
 */
#include "companyopening.h"

#include "databasefiles.h"
#include "smsaccount.h"
#include "tdatamodule1.h"
#include "tdm1f.h"

#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace Core {

namespace {

QString s(const char *text)
{
    // The literals hold Arabic text, so they are decoded as UTF-8 and not as Latin-1.
    return QString::fromUtf8(text);
}

// Tells the user that the company in `file` lies on a network share, the first time it is opened
// from there on this workstation: the workstations then take turns at saving. The companies told
// of are kept in the workstation's settings ("SharedCompanies/Told" of dafatir/workstation.ini).
void tellOfNetworkShare(const QString &file, const QString &companyName)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, s("dafatir"), s("workstation"));
    const QString key = s("SharedCompanies/Told");
    QStringList told = settings.value(key).toStringList();
    // The canonical path resolves links and relative parts, so one file reached by two spellings
    // is told of once.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (told.contains(canonical))
        return;
    Platform::messages().showMessage(
        s("الشركة «") + companyName + s("» محفوظة في مجلد مشترك على الشبكة:") + QLatin1Char('\n')
        + QDir::toNativeSeparators(file) + QLatin1Char('\n')
        + s("تعمل عليها أجهزة الشبكة معاً بطريقة تحفظ بيانات كل جهاز: إذا كان جهاز آخر يحفظ فيها "
            "انتظر هذا الجهاز حتى ينتهي، وقد يكون الحفظ أبطأ قليلاً منه على القرص المحلي.")
        + QLatin1Char('\n') + s("لن تظهر هذه الرسالة مرة أخرى لهذه الشركة على هذا الجهاز."));
    // Recorded only after the message has been shown, so a run that ends before then shows it
    // again next time.
    told.append(canonical);
    settings.setValue(key, told);
}

} // namespace

QString CompanyOpening::companyFilePath(const QString &dataFolder, const QString &companyCode)
{
    // QDir adds the separator only where the folder does not already end in one: code "1" in
    // "data" or "data/" gives "data/1.mdb".
    return QDir(dataFolder).filePath(companyCode + s(".mdb"));
}

bool CompanyOpening::isValidCompanyCode(const QString &companyCode)
{
    // Refusing a leading point rules out "." and ".." as whole codes; points further on, as in
    // "a.1", are accepted.
    if (companyCode.isEmpty() || companyCode.size() > 20 || companyCode.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : companyCode) {
        // Letters and digits count in any script, so an Arabic code passes, while a slash, a colon
        // or a blank ends the check with false.
        const bool allowed = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')
            || c == QLatin1Char('.');
        if (!allowed)
            return false;
    }
    return true;
}

bool CompanyOpening::openCompany(TDm1F &dm1f, TDataModule1 &dataModule, const QString &dataFolder,
                                 const QString &companyCode, const QString &companyName,
                                 const QString &companyPath)
{
    const QString file = companyFilePath(dataFolder, companyCode);
    // Checked before anything is touched, so after a refusal the connection and the current
    // company are still the earlier ones.
    if (!QFileInfo::exists(file)) {
        Platform::messages().showMessage(s("تأكد من وجود بيانات مسبقة عن هذه المجموعة")
                                         + QLatin1Char('\n') + QDir::toNativeSeparators(file));
        return false;
    }
    // The steps that follow work through this connection, so it has to move first; tables and
    // indexes are completed before any option is read. The currency update matches only the
    // abbreviation 'LC', so repeating it at every opening changes nothing more and leaves an
    // abbreviation of the user's own alone.
    dm1f.ConnectDb(dm1f.ADOAccnt, file);
    if (dm1f.ADOAccnt.fileSystem() == Platform::FileSystemKind::Network)
        tellOfNetworkShare(file, companyName);
    // A file made before some of the program's tables existed gets them now.
    DatabaseFiles::addMissingTables(dm1f.ADOAccnt);
    // and the indexes that took the place of older ones.
    DatabaseFiles::addNewIndexes(dm1f.ADOAccnt);
    // A text-message password an earlier version stored in clear is sealed at once.
    SmsAccount::sealClearPassword(dm1f.ADOAccnt);
    // The local currency of the files of earlier versions was abbreviated in Latin letters; it
    // reads in Arabic as the windows' titles name it.
    dm1f.ADOAccnt.execute(s("UPDATE CurTypes SET Cur_Short = :short "
                            "WHERE Cur_Code = 1 AND Cur_Short = 'LC'"),
                          {{s("short"), s("ع.م")}});

    dataModule.CurGroupName = companyName;
    dm1f.CurGroupName = companyName;
    dm1f.CurGroupCode = companyCode;
    dm1f.CurGroupPath = companyPath;

    Platform::Dataset &users = dm1f.TUsers;
    if (!users.isActive())
        users.open();
    // A user code that is not in the table only means that no last company is recorded; the
    // opening goes on.
    if (users.locate(s("Code"), dm1f.CurUserCode)) {
        users.edit();
        users.field(s("lgroup")).setValue(companyCode);
        users.post();
    }
    // Closed and opened again so that its rows are read anew after the change of company.
    dm1f.QCars.close();
    dm1f.QCars.open();

    // Comes last because it reads the options row through the new connection, after the missing
    // tables have been added.
    loadCompanyOptions(dm1f, dataModule);
    return true;
}

void CompanyOpening::loadCompanyOptions(TDm1F &dm1f, TDataModule1 &dataModule)
{
    TDataModule1 &dm = dataModule;
    // Closing first forces a fresh read; a dataset still open could hold the rows of the company
    // before.
    dm.TCurType.close();
    dm.TCurType.open();
    Platform::Dataset &options = dm1f.TGroupOptions;
    options.close();
    options.open();
    // These stay in force when the currency is not found or its number of decimals is null.
    dm.DefCurDecimals = 2;
    dm.LocalDecimals = 2;

    // The helpers read the current row of the options dataset, so they can be used only while it
    // is open.
    auto flag = [&options](const char *name) { return options.field(s(name)).asBool(); };
    auto number = [&options](const char *name) { return options.field(s(name)).asInt(); };
    auto date = [&options](const char *name) { return options.field(s(name)).asDate(); };
    dm.GrpExpDateShow = flag("GrpExpDateShow");
    dm.GrpInvMinRepShow = flag("GrpInvMinRepShow");
    dm.GrpInvMaxRepShow = flag("GrpInvMaxRepShow");
    dm.GrpInvOrgn2Show = flag("GrpInvOrgn2Show");
    // Several settings live in columns with unrelated names: this one in AcRepKaedNo, UseSubStores
    // in AmntInWords, PostDispatchRetail in RepFirstPageHd. The column name in the string decides
    // what is loaded, so a rename must not "correct" it.
    dm.DueChequeAlert = flag("AcRepKaedNo");
    dm.MergeDispatchQty = flag("AddDepLiab");
    dm.RoundSalePayment = flag("AcRepZeroAcnts");
    dm.LedgerShowDueCheques = flag("InRepZero");
    dm.LedgerShowUnbilled = flag("AcRepZeroAcnts");
    dm.UseSubStores = flag("AmntInWords");
    dm.PostDispatchRetail = flag("RepFirstPageHd");
    dm.OrgnAsBarcode = flag("BillSubVatTot");
    dm.PriceDecimals = number("Fractions");
    dm.BillPrintSmall = flag("BillPrintSmall");
    dm.UseServicePC = flag("UseServicePC");
    dm.ServicePercent = number("PurcVatPc");
    dm.EndServiceLastAttendance = flag("AcLedShortRep");
    dm.SnfUseSize = flag("SnfUseSize");
    dm.SnfLenght = flag("SnfLenght");
    dm.SnfWidth = flag("SnfWidth");
    dm.SnfHeight = flag("SnfHeight");
    dm.SnfCntr = flag("SnfCntr");
    dm.BilPayAmnt = flag("BilPayAmnt");
    dm.BillHPay = flag("BillHPay");

    Platform::Dataset &users = dm1f.TUsers;
    if (!users.isActive())
        users.open();
    const bool userFound = users.locate(s("Code"), dm1f.CurUserCode);
    // When the user is not found, the test stops before the field is read, so all three rights are
    // false instead of coming from whichever row is current.
    dm.IsAdmin = userFound && users.field(s("Admin")).asBool();
    dm.CanRebalAccounts = userFound && users.field(s("AcRebal")).asBool();
    dm.CanRebalItems = userFound && users.field(s("InRebal")).asBool();

    dm.FiscalBegin = date("beg_econ_year");
    dm.FiscalEnd = date("end_econ_year");
    dm.NoUpdateBefore = date("NoUpdateBefore");
    dm.WorkType = number("WorkType");
    dm.SmsCompany = number("SmsCompany");
    dm.MinCharge = flag("MinCharge");
    dm.MinChargeAdult = options.field(s("MinChrgAdult")).asFloat();
    dm.MinChargeChild = options.field(s("MinChrgChild")).asFloat();
    dm.SumOrdQnt = flag("SumOrdQnt");
    dm.EradNoTradPrfLos = flag("EradNoTradPrfLos");
    dm.InvEngSrch = flag("InvEngSrch");
    dm.AlwaysMaxScrn = flag("AlwaysMaxScrn");
    dm.AutoBackUp = flag("AutoBackUp");
    dm.BackUpDrive = options.field(s("BackUpDrive")).asString();
    dm.MainInvNum = number("MainInvNum");
    dm.UseAcClassif = flag("UseAcClassif");
    dm.DoNotChkQnt = flag("DoNotChkQnt");
    dm.AddAllSubInvToSenf = flag("AddAllSubInvToSenf");
    dm.InSearchMode = number("InSrchCb");
    dm.EnglishNoInWords = flag("EnglishNoInWords");

    // Sales dispatches cannot post to the retail-sales account when the company has none: the
    // option is cleared in the company file too (to 0: flags are never null).
    if (dm.PostDispatchRetail) {
        const QVariant retail = dm.connection().scalar(s("SELECT acno FROM Accnts WHERE no = 18"));
        // No such row, a null account number and the number 0 all count as having no retail-sales
        // account.
        if (!retail.isValid() || retail.isNull() || retail.toDouble() == 0) {
            // The options row was read earlier, so the file and the loaded flag are each cleared;
            // changing one would not change the other.
            dm.connection().execute(s("UPDATE GroupOptions SET RepFirstPageHd = 0;"));
            dm.PostDispatchRetail = false;
        }
    }
    // Gold and jewellery always weigh by sizes, heights and counts.
    if (dm.WorkType == 5) {
        // Must follow the loading of the flags, which would otherwise overwrite it. Only the
        // loaded state changes; the company file keeps its own values.
        dm.SnfUseSize = true;
        dm.SnfHeight = true;
        dm.SnfCntr = true;
    }
    const QVariant defaultCurrency = options.field(s("DefCurrency")).value();
    // A stored 0 is a real setting, an amount without decimals, so null is tested separately: 3
    // gives 3, 0 gives 0, and null leaves 2.
    if (defaultCurrency.isValid() && !defaultCurrency.isNull()
        && dm.TCurType.locate(s("Cur_Code"), defaultCurrency)
        && !dm.TCurType.field(s("Cur_Frctn")).isNull())
        dm.DefCurDecimals = dm.TCurType.field(s("Cur_Frctn")).asInt();
    // Local amounts are rounded to the local currency's decimals from the opening on.
    if (dm.TCurType.locate(s("Cur_Code"), 1) && !dm.TCurType.field(s("Cur_Frctn")).isNull())
        dm.LocalDecimals = dm.TCurType.field(s("Cur_Frctn")).asInt();
    dm.showMoneyInPrints();

    dm.TCurType.close();
    // Closed only here because DefCurrency is still read from this row after the other options.
    options.close();
}

bool prepareFirstRun(const QString &dataRoot, FirstCompany company)
{
    Platform::PrivateFiles::makeFolder(dataRoot);
    const QString usersFile = QDir(dataRoot).filePath(s(DatabaseFiles::UsersFile));
    // False ends the run before any company is made, so an existing installation keeps its
    // companies and names.
    if (!DatabaseFiles::ensureUsersDatabase(usersFile))
        return false;
    const QString code = s("1");
    const QString companyFile = CompanyOpening::companyFilePath(dataRoot, code);
    // A company file already present is kept as it is and not filled again.
    if (!QFileInfo::exists(companyFile)) {
        DatabaseFiles::createCompanyFile(companyFile);
        if (company == FirstCompany::ReadyChart) {
            try {
                DatabaseFiles::fillReadyChart(companyFile);
            } catch (...) {
                // Both files have to go. If the users database stayed, the next start would take
                // the data root as prepared and leave the company with a partly filled chart. The
                // error is then passed on to the caller.
                QFile::remove(companyFile);   // the next start makes it again
                QFile::remove(usersFile);
                throw;
            }
        }
    }
    Platform::Connection users(s("first run"));
    users.open(usersFile);
    // The company and its administrator's access are committed together, so the users database
    // does not list a company that nobody is assigned to.
    Platform::TransactionGuard tx(users);
    // A row already there for this code is left unchanged instead of raising an error.
    users.execute(s("INSERT OR IGNORE INTO Groups (GCode, GDesc, GPaht, GDrive) "
                    "VALUES (:code, :name, :path, 'C')"),
                  {{s("code"), code}, {s("name"), s("الشركة الأولى")}, {s("path"), dataRoot}});
    users.execute(s("INSERT OR IGNORE INTO GroupsUsers (GCode, UCode) VALUES (:code, :user)"),
                  {{s("code"), code}, {s("user"), s(DatabaseFiles::FirstAdminCode)}});
    tx.commit();
    Platform::Connection options(s("first company"));
    options.open(companyFile);
    // The name is held twice, in the Groups row for the list of companies and here in the
    // company's own options, so both are given the same text.
    options.execute(s("UPDATE GroupOptions SET GroupName = :name"), {{s("name"), s("الشركة الأولى")}});
    return true;
}

} // namespace Core
