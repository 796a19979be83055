/*
 * Binds the tables and queries of the users database and the company database to shared
 * connections, and applies the rules that run when their rows are saved, deleted or changed.
 * Construction only wires datasets, lookups and handlers; DataModuleCreate then opens the files,
 * so it has to run before the data is used. Handlers that need stored values ask ADOGroupsUsers
 * directly, because the dataset being posted already holds the new ones. Opening a company file
 * triggers its preparation and binds the document-type field handlers again.
 */
#include "tdm1f.h"

#include "companyopening.h"
#include "databasefiles.h"

#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TDm1F *Dm1F = nullptr;

namespace {

// Decodes literals as UTF-8, which the Arabic messages below depend on; this source has to stay
// saved in that encoding.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// A static library asks for its compiled-in resources outside any namespace.
static void loadUsersSchema()
{
    Q_INIT_RESOURCE(users);
}

static void loadNotebookSchema()
{
    Q_INIT_RESOURCE(notebook);
}

TDm1F::TDm1F(QObject *parent)
    : Platform::DataModule(parent)
{
    ADOPAYROLL.follow(&ADOAccnt);
    // Capturing this is valid because the connection is a member and cannot outlive the module.
    ADOAccnt.afterConnect = [this](Platform::Connection &connection) {
        ADOAccntAfterConnect(connection);
    };
    ADOPAYROLL.afterConnect = [](Platform::Connection &connection) {
        Core::DatabaseFiles::prepareCompanyConnection(connection);
    };
    DBConn.beforeConnect = [](Platform::Connection &) {};
    defineDatasets();
}

TDm1F::~TDm1F()
{
    // Clears the global only when it points here, so destroying another instance leaves it intact.
    if (Dm1F == this)
        Dm1F = nullptr;
}

void TDm1F::defineDatasets()
{
    // An empty order leaves the dataset without a sort; several columns are separated by
    // semicolons, as in "ucode;bcode".
    const struct { Platform::Dataset *dataset; const char *name; const char *table; const char *order; } tables[] = {
        {&TGroups, "TGroups", "Groups", "GCode"},
        {&TUsers, "TUsers", "Users", ""},
        {&TGroupsUsers, "TGroupsUsers", "GroupsUsers", "UCode"},
        {&TUserFinance, "TUserFinance", "UserFinance", "Code"},
        {&TUserFinDetail, "TUserFinDetail", "UserFinDetail", "ucode;bcode"},
        {&TEmployees, "TEmployees", "Employees", ""},
        {&Cars, "Cars", "Cars", ""},
        {&TGroupOptions, "TGroupOptions", "GroupOptions", ""},
        {&Tcounters, "Tcounters", "Counters", "Counter_no"},
        {&Taccnts, "Taccnts", "Accnts", ""},
        {&TTabtAccnts, "TTabtAccnts", "TabtAccnts", ""},
        {&Taccntoption, "Taccntoption", "accnt_options", ""},
        {&TCurType, "TCurType", "CurTypes", ""},
        {&ItemsSort, "ItemsSort", "ItemsSort", ""},
        {&AcMSalePrice, "AcMSalePrice", "AcMSalePrice", "Code"},
        {&INVENTORY, "INVENTORY", "INVENTORY", "INVN_NO"},
    };
    for (const auto &table : tables) {
        registerDataset(*table.dataset, s(table.name));
        table.dataset->setTableName(s(table.table));
        // The sort order names columns; it is checked when the dataset first opens.
        if (*table.order)
            table.dataset->setIndexFieldNames(s(table.order));
    }

    // The second argument is the column in TUsers, the third the matching column in the detail
    // table. With user 7 current, TGroupsUsers shows the rows whose UCode is 7. UserFinance names
    // its user column Code, unlike the other two.
    TGroupsUsers.setMaster(&TUsers, s("Code"), s("UCode"));
    TUserFinance.setMaster(&TUsers, s("Code"), s("Code"));
    TUserFinDetail.setMaster(&TUsers, s("Code"), s("UCode"));
    TGroupsUsers.addLookupField(s("GDesc"), s("GCode"), &TGroups, s("GCode"), s("GDesc"));
    // Tcounters is on the company connection while this dataset is on the users connection, so the
    // description comes from whichever company file is open. The two tables are in different
    // files, which is why this is a lookup and not a join in SQL.
    TUserFinDetail.addLookupField(s("BilDesc"), s("BCode"), &Tcounters, s("Counter_No"), s("Desc"));

    // In qgroups_users, passing 9 as :pn9 switches the name filter off, so :Pn1 no longer matters
    // and the groups of user :PU all come back. ESCAPE lets a caller put a backslash before % or _
    // to match them literally. UserFinDetail rows are split by code: 5 goes to QReports, below 4
    // to QBillsOper, and 4 to neither. The brackets in QCars keep the trailing space that belongs
    // to the column name.
    const struct { Platform::Dataset *dataset; const char *name; const char *sql; } queries[] = {
        {&qgroups_users, "qgroups_users",
         "SELECT Groups.GCode, GroupsUsers.UCode, Groups.GDesc FROM Groups "
         "INNER JOIN GroupsUsers ON Groups.GCode = GroupsUsers.GCode "
         "where (GroupsUsers.UCode =:PU) and "
         "((Groups.GDesc LIKE :Pn1 ESCAPE '\\') or (:pn9 = 9)) order by Groups.GCode"},
        {&QReports, "QReports",
         "SELECT UCode, BCode, preview FROM UserFinDetail WHERE (code=5) And (ucode= :p0) order by bcode"},
        {&QBillsOper, "QBillsOper",
         "SELECT * FROM UserFinDetail WHERE (code < 4) And (ucode= :p0) order by bcode"},
        {&c, "c", "select *  from groups where gcode = :xxxx"},
        {&QCars, "QCars",
         "SELECT Cars.SerNo, Cars.[CarNum ], Cars.DriverName, Cars.CarName, Cars.CarModel "
         "FROM Cars order by Cars.SerNo"},
        {&Query1, "Query1", "SELECT 1"},
        {&ADOQuery2, "ADOQuery2", "SELECT 1"},
        {&ADOQuery1, "ADOQuery1", "SELECT 1"},
    };
    for (const auto &query : queries) {
        registerDataset(*query.dataset, s(query.name));
        query.dataset->setSql(s(query.sql));
    }
    // GPaht is the spelling of the stored column; changing it here alone would break the lookup.
    qgroups_users.addLookupField(s("GPath"), s("GCode"), &TGroups, s("GCode"), s("GPaht"));
    QReports.addLookupField(s("RDesc"), s("BCode"), &Tcounters, s("Counter_No"), s("Desc"));
    QBillsOper.addLookupField(s("BDesc"), s("BCode"), &Tcounters, s("Counter_No"), s("Desc"));

    TGroupOptions.beforePost = [this](Platform::Dataset &d) { TGroupOptionsBeforePost(d); };
    Tcounters.beforePost = [this](Platform::Dataset &d) { TcountersBeforePost(d); };
    Cars.onNewRecord = [this](Platform::Dataset &d) { CarsNewRecord(d); };

    // The names the company options window shows beside the numbers it edits.
    TGroupOptions.addLookupField(s("DefCurDesc"), s("DefCurrency"), &TCurType, s("Cur_Code"),
                                 s("Cur_Desc"));
    TGroupOptions.addLookupField(s("MainInventName"), s("MainInvNum"), &INVENTORY, s("INVN_NO"),
                                 s("INVN_DESC"));
    TGroups.afterPost = [this](Platform::Dataset &d) { TGroupsAfterPost(d); };
    // The folder a company's file is in: the data folder of its drive. Groups.GPaht keeps what
    // was stored when the company was made ("C:\DafatirDB" for a company of the companies
    // window), which users databases made elsewhere hold too.
    TGroups.addCalculatedField(s("GFolder"), Platform::FieldType::Text, 255);
    // Worked out from GDrive and not stored. TGroupsAfterPost derives its path through the same
    // dataRootOfDrive call, so the folder shown and the file it updates agree.
    TGroups.onCalcFields = [](Platform::Dataset &d) {
        d.field(s("GFolder"))
            .setValue(QDir::toNativeSeparators(
                Platform::Paths::dataRootOfDrive(d.field(s("GDrive")).asString())));
    };
    TUsers.beforePost = [this](Platform::Dataset &d) { TUsersBeforePost(d); };
    TUsers.beforeDelete = [this](Platform::Dataset &d) { TUsersBeforeDelete(d); };
}

void TDm1F::DataModuleCreate()
{
    // The users connection comes first because the vehicles table below is looked up and created
    // through it. Both opens stay outside the try block so that their errors reach the caller.
    ConnectUsersDb(ADOGroupsUsers, Platform::Paths::usersDatabase());
    // Being read-only, this connection makes ADOAccntAfterConnect skip the company preparation.
    ADOAccnt.openReadOnly(Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::EmptyCompanyFile));
    // The company datasets that load open.
    TCurType.open();
    ItemsSort.open();
    AcMSalePrice.open();
    INVENTORY.open();

