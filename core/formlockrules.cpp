/*
 * Answers whether the current document or journal entry may change by reading its date and lock
 * fields, with no write to the datasets.
 */
#include "formlockrules.h"

#include "tdatamodule1.h"

#include "platform/dataset.h"

#include <QDate>

namespace Core {

namespace {

bool hasCurrentRow(Platform::Dataset &dataset)
{
    // The order matters: emptiness is asked only of a dataset that is open.
    return dataset.isActive() && !dataset.isEmpty();
}

// True when `day` is not before `limit`; a limit that is not set limits nothing.
bool onOrAfter(const QDate &day, const QDate &limit)
{
    // Once a limit is set, a row without a valid date is refused.
    return !limit.isValid() || (day.isValid() && day >= limit);
}

} // namespace

bool DocumentMayChange(TDataModule1 &dataModule)
{
    Platform::Dataset &bills = dataModule.fbills;
    if (!hasCurrentRow(bills))
        return false;
    const bool printed = bills.field(QStringLiteral("Bl_flag")).asInt() > 0;
    const QDate day = bills.field(QStringLiteral("Bl_date")).asDate();
    // With NoUpdAftrPrint off, a Bl_flag of 1 does not block the change.
    return (!printed || !dataModule.NoUpdAftrPrint)
        && onOrAfter(day, dataModule.FiscalBegin)
        && onOrAfter(day, dataModule.NoUpdateBefore)
        && !bills.field(QStringLiteral("Locked")).asBool();
}

bool EntryMayChange(TDataModule1 &dataModule)
{
    Platform::Dataset &entries = dataModule.AcDaly;
    if (!hasCurrentRow(entries))
        return false;
    // Unlike documents, entries are not held against FiscalBegin.
    return onOrAfter(entries.field(QStringLiteral("Dl_Date")).asDate(), dataModule.NoUpdateBefore)
        && !entries.field(QStringLiteral("Dl_Locked")).asBool();
}

QString LockButtonCaption(bool locked)
{
    return locked ? QStringLiteral("فك الإقفال") : QStringLiteral("إقفال");
}

} // namespace Core
