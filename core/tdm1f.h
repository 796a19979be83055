#pragma once

#include "platform/connection.h"
#include "platform/datamodule.h"
#include "platform/dataset.h"

#include <QString>

// The users-and-options data module: owns every database connection of the program and the
// datasets of the users database, the company's options row and the document-type table.
// Every other dataset is bound to one of its connections, so reconnecting a connection here
// moves the whole program to another file.
//
//   ADOGroupsUsers  the users database "GroupsUsers.mdb" of the data root
//   ADOAccnt        the company database (at start the empty company database of the share
//                   folder, opened read-only)
//   ADOPAYROLL      follows ADOAccnt: personnel and payroll data live in the company file
//   DBConn          the task-notebook database "Db.mdb", opened when first used
class TDm1F : public Platform::DataModule
{
    Q_OBJECT

public:
    explicit TDm1F(QObject *parent = nullptr);
    ~TDm1F() override;

    // What the module does as it loads: connects the users database of the data root and the
    // empty company database, clears the user and company values and creates the vehicles table
    // when the users database lacks it. Throws DatabaseError when a connection cannot be opened
    // (start-up then ends the program); an error while creating the vehicles table is shown
    // through the message service and loading goes on.
    void DataModuleCreate();

    // Points the company connection at a company file (no password).
    void ConnectDb(Platform::Connection &connection, const QString &filePath);
    // Points the users connection at a users database. SQLite files carry no password; the
    // users database is protected by the file system.
    void ConnectUsersDb(Platform::Connection &connection, const QString &filePath);
    // Connects DBConn, when it is not connected, to the task notebook's database "Db.mdb" in
    // the folder "Notebook" of the data root (notebookDatabase), making the folder, the file
    // and its tables the first time.
    // Throws DatabaseError.
    void ConnectNotebookDb();
    static QString notebookDatabase();

    Platform::Connection ADOGroupsUsers{QStringLiteral("ADOGroupsUsers")};
    Platform::Connection ADOAccnt{QStringLiteral("ADOAccnt")};
    Platform::Connection ADOPAYROLL{QStringLiteral("ADOPAYROLL")};
    Platform::Connection DBConn{QStringLiteral("DBConn")};

    // The logged-in user and the opened company.
    QString CurUserCode;
    QString CurUserName;
    QString CurGroupName;
    QString CurGroupCode;
    QString CurGroupPath;

    // Users database.
    Platform::Dataset TGroups{&ADOGroupsUsers};
    Platform::Dataset TUsers{&ADOGroupsUsers};
    Platform::Dataset TGroupsUsers{&ADOGroupsUsers};
    Platform::Dataset TUserFinance{&ADOGroupsUsers};
    Platform::Dataset TUserFinDetail{&ADOGroupsUsers};
    Platform::Dataset TEmployees{&ADOGroupsUsers};
    Platform::Dataset qgroups_users{&ADOGroupsUsers};
    Platform::Dataset QReports{&ADOGroupsUsers};
    Platform::Dataset QBillsOper{&ADOGroupsUsers};
    Platform::Dataset c{&ADOGroupsUsers};
    Platform::Dataset QCars{&ADOGroupsUsers};
    Platform::Dataset Cars{&ADOGroupsUsers};
    Platform::Dataset Query1{&ADOGroupsUsers};
    Platform::Dataset ADOQuery2{&ADOGroupsUsers};

    // Company database.
    Platform::Dataset TGroupOptions{&ADOAccnt};
    Platform::Dataset Tcounters{&ADOAccnt};
    Platform::Dataset Taccnts{&ADOAccnt};
    Platform::Dataset TTabtAccnts{&ADOAccnt};
    Platform::Dataset Taccntoption{&ADOAccnt};
    Platform::Dataset TCurType{&ADOAccnt};
    Platform::Dataset ItemsSort{&ADOAccnt};
    Platform::Dataset AcMSalePrice{&ADOAccnt};
    Platform::Dataset INVENTORY{&ADOAccnt};
    Platform::Dataset ADOQuery1{&ADOAccnt};

    // Dataset events.
    void TGroupOptionsBeforePost(Platform::Dataset &dataset);
    void TcountersBeforePost(Platform::Dataset &dataset);
    void TcounterslnoChange(Platform::Field &field);
    void TcountersVatPcChange(Platform::Field &field);
    void CarsNewRecord(Platform::Dataset &dataset);
    // A company row was saved: its name goes into the company file's options row
    // (GroupOptions.GroupName) when the row has a name and its file exists in the data folder of
    // its drive. Throws DatabaseError when the file cannot be written.
    void TGroupsAfterPost(Platform::Dataset &dataset);
    // The users database keeps at least one administrator at every moment: an administrator
    // cannot lose the flag (RuleError) nor be deleted (RuleError with "خطأ ..." and
    // "لا يمكن الحذف لأنه لن يتبقى مدراء للنظام") while no other administrator exists.
    void TUsersBeforePost(Platform::Dataset &dataset);
    void TUsersBeforeDelete(Platform::Dataset &dataset);
    // Whether a user other than `userCode` has the administrator flag.
    bool hasOtherAdministrator(const QString &userCode);

private:
    void defineDatasets();
    void ADOAccntAfterConnect(Platform::Connection &connection);
    void createCarsTableIfMissing();
};

// The single instance, created at start.
extern TDm1F *Dm1F;
