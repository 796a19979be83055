#pragma once

#include "testdatabase.h"

#include "core/companyopening.h"

#include <QString>

#include <memory>

class TDataModule1;
class TDm1F;

namespace TestSupport {

// A data root prepared as on a first run (administrator "1", company "1" made from the empty
// company database, or as the program makes it when a fixture sets `firstCompany` before
// SetUp), with the users-and-options module and the main data module loaded on it,
// installed as the program's instances (Dm1F, DataModule1) and the administrator as the logged-in
// user. open() opens a company of the data root as the company selection does.
class CompanyTest : public DatabaseTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens company `code`; false (with the selection's message) when its file is missing.
    bool open(const char *code = "1");

    Core::FirstCompany firstCompany = Core::FirstCompany::Empty;
    QString root;
    std::unique_ptr<TDm1F> dm1f;
    std::unique_ptr<TDataModule1> dm;
};

} // namespace TestSupport
