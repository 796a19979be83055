#pragma once

#include "core/companyopening.h"
#include "core/passwordhash.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/usersession.h"
#include "platform/paths.h"
#include "tests/support/testdatabase.h"

#include <memory>

// A data root prepared as on a first run (administrator 1 with password 1234, company 1), the
// users and main data modules loaded on it and installed as the program's instances, and a
// user session whose end of the program is counted instead of carried out.
class StartUpFixture : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        root = pathOf(QStringLiteral("DafatirDB"));
        Platform::Paths::setDataRoot(root);
        ASSERT_TRUE(Core::prepareFirstRun(root, Core::FirstCompany::Empty));
        dm1f = std::make_unique<TDm1F>();
        Dm1F = dm1f.get();
        dm1f->DataModuleCreate();
        dm = std::make_unique<TDataModule1>(*dm1f);
        DataModule1 = dm.get();
        dm->DataModuleCreate();
        session.setDataModules(dm1f.get(), dm.get());
        session.quit = [this] { ++quits; };
    }

    void TearDown() override
    {
        dm.reset();
        dm1f.reset();
        Platform::Paths::configure({});
    }

    // A further user with his password and launcher flags.
    void addUser(const QString &code, const QString &name, const QString &password, bool admin,
                 bool accounting, bool payroll)
    {
        dm1f->ADOGroupsUsers.execute(
            QStringLiteral("INSERT INTO Users (Code, Name, PassW, Admin, Accnt, Payroll) "
                           "VALUES (:c, :n, :p, :a, :b, :y)"),
            {{QStringLiteral("c"), code}, {QStringLiteral("n"), name},
             {QStringLiteral("p"), Core::PasswordHash::make(password)},
             {QStringLiteral("a"), admin}, {QStringLiteral("b"), accounting},
             {QStringLiteral("y"), payroll}});
        dm1f->TUsers.close();
    }

    QString root;
    std::unique_ptr<TDm1F> dm1f;
    std::unique_ptr<TDataModule1> dm;
    Core::UserSession session;
    int quits = 0;
};
