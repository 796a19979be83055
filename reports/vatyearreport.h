#pragma once

#include "platform/dataset.h"

#include <optional>

class TDataModule1;

namespace Reports {

// The yearly VAT report ("تقرير ضريبة القيمة المضافة السنوي"): the monthly returns stored by
// Reports::VatReturn, one row per month with its output tax (Vat_KabdAm), input tax
// (Vat_PayedAm) and balance (Vat_BalAm, computed), the sums of the months listed, and the kinds
// of one month (Desc: the type's name, Vat_BasAm, Vat_VatAm, Vat_BasAm2 and Vat_Total = all
// three). It only reads.
//
//     Reports::VatYearReport report(*DataModule1);
//     report.open(2026);          // std::nullopt: every stored month of every year
//     report.openKinds(2026, 3);  // kinds(), usually on the current row of months()
class VatYearReport
{
public:
    struct Sums
    {
        bool any = false;     // a month was listed (else the sums show empty)
        double output = 0;
        double input = 0;
        double balance = 0;
    };

    explicit VatYearReport(TDataModule1 &dataModule);
    ~VatYearReport();
    VatYearReport(const VatYearReport &) = delete;
    VatYearReport &operator=(const VatYearReport &) = delete;

    // Opens months() on the stored months of `year` (all years without one), in year and month
    // order, and returns their sums.
    Sums open(std::optional<int> year);
    // Opens kinds() on the stored kinds of one month; closes it for year 0.
    void openKinds(int year, int month);

    Platform::Dataset &months() { return m_months; }
    Platform::Dataset &kinds() { return m_kinds; }
    const Sums &sums() const { return m_sums; }

private:
    TDataModule1 &m_dataModule;
    Platform::Dataset m_months;
    Platform::Dataset m_kinds;
    Sums m_sums;
};

} // namespace Reports
