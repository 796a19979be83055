#pragma once

#include "platform/dataset.h"
#include "platform/report/report.h"

#include <QString>

#include <optional>

class TDM_WORKERS;

namespace Payroll {

// The employees' work identity cards (frWKarneeh): number, name, job, address, identity number
// and photograph, read by their own query so that browsing and printing cards never filter,
// move or close the shared employee table. A card's photograph is the file named in
// WORKER.w_pic in the company's folder "AccImages" under the data root; its path is the field
// PhotoFile of the row (empty when the name is empty or the file is missing).
//
//     Payroll::IdentityCards cards(*DM_WORKERS, companyCode);
//     cards.open();                         // every employee, by number
//     Platform::Report one = cards.report(cards.frworker.field("W_NUM").asLongLong());
class IdentityCards
{
public:
    IdentityCards(TDM_WORKERS &workers, const QString &companyCode);

    // Opens the list of every employee ordered by number.
    void open();
    // The cards of employee `employee`, or of every employee when none: the template frWKarneeh
    // over its own copy of the rows (cardRows), so the list keeps its place.
    Platform::Report report(std::optional<qint64> employee);

    // The folder of the photographs and the photograph of a stored name (empty when none).
    QString photoFolder() const;
    QString photoFile(const QString &storedName) const;

    Platform::Dataset frworker;   // the browsed list
    Platform::Dataset cardRows;   // the rows being printed

private:
    void prepare(Platform::Dataset &rows);

    TDM_WORKERS &m_workers;
    QString m_companyCode;
};

} // namespace Payroll
