#pragma once

#include <QDate>
#include <QStringList>
#include <Qt>

#include <functional>
#include <optional>

class TDataModule1;

namespace Platform {
class DataModule;
class Dataset;
} // namespace Platform

// Opening, closing and reopening the data-module tables windows use, and the default period of
// the document lists.
namespace Core {

// Opens, in list order, each dataset of `owner` named in `names` (component names, any letter
// case) that is not open yet. A name the owner does not have is a programming error
// (DatabaseError); errors of opening reach the caller.
void OpenTablesByName(Platform::DataModule &owner, const QStringList &names);

// What a window does with its tables as it closes. The named tables are looked at in list
// order for a row with unsaved changes (a row in edit or insert state).
// - With `ask` set and such a row found: asks "هل تريد حفظ التغيرات ؟" (title "حفظ", Yes/No);
//   Yes posts every named table that holds changes, No cancels them; then every named table is
//   closed.
// - Otherwise the tables stay open, positioned and filtered as they are, but a row left half
//   edited is cancelled: no other window will ever commit it by posting the shared table.
// A post refused by a table's rules stops at that table and reaches the caller, the row still
// pending, the later tables untouched and every named table still open, so that the window can
// stay open and be closed again.
void CloseTablesByName(Platform::DataModule &owner, const QStringList &names, bool ask);

// The question a window asks before it drops changes typed and not saved: "هل تريد حفظ
// التغيرات ؟" (title "حفظ", Yes/No, Yes by default). True for Yes (save them).
bool AskSaveChanges();

// Reads `dataset` again: closes and opens it, first filtered on "bl_type=" and
// DataModule1->DocType when `filterByType` is set (otherwise its filter stays), and back on the
// row it was on when `keepPosition` is set and the row is still there.
void ReopenDataSet(Platform::Dataset &dataset, bool keepPosition, bool filterByType);

// The program's one sort state of grid titles belongs to the accounting data module (TDmAc:
// WwDbgridSort, WwDbgridTitImg, through the module of the moment, DmAc), which installs it here
// when it is made; windows of the folders below accounting reach it through SortByTitle.
using TitleSorter =
    std::function<std::optional<Qt::SortOrder>(Platform::Dataset &, const QString &)>;
void SetTitleSorter(TitleSorter sorter);
// A click on the title of `fieldName` of a grid over `dataset`: sorted by the installed sorter,
// which gives the arrow the title shows; nothing, and no sort, while none is installed.
std::optional<Qt::SortOrder> SortByTitle(Platform::Dataset &dataset, const QString &fieldName);

// The default period of a documents list of dataModule.DocType, from the date of the type's
// last document and ListPeriodMode: 1 that date's month (first to last day), 2 that day, any
// other mode the fiscal year (FiscalBegin to FiscalEnd). A type without documents gets the
// fiscal year in every mode.
struct Period
{
    QDate start;
    QDate end;
};
Period DocumentListPeriod(TDataModule1 &dataModule);

} // namespace Core
