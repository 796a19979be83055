/*
 * Builds the payslip report of one stored salary row and sets how salary amounts are displayed.
 * The row is loaded into the slip's own dataset, its currency picks the template, and its class
 * decides the wording and the period text. The report goes on reading that dataset, so the slip
 * must outlive it, and a second call to report() replaces the row under the first report.
 */
#include "salaryslip.h"

#include "core/tdatamodule1.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/errors.h"

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

void showSalaryAmounts(Platform::Dataset &salaryRows)
{
    const QString format =
        DataModule1 ? DataModule1->localAmountFormat() : TDataModule1::amountFormat(2);
    // Each name stands for two fields, the amount and its twin with 2 appended, such as WR_BASAM
    // and WR_BASAM2. Both get the same format.
    for (const char *amount :
         {"WR_RATBDAY", "WR_BASAM", "WR_OVTAM", "WR_BADAM", "WR_MAKAM", "wr_others", "WR_LATAM",
          "WR_ABSAM", "WR_UnPHolAm", "WR_JAZAM", "WR_GARAM", "WR_SALAM", "wr_healthpay",
          "WR_TAXAM", "WR_ADDTOT", "WR_MINTOT", "WR_PAYAM", "WR_TASAM"})
        for (const QString &field : {s(amount), QString(s(amount) + QLatin1Char('2'))})
            if (Platform::Field *shown = salaryRows.findField(field))
                shown->setDisplayFormat(format);
    // The hours of the period are hours and their fractions (10 h 25 min is 10.4166...): shown
    // to the hundredth, as the payslip prints them.
    for (const char *hours : {"WR_OVTHR", "WR_ABSHR"})
        if (Platform::Field *shown = salaryRows.findField(s(hours)))
            shown->setDisplayFormat(s("##0.00"));
}

SalarySlip::SalarySlip(TDM_WORKERS &workers)
    : frratb(&workers.connection())
    , m_workers(workers)
{
    frratb.setObjectName(s("frratb"));
    // The type's text is worked out in the SQL because this query does not have the calculated
    // field that the shared salary dataset gets. The three texts are bound once here; report()
    // changes just the key.
    frratb.setSql(s("SELECT WRATB.*, CASE WRATB.WR_RATBTYP WHEN 1 THEN :t1 WHEN 2 THEN :t2 "
                    "WHEN 3 THEN :t3 ELSE '' END AS ratb_type FROM WRATB WHERE WR_SERNO = :k"));
    frratb.setParam(s("t1"), s("شهري"));
    frratb.setParam(s("t2"), s("يومي"));
    frratb.setParam(s("t3"), s("ساعة/قطعة"));
}

Platform::Report SalarySlip::report(qint64 key)
{
    frratb.close();
    frratb.setParam(s("k"), key);
    frratb.open();
    if (frratb.isEmpty())
        throw Platform::RuleError(s("لا توجد بيانات للطباعة"));
    // A row without a currency is printed as a local one.
    const bool second = !frratb.field(s("wr_curcode")).isNull()
        && frratb.field(s("wr_curcode")).asInt() >= 2;
    Platform::Report report = Platform::Report::fromTemplate(second ? s("frWratb2")
                                                                    : s("frWratb"));
    report.setDataset(s("frratb"), &frratb);
    // The formats go on after the dataset is open and before the report is told to print its
    // fields as shown.
    showSalaryAmounts(frratb);
    report.printAsShown(s("frratb"));
    const bool weekly = frratb.field(s("WR_Class")).asInt() == 1;
    report.setVariable(s("MonWeek"), weekly ? s("اسبوع") : s("شهر"));
    report.setVariable(s("Badalat"),
                       DataModule1 && DataModule1->WorkType == 3 ? s("الخدمة") : s("بدلات"));
    Platform::Connection &db = m_workers.connection();
    // An employee without a matching project yields no row, and the name stays blank.
    report.setVariable(s("ProjName"),
                       db.scalar(s("SELECT P.desc11 FROM WORKER W JOIN WPROJ P "
                                   "ON P.code = W.W_WRKPL WHERE W.W_NUM = :n"),
                                 {{s("n"), frratb.field(s("WR_NUM")).asLongLong()}})
                           .toString());
    // A weekly row carries a week number in WR_MON, so its period is printed as dates, such as
    // 03/02/2024 - 09/02/2024; a monthly row prints month and year, such as 2/2024.
    const QString period = weekly
        ? QString(frratb.field(s("WR_BgDate")).asDate().toString(s("dd/MM/yyyy")) + s(" - ")
                  + frratb.field(s("WR_UpDate")).asDate().toString(s("dd/MM/yyyy")))
        : QString(frratb.field(s("WR_MON")).asString() + QLatin1Char('/')
                  + frratb.field(s("WR_YEAR")).asString());
    report.setVariable(s("Period"), period);
    report.setVariable(s("CurName"),
                       db.scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"),
                                 {{s("c"), frratb.field(s("wr_curcode")).asInt()}})
                           .toString());
    return report;
}

} // namespace Payroll
