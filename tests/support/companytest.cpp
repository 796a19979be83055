/*
 * Builds the company environment that tests run in and takes it down again. SetUp points the
 * program at a fresh data root, then creates the two data modules in order, since the second is
 * constructed on the first.
 */
#include "companytest.h"

#include "core/companyopening.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/paths.h"

namespace TestSupport {

void CompanyTest::SetUp()
{
    root = pathOf(QStringLiteral("DafatirDB"));
    Platform::Paths::setDataRoot(root);
    ASSERT_TRUE(Core::prepareFirstRun(root, firstCompany));
    dm1f = std::make_unique<TDm1F>();
    Dm1F = dm1f.get();
    dm1f->DataModuleCreate();
    dm1f->CurUserCode = QStringLiteral("1");
    dm = std::make_unique<TDataModule1>(*dm1f);
    DataModule1 = dm.get();
    dm->DataModuleCreate();
    dm->CurUserCode = QStringLiteral("1");
}

void CompanyTest::TearDown()
{
    // The main module goes first because it was built with a reference to dm1f.
    dm.reset();
    dm1f.reset();
    Platform::Paths::configure({});
}

bool CompanyTest::open(const char *code)
{
    return Core::CompanyOpening::openCompany(*dm1f, *dm, root, QString::fromUtf8(code),
                                             QStringLiteral("الشركة الأولى"), root);
}

} // namespace TestSupport
