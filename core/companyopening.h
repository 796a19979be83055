#pragma once

#include <QString>

class TDataModule1;
class TDm1F;

namespace Core {

// Opening a company: points the company connection at the company's file and copies the
// company's options row and the logged-in user's rights into the program-wide state, so that
// every window reads them from there until the next opening.
namespace CompanyOpening {

// The file of a company in a data folder: <folder>/<code>.mdb.
QString companyFilePath(const QString &dataFolder, const QString &companyCode);

// Whether `companyCode` can name a company file: 1 to 20 letters, digits, "-", "_" or "."
// (not first), so that the file always lies in its data folder (no folder separators, no
// "..", no blanks or control characters).
bool isValidCompanyCode(const QString &companyCode);

// Opens company `companyCode` (named `companyName`, kept in folder `companyPath`) from
// `dataFolder`. A missing file shows "تأكد من وجود بيانات مسبقة عن هذه المجموعة" with the
// path looked at (companyFilePath) on a second line and returns false, opening nothing. The file
// is first made current in its tables (DatabaseFiles::addMissingTables). On success the logged-in
// user's last company (Users.lgroup) becomes this one. A company on a network share is told of
// once on each workstation: the message names it and says that the workstations take turns at
// saving. Throws DatabaseError when the file exists but cannot be opened.
bool openCompany(TDm1F &dm1f, TDataModule1 &dataModule, const QString &dataFolder,
                 const QString &companyCode, const QString &companyName,
                 const QString &companyPath);

// Copies the options and rights (steps of the opening after the connection): the
// GroupOptions row, the user's Users row, the retail-sales rule, the gold-and-jewellery rule
// and the decimals of the default currency and of the local one (LocalDecimals).
void loadCompanyOptions(TDm1F &dm1f, TDataModule1 &dataModule);

} // namespace CompanyOpening

// What the company of a first run starts with.
enum class FirstCompany {
    ReadyChart,   // the ready chart of accounts with its fixed accounts, as the program makes it
    Empty,        // the empty company database alone, as the tests build their companies
};

// The first run on an empty data root: the users database with its first administrator and
// one company (code "1", "الشركة الأولى") made as a new company is made, assigned to him, so that
// a newcomer can log in, open the company and save a first bill at once; with
// FirstCompany::ReadyChart it gets the ready chart of accounts and the fixed accounts its bills,
// vouchers and VAT post to (DatabaseFiles::fillReadyChart). The data root and its files are made
// open to their owner alone (Platform::PrivateFiles). Does nothing when the users database
// exists. Returns true when it prepared the data root. Throws DatabaseError, also when the users
// database is missing beside company files (DatabaseFiles::ensureUsersDatabase): nothing is made
// then.
bool prepareFirstRun(const QString &dataRoot, FirstCompany company);

} // namespace Core