    CurUserCode.clear();
    CurUserName.clear();
    CurGroupName.clear();
    CurGroupCode.clear();
    try {
        createCarsTableIfMissing();
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

void TDm1F::ConnectDb(Platform::Connection &connection, const QString &filePath)
{
    connection.open(filePath);
}

void TDm1F::ConnectUsersDb(Platform::Connection &connection, const QString &filePath)
{
    // A file that fails its check is refused before anything is written into it; the
    // connection is then left as it was.
    Core::DatabaseFiles::requireSoundUsersDatabase(filePath);
    connection.open(filePath);
}

QString TDm1F::notebookDatabase()
{
    // A folder of its own: a company file of the data root could otherwise take its name.
    return QDir(Platform::Paths::dataRoot()).filePath(s("Notebook/Db.mdb"));
}

void TDm1F::ConnectNotebookDb()
{
    if (DBConn.isOpen())
        return;
    loadNotebookSchema();
    const QString path = notebookDatabase();
    Platform::PrivateFiles::createEmptyFile(path);   // a new notebook is its owner's alone
    DBConn.open(path, true);
    try {
        // The scripts run each time the notebook is connected, not just for a new file, so they
        // have to succeed when the tables already exist.
        for (const char *table : {"cxSchedulerTable", "cxSchedulerResourcesTable"}) {
            QFile file(s(":/schema/notebook/") + s(table) + s(".sql"));
            if (!file.open(QIODevice::ReadOnly))
                throw Platform::DatabaseError(QString(), s("notebook table definition missing"));
            DBConn.executeScript(QString::fromUtf8(file.readAll()));
        }
    } catch (...) {
        // Without closing, the next call would see an open connection, return early and leave the
        // notebook with tables missing.
        DBConn.close();
        throw;
    }
}

void TDm1F::ADOAccntAfterConnect(Platform::Connection &connection)
{
    if (!connection.isReadOnly())
        Core::DatabaseFiles::prepareCompanyConnection(connection);
    // The counters' field handlers are bound once the table's fields are known.
    if (Platform::Field *lno = Tcounters.findField(s("LNo")))
        lno->onChange = [this](Platform::Field &f) { TcounterslnoChange(f); };
    if (Platform::Field *vat = Tcounters.findField(s("VatPc")))
        vat->onChange = [this](Platform::Field &f) { TcountersVatPcChange(f); };
}

void TDm1F::createCarsTableIfMissing()
{
    if (ADOGroupsUsers.tables().contains(s("Cars")))
        return;
    loadUsersSchema();
    QFile file(s(":/schema/users/Cars.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw Platform::DatabaseError(QString(), s("vehicles table definition missing"));
    ADOGroupsUsers.executeScript(QString::fromUtf8(file.readAll()));
}

void TDm1F::TGroupOptionsBeforePost(Platform::Dataset &dataset)
{
    // A value outside 2 to 5 becomes 2, not the nearest limit: 5 is kept, 7 is stored as 2.
    Platform::Field &fractions = dataset.field(s("Fractions"));
    if (fractions.asInt() < 2 || fractions.asInt() > 5)
        fractions.setValue(2);
    if (dataset.field(s("WorkType")).isNull())
        dataset.field(s("WorkType")).setValue(0);
    if (dataset.field(s("SmsCompany")).isNull())
        dataset.field(s("SmsCompany")).setValue(0);
}

void TDm1F::TcountersBeforePost(Platform::Dataset &dataset)
{
    // Rewrites the value as a plain date, so a time of day entered with it is not stored; null
    // stays null.
    Platform::Field &lastDate = dataset.field(s("LDate"));
    if (!lastDate.isNull())
        lastDate.setValue(lastDate.asDate());
}

void TDm1F::TcounterslnoChange(Platform::Field &field)
{
    // Counts characters, not magnitude: ten pass, eleven bring up the message, and leading zeros
    // count.
    if (field.asString().size() > 10)
        Platform::messages().showMessage(s("رقم المستند يجب أن لا يزيد عن 10 أرقام"));
}

void TDm1F::TcountersVatPcChange(Platform::Field &field)
{
    // 99 is accepted and 99.5 becomes 0. Should setting the value fire this handler again, 0 fails
    // the test and the recursion ends.
    if (field.asFloat() > 99) {
        field.dataset().edit();
        field.setValue(0);
    }
}

void TDm1F::CarsNewRecord(Platform::Dataset &dataset)
{
    // Max over an empty table is null, which gives the first vehicle number 1; with 12 as the
    // largest stored number the new row gets 13. Gaps are not filled, but deleting the highest row
    // frees its number.
    const QVariant largest = ADOGroupsUsers.scalar(s("Select Max(SerNo) as MSerNo From Cars"));
    dataset.field(s("SerNo")).setValue(largest.isNull() ? 1 : largest.toInt() + 1);
}

void TDm1F::TGroupsAfterPost(Platform::Dataset &dataset)
{
    const QString name = dataset.field(s("GDesc")).asString();
    const QString code = dataset.field(s("GCode")).asString();
    // The code becomes part of a file path, so an invalid one ends here before a path is built.
    if (name.trimmed().isEmpty() || !Core::CompanyOpening::isValidCompanyCode(code))
        return;
    const QString file = Core::CompanyOpening::companyFilePath(
        Platform::Paths::dataRootOfDrive(dataset.field(s("GDrive")).asString()), code);
    if (!QFileInfo::exists(file))
        return;
    // A connection of its own: the company connection may be on another company or read-only.
    Platform::Connection company(s("company name"));
    company.open(file);
    // There is no WHERE clause because GroupOptions holds the company's single options row. The
    // Groups row is already saved by now, so a failure here leaves the old name in the company
    // file until the next successful save.
    company.execute(s("UPDATE GroupOptions SET GroupName = :name"), {{s("name"), name}});
}

// Identifies the user by Code, so it can be asked without a dataset standing on that user; the two
// handlers below go by rowid.
bool TDm1F::hasOtherAdministrator(const QString &userCode)
{
    return ADOGroupsUsers
               .scalar(s("SELECT COUNT(*) FROM Users WHERE Admin <> 0 AND Code <> :code"),
                       {{s("code"), userCode}})
               .toInt()
        > 0;
}

void TDm1F::TUsersBeforePost(Platform::Dataset &dataset)
{
    // Only an edit that leaves Admin off can take away an administrator; a new row cannot, so it
    // skips the queries.
    if (dataset.state() != Platform::DatasetState::Edit || dataset.field(s("Admin")).asBool())
        return;
    // The row as stored: an administrator losing the flag must leave another one.
    const QVariant key = dataset.currentKey();
    // The field already holds the new value, so the old flag is read from the table. Going by
    // rowid still finds the row when the same edit changes the user's Code.
    const bool wasAdmin = ADOGroupsUsers
                              .scalar(s("SELECT Admin FROM Users WHERE rowid = :key"),
                                      {{s("key"), key}})
                              .toBool();
    const bool othersAdmin = ADOGroupsUsers
                                 .scalar(s("SELECT COUNT(*) FROM Users WHERE Admin <> 0 "
                                           "AND rowid <> :key"),
                                         {{s("key"), key}})
                                 .toInt()
        > 0;
    // With two administrators, clearing the first finds one other and passes; clearing the second
    // then finds none and throws. A user who was not an administrator is let through whatever the
    // count.
    if (wasAdmin && !othersAdmin)
        throw Platform::RuleError(s("خطأ ...") + QLatin1Char('\n')
                                  + s("لا يمكن إلغاء صلاحيات المدير لأنه لن يتبقى مدراء للنظام"));
}

void TDm1F::TUsersBeforeDelete(Platform::Dataset &dataset)
{
    if (!dataset.field(s("Admin")).asBool())
        return;
    // The row is still in the table at this point, so it is excluded by rowid; otherwise the last
    // administrator would be counted as its own replacement.
    const bool othersAdmin = ADOGroupsUsers
                                 .scalar(s("SELECT COUNT(*) FROM Users WHERE Admin <> 0 "
                                           "AND rowid <> :key"),
                                         {{s("key"), dataset.currentKey()}})
                                 .toInt()
        > 0;
    if (!othersAdmin)
        throw Platform::RuleError(s("خطأ ...") + QLatin1Char('\n')
                                  + s("لا يمكن الحذف لأنه لن يتبقى مدراء للنظام"));
}
