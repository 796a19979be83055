#pragma once

#include <QString>

class TDataModule1;

// The locked-period rules of the data-entry windows: whether the current document or journal
// entry may still be edited, cancelled, restored or erased. The form button engine disables
// those buttons when a rule says no; save handlers may ask the same question.
namespace Core {

// The current document (dataModule.fbills) may change when all of these hold: it is not printed
// or its type allows changes after printing (Bl_flag 0 or less, or NoUpdAftrPrint off); the day
// of Bl_date is on or after FiscalBegin and on or after NoUpdateBefore (a date that is not set
// limits nothing); it is not locked (Locked). False when there is no current document.
bool DocumentMayChange(TDataModule1 &dataModule);

// The current journal entry (dataModule.AcDaly) may change when the day of Dl_Date is on or
// after NoUpdateBefore and it is not locked (Dl_Locked). False when there is no current entry.
bool EntryMayChange(TDataModule1 &dataModule);

// The caption of a list's lock button over a row that is `locked`: it says what a press does,
// lock the row or open it again.
QString LockButtonCaption(bool locked);

} // namespace Core
