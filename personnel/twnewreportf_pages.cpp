// The report window's pages other than attendance and leave (personnel data, records, review,
// advances, absence recording, loans, late and monthly reports), opening rows, printing and
// export.

#include "twnewreportf.h"

#include "personnel/reportactions.h"
#include "personnel/tdm_workers.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/texportf.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridwindowkeys.h"

#include <algorithm>

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

using Personnel::PersonnelReports;
using Personnel::ReportFilter;
using Columns = QList<std::pair<const char *, const char *>>;

// Decodes the literals as UTF-8, which the Arabic captions need. Put through name() instead, each
// byte of an Arabic letter would become a separate Latin-1 character.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// For identifiers such as dataset, field, button and report names, which are plain ASCII here.
// Captions shown to the user go through text().
QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// Tag 11: the columns of each variant.
Columns employeeColumns(int variant)
{
    // head opens each variant's list and tail, the qualification pair, is put in at a different
    // place by each branch, so the order of the append calls is the order of the columns on
    // screen. A variant outside 1, 3 and 4 falls to the default list rather than to an empty grid.
    const Columns head{{"W_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"W_IDNO", "رقم الهوية"}};
    const Columns tail{{"CertifName", "المؤهل"}, {"SpecialName", "التخصص"}};
    Columns columns = head;
    switch (variant) {
    case 1:
        columns.append({{"W_SEX", "الجنس"}, {"W_TEL", "الهاتف"}, {"w_jawal", "الجوال"},
                        {"W_SOC", "الحالة الزواجية"}, {"W_CHLD", "الأولاد"}});
        columns.append(tail);
        columns.append({{"w_scdgree", "ملاحظات المؤهل"}, {"DegreeName", "الدرجة"},
                        {"W_BRDT", "تاريخ الميلاد"}, {"W_ADDRS", "العنوان"}, {"W_age", "العمر"}});
        break;
    // Variants 3 and 4 share the pay columns at the front and the degree and age columns at the
    // end, and differ between them: 3 adds the tax, qualification and bank columns, 4 the
    // allowances, the salary including them and the workplace.
    case 3:
    case 4:
        columns.append({{"RatbName", "نوع الراتب"}, {"Cur_Short", "العملة"},
                        {"W_Salary", "الراتب الشهري"}, {"W_RATBDY", "اليومي"},
                        {"W_HRDAY", "ساعة/قطعة"}});
        if (variant == 3) {
            columns.append({{"W_INTAX", "ض.د"}});
            columns.append(tail);
            columns.append({{"BankName", "البنك"}, {"W_BANKACCNT", "رقم الحساب"}});
        } else {
            columns.append({{"w_bad_house", "بدل السكن"}, {"w_bad_food", "بدل الطعام"},
                            {"w_bad_trans", "بدل المواصلات"}, {"w_bad_others", "بدلات أخرى"},
                            {"RatbBadalat", "الراتب مع البدلات"}, {"ProjName", "مكان العمل"}});
            columns.append(tail);
        }
        columns.append({{"DegreeName", "الدرجة"}, {"W_BRDT", "تاريخ الميلاد"}, {"W_age", "العمر"}});
        break;
    default:   // 2 job data, 5 leave balances
        columns.append({{"W_TEL", "الهاتف"}, {"w_jawal", "الجوال"}, {"JobName", "الوظيفة"},
                        {"ProjName", "مكان العمل"}});
        columns.append(tail);
        columns.append({{"W_BGWRK", "تاريخ التعيين"}, {"w_scdgree", "ملاحظات المؤهل"},
                        {"DegreeName", "الدرجة"}, {"W_age", "العمر"}});
        break;
    }
    return columns;
}

// One row links a print button on one page to its report template and to the datasets that
// template reads. The dataset names must be the ones the page fills, since pageReport looks them
// up by these strings.
struct Print
{
    int tag;
    const char *button;
    const char *report;
    QList<const char *> datasets;   // the first walks every row; the others as their bands say
};

// The order of rows with the same tag matters: pageReport takes the first match, so a call without
// a button name gets the page's first row. For tag 5 that is WHolTotPrint, and WHolKindTotPrint is
// reached by naming BitBtn13. Tags 1, 11 and 25 have no row because pageReport picks their report
// from the state of the page.
const Print prints[] = {
    {2, "BitBtn1", "WdwamTotal", {"QDwmSum", "QSumDawam", "QSumDawamCur"}},
    {3, "BitBtn3", "WPrjDwmSum", {"QPrjDwmSum", "QSumDawam", "QSumDawamCur"}},
    {8, "BitBtn16", "FtDawam", {"QFtDawam", "QSumDawam"}},
    {4, "BitBtn5", "frRQHolDetail", {"QHolDetail", "QSHolDetail"}},
    {5, "BitBtn8", "WHolTotPrint", {"QWHolTot", "QSHolDetail"}},
    {5, "BitBtn13", "WHolKindTotPrint", {"QWHolTot", "QProjTot"}},
    {6, "BitBtn9", "WHolKindTotPrint2", {"QProjTot", "QGhasib"}},
    {6, "BitBtn14", "WProjTot", {"QProjTot"}},
    {7, "BitBtn11", "WProjStatic", {"QHProjStatic", "QWHolTot"}},
    {7, "BitBtn15", "WProjStaticToT", {"QHProjStatic"}},
    {12, "BitBtn26", "frQScience", {"QScience"}},
    {13, "BitBtn28", "frQWExperince", {"QWExperince"}},
    {14, "BitBtn30", "frQWTrain", {"QWTrain"}},
    {15, "BitBtn32", "frQWAssignment", {"QWAssignment"}},
    {16, "BitBtn34", "frQWPunchment", {"QWPunchment"}},
    {17, "BitBtn36", "frQWMakafat", {"QWMakafat"}},
    {18, "BitBtn38", "frQWPermission", {"QWPermission"}},
    {19, "BitBtn40", "frQWAward", {"QWAward"}},
    {26, "BitBtn50", "OneMonthRepPrint", {"TOneMonthRep"}},
};

} // namespace

// Builds the grids, buttons and totals of page t inside results, without running the page's query.
// The dataset names given to addGrid and addTotal have to match those runOther fills for the same
// tag, as that string is the link between a query and what shows it.
void TWNewReportF::buildOtherPage(int t, QWidget *results)
{
    // The lambda keeps the bare pointer to the button name and reads it at each click, long after
    // this method has returned. That works because the callers pass string literals, which live as
    // long as the program; a pointer into a temporary string would dangle.
    const auto printButton = [this](const char *buttonName) {
        addPageButton(buttonName, "طباعة ", [this, buttonName] { print(name(buttonName)); });
    };
    // The button name serves only to identify the button: whichever page it stands on, the click
    // goes to DoSql, and runOther picks the query from the tag.
    const auto run = [this](const char *buttonName) {
        addPageButton(buttonName, "موافق", [this] { DoSql(); });
    };
    switch (t) {
    case 11: {
        // The same variant decides the columns here, the second grid below and, in pageReport, the
        // printed report, so a new variant needs a change in all three places.
        const int v = variant("BitBtn24");
        Platform::DataGrid *employees =
            addGrid(results, "wwDBGrid19", "QWorkers", employeeColumns(v));
        if (v == 5) {
            Platform::DataGrid *balances =
                addGrid(results, "wwDBGrid20", "QWrkHoldays",
                        {{"wht_desc", "الإجازة"}, {"whtName", "النوع"}, {"wt_count", "مسموح"},
                         {"DoneDays", "مستنفذ"}, {"BalDays2", "المتبقي"}});
            // The balances are what this variant is read for: half the width, so that the
            // allowed, used and remaining days are in sight without scrolling (its leave
            // name keeps to a few words).
            placeBeside(employees, balances, 1, 1);
            wwDBGrid20->show();
            // Moving to another employee calls refill for QWorkers, which keeps the balances grid
            // in step with the selected row. runOther also calls refill directly once the
            // employees query has run.
            connect(&dataset(name("QWorkers")), &Platform::Dataset::currentRowChanged, this,
                    [this] { refill(name("QWorkers")); });
        }
        RadioButton7->hide();
        dateBox->setTitle(text("تاريخ التعيين"));
        run("Button13");
        printButton("BitBtn24");
        addTotal("العدد", "QWorkers", "#count");
        break;
    }
    case 12:
        addGrid(results, "wwDBGrid21", "QScience",
                {{"num", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"sdate", "التاريخ"},
                 {"degree", "المؤهل"}, {"date_gra", "تاريخ التخرج"}, {"special", "التخصص"},
                 {"university", "الجامعة/المعهد"}, {"country", "البلد"}, {"note", "ملاحظات"}});
        run("Button14");
        printButton("BitBtn26");
        break;
    case 13:
        addGrid(results, "wwDBGrid22", "QWExperince",
                {{"num", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"experience", "سنوات الخبرة"},
                 {"edate", "التاريخ"}, {"desc11", "مجال الخبرة"}, {"note", "ملاحظات"}});
        run("Button15");
        printButton("BitBtn28");
        break;
    case 14:
        addGrid(results, "wwDBGrid23", "QWTrain",
                {{"num", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"subject", "الموضوع"},
                 {"tdate", "التاريخ"}, {"bgndate", "من"}, {"enddate", "إلى"},
                 {"place", "المكان"}, {"note", "ملاحظات"}});
        run("Button16");
        printButton("BitBtn30");
        break;
    case 15:
        addGrid(results, "wwDBGrid24", "QWAssignment",
                {{"num", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"adate", "التاريخ"},
                 {"bgntime", "من"}, {"endtime", "إلى"}, {"total_time", "الوقت"},
                 {"job", "نوع المهمة"}, {"type", "الوصف"}, {"note", "ملاحظات"}});
        run("Button17");
        printButton("BitBtn32");
        // The time total comes from a second dataset, QWAssignSum, and is not added up from the
        // rows of the grid. runOther must therefore run both queries, or the box and the list
        // would tell of different filters.
        addTotal("مجموع الوقت الكلي  ث:د:س ", "QWAssignSum", "TotalTime");
        break;
    case 16:
        addGrid(results, "wwDBGrid25", "QWPunchment",
                {{"num", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"pyear", "السنة"},
                 {"pmonth", "الشهر"}, {"type", "النوع"}, {"detail", "المبلغ"},
                 {"detail2", "المبلغ بالعملة"}, {"cur_char", "العملة"}, {"note", "ملاحظات"}});
        run("Button18");
        printButton("BitBtn34");
        break;
    case 17:
        addGrid(results, "wwDBGrid26", "QWMakafat",
                {{"num", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"pyear", "السنة"},
                 {"pmonth", "الشهر"}, {"aMNT", "المبلغ"}, {"AMNT2", "المبلغ بالعملة"},
                 {"cur_char", "العملة"}, {"note", "ملاحظات"}});
        run("Button19");
        printButton("BitBtn36");
        break;
    case 18:
        addGrid(results, "wwDBGrid27", "QWPermission",
                {{"num", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"pdate", "التاريخ"},
                 {"bgntime", "من"}, {"endtime", "إلى"}, {"total_time", "الوقت"},
                 {"detail", "التفاصيل"}, {"note", "ملاحظات"}});
        run("Button20");
        printButton("BitBtn38");
        addTotal("مجموع الوقت الكلي  ث:د:س ", "QWPermSum", "TotalTime");
        break;
    case 19:
        addGrid(results, "wwDBGrid28", "QWAward",
                {{"WA_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"WA_DATE", "التاريخ"},
                 {"WA_HOL", "أيام الإجازة"}, {"WA_HOLAMNT", "مبلغ الإجازة"},
                 {"WA_MKA", "أيام المكافأة"}, {"WA_MKAAMNT", "مبلغ المكافأة"},
                 {"WA_OTHER", "مبالغ أخرى"}, {"dis_total", "مجموع الخصم"},
                 {"WA_Discnt", "خصومات"}, {"WA_Solf", "سلف"}, {"WA_Qard", "قروض"},
                 {"WA_Other1", "خصم آخر"}, {"total", "الصافي"}, {"total2", "الصافي بالعملة"}});
        run("Button21");
        printButton("BitBtn40");
        break;
    case 20: {
        // Unlike the query pages, this one works on a dataset that bindReview sets up for editing
        // and that runOther only filters. The binding comes first, then the lookup and calculated
        // fields the grid shows are added to it.
        Platform::Dataset &days = dataset(name("WDawamView"));
        Personnel::ReportActions(*DM_WORKERS).bindReview(days);
        // The lookup reads employee names from TWORKER by matching WD_NUM to W_NUM, so the table
        // is opened here if nothing has opened it yet.
        if (!DM_WORKERS->TWORKER.isActive())
            DM_WORKERS->TWORKER.open();
        days.addLookupField(name("worker_name"), name("WD_NUM"), &DM_WORKERS->TWORKER,
                            name("W_NUM"), name("W_NAME"));
        days.addCalculatedField(name("DayName"), Platform::FieldType::Text, 10);
        // Works out the weekday for each row from WD_DATE. The weekday number serves directly as
        // the index into WeekDayNames, so the two must keep the same numbering; a row without a
        // valid date, or a missing DataModule1, shows asterisks instead.
        days.onCalcFields = [](Platform::Dataset &d) {
            const QDate date = d.field(name("WD_DATE")).asDate();
            d.field(name("DayName")).setValue(date.isValid() && DataModule1
                                                  ? DataModule1->WeekDayNames[PersonnelReports::weekdayNumber(date)]
                                                  : text("*****"));
        };
        Platform::DataGrid *g = addGrid(
            results, "wwDBGrid30", "WDawamView",
            {{"WD_NUM", "الرقم"}, {"worker_name", "اسم الموظف"}, {"WD_DATE", "التاريخ"},
             {"DayName", "اليوم"}, {"WD_AllDayOvTm", "يوم\nإجازة"}, {"WD_BGTMH", "البداية"},
             {"WD_UPTMH", "النهاية"}, {"WD_Badlat", "البدلات"}, {"WD_DWMHR", "الدوام"},
             {"WD_OVTMHR", "الإضافي"}, {"WD_OTCAL", "معامل الإضافي"}, {"WD_ABSHR", "الغياب"},
             {"WD_ABSCAL", "معامل الغياب"}, {"WD_RATBDY", "الأجر اليومي"},
             {"WD_OTAM", "مبلغ الإضافي"}, {"WD_ABSAM", "مبلغ الغياب"}, {"WD_TOTAM", "الإجمالي"}});
        g->setReadOnly(false);
        // Editing is opened column by column. The employee number, name, date and weekday are left
        // off the list: the first and third say whose day it is and which one, and the other two
        // are derived from them.
        for (const char *editable : {"WD_AllDayOvTm", "WD_BGTMH", "WD_UPTMH", "WD_Badlat",
                                     "WD_DWMHR", "WD_OVTMHR", "WD_OTCAL", "WD_ABSHR",
                                     "WD_ABSCAL", "WD_RATBDY", "WD_OTAM", "WD_ABSAM",
                                     "WD_TOTAM"})
            g->setColumnReadOnly(name(editable), false);
        // The window's Esc closes it from the days too, and Tab leaves them.
        Platform::giveWindowKeys(*g);
        // A long name shows whole: its column widens to the longest name the days show.
        connect(g->model(), &QAbstractItemModel::modelReset, g, [g] {
            const int column = g->columnOfField(name("worker_name"));
            if (column < 0)
                return;
            const QAbstractItemModel &rows = *g->model();
            // Starts from the present width, so the column can grow but does not shrink when a
            // later filter brings shorter names. With a column of 120 pixels and a longest name of
            // 150, the result is 150 + 16 = 166; with a longest name of 90 it stays at 120.
            int widest = g->columnWidth(column);
            for (int row = 0; row < rows.rowCount(); ++row)
                widest = std::max(widest, g->fontMetrics().horizontalAdvance(
                                              rows.index(row, column).data().toString())
                                              + 16);
            // The qualified call goes straight to Qt's own setColumnWidth, whatever DataGrid may
            // declare under the same name.
            g->QTableView::setColumnWidth(column, widest);
        });
        addLegend();
        break;
    }
    case 21:
        addGrid(results, "wwDBGrid31", "QSolfahDet",
                {{"Ws_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"Ws_Date", "التاريخ"},
                 {"Ws_Amnt", "المبلغ"}, {"Ws_NOTE", "البيان"}, {"ProjName", "مكان العمل"},
                 {"JobName", "الوظيفة"}});
        addTotal("مجموع السلف", "QSumSolfahDet", "SolTot", "###,###,##0.00");
        break;
    case 22:
        addGrid(results, "wwDBGrid32", "QSolfahTot",
                {{"Ws_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"SolTot", "مجموع السلف"},
                 {"ProjName", "مكان العمل"}, {"JobName", "الوظيفة"}});
        // The total is the same dataset and field as on the detailed advances page, because
        // grouping the advances by employee does not change their sum.
        addTotal("مجموع السلف", "QSumSolfahDet", "SolTot", "###,###,##0.00");
        break;
    case 23:
        addGrid(results, "wwDBGrid33", "QAbsents",
                {{"W_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"W_IDNO", "رقم الهوية"},
                 {"W_SEX", "الجنس"}, {"Cur_Short", "العملة"}, {"W_Salary", "الشهري"},
                 {"W_RATBDY", "اليومي"}, {"W_HRDAY", "ساعة/قطعة"}, {"W_INTAX", "ض.د"},
                 {"W_TEL", "الهاتف"}, {"w_jawal", "الجوال"}, {"W_SOC", "الحالة الزواجية"},
                 {"W_CHLD", "الأولاد"}, {"JobName", "الوظيفة"}, {"ProjName", "مكان العمل"},
                 {"BankName", "البنك"}, {"W_BANKACCNT", "رقم الحساب"},
                 {"W_BGWRK", "تاريخ التعيين"}, {"w_scdgree", "المؤهل"}});
        // This page lists candidates, and its button acts on them through recordAbsences instead
        // of running the query again.
        addPageButton("Button26", "إبدأ تسجيل الغياب", [this] { recordAbsences(); });
        addTotal("عدد الموظفين", "QAbsents", "#count");
        break;
    case 24:
        addGrid(results, "wwDBGrid34", "QWQardDet",
                {{"W_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"W_Jawal", "الجوال"},
                 {"QNum", "رقم القرض"}, {"QDate", "تاريخ القرض"}, {"QAmnt", "مبلغ القرض"},
                 {"KistAm", "القسط"}, {"PayedAm", "المسدد"}, {"LPayDate", "آخر تسديد"},
                 {"StillAm", "المتبقي"}});
        // The number of loans is read from the Cntr field of the totals query, along with the
        // three amounts, so the four boxes describe one result. Other pages use #count on the list
        // itself.
        addTotal("العدد", "QSumQardDEt", "Cntr");
        addTotal("مبلغ القروض", "QSumQardDEt", "QAmnt", "###,###,##0.00");
        addTotal("مبلغ مسدد", "QSumQardDEt", "QPayed", "###,###,##0.00");
        addTotal("مبلغ متبقي", "QSumQardDEt", "QStill", "###,###,##0.00");
        break;
    case 25: {
        const int v = variant("QLBgDawam");
        Columns columns{{"W_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"WD_DATE", "التاريخ"},
                        {"DayName", "اليوم"}};
        // The arrival columns are dropped for variant 26 and the departure columns for variant 25.
        // Variant 27 passes both tests and shows arrival and departure side by side.
        if (v != 26)
            columns.append({{"w_bg_hr", "بدء الدوام"}, {"WD_BGTMH", "الحضور"},
                            {"LMinutes", "دق. تأخير\nحضور"}});
        if (v != 25)
            columns.append({{"w_up_hr", "نهاية الدوام"}, {"WD_UPTMH", "الانصراف"},
                            {"BMinutes", "دق. تبكير\nإنصراف"}});
        columns.append({{"WD_HrMinPerDay", "الدوام المطلوب"}, {"WD_DWMHR", "الدوام الفعلي"},
                        {"WD_ABSHR", "غياب\nدق : س"}});
        addGrid(results, "wwDBGrid35", "QLBgDawam", columns);
        printButton("BitBtn49");
        addTotal("عددالسجلات", "QLBgDawam", "#count");
        addTotal("مجموع الغياب ث : د : س", "QLBgDSum", "AbsHRTotTime");
        // LateTotal and EarlyTotal are not filled from a dataset field. They are labels that
        // runOther looks for among the totals, to write the minutes into their boxes as formatted
        // text; renaming one here without the other leaves its box unfilled.
        if (v == 25)
            addTotal("تأخير بدء دق:س", "", "LateTotal");
        if (v == 26)
            addTotal("تبكير إنصراف دق:س", "", "EarlyTotal");
        break;
    }
    case 26:
        addGrid(results, "wwDBGrid36", "TOneMonthRep", {{"SerNo", "م"}, {"WNum", "الرقم"},
                                                         {"WName", "اسم الموظف"}});
        {
            Platform::DataGrid *days = addGrid(
                results, "wwDBGrid37", "QOneMonthRep",
                {{"W_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"WD_DATE", "التاريخ"},
                 {"WD_BGTMH", "البداية"}, {"WD_UPTMH", "النهاية"},
                 {"WD_HrMinPerDay", "المطلوب"}, {"WD_DWMHR", "الدوام"}, {"WD_ABSHR", "الغياب"},
                 {"wht_Code", "الرمز"}});
            // The chosen employee's days under the sheet: the rows the screen leaves, its few
            // columns whole without a scroll bar under them. Each list stands in the page
            // without a box around it, for the room of those rows.
            days->setKeepsColumnsWhole(true);
            days->setLeastVisibleRows(DetailRows);
            for (Platform::DataGrid *list : {grid(name("wwDBGrid36")), days}) {
                // The box has to be fetched before the list is moved, since afterwards
                // parentWidget() returns results. The list must also be out of the box before the
                // box is deleted, because a Qt widget deletes its children with it. replaceWidget
                // hands back the layout item of the replaced widget, which the caller owns, hence
                // the first delete.
                QWidget *box = list->parentWidget();
                list->setParent(results);
                delete results->layout()->replaceWidget(box, list);
                delete box;
            }
        }
        printButton("BitBtn50");
        // A line of the sheet shows that employee's first day below.
        connect(&dataset(name("TOneMonthRep")), &Platform::Dataset::currentRowChanged, this,
                [this] {
                    Platform::Dataset &lines = dataset(name("TOneMonthRep"));
                    Platform::Dataset &source = dataset(name("QOneMonthRep"));
                    // The check on both datasets matters because runMonthSheet closes the sheet
                    // and reloads the days separately, so a row change can arrive while one of
                    // them is closed or has no rows. The match goes from WNum in the sheet to
                    // WD_NUM in the days.
                    if (lines.isActive() && !lines.isEmpty() && source.isActive())
                        source.locate(name("WD_NUM"), lines.field(name("WNum")).value());
                });
        break;
    default:
        break;
    }
    if (t == 21 || t == 22 || t == 24) {
        // These pages print nothing.
        addPageButton(t == 21 ? "BitBtn44" : t == 22 ? "BitBtn46" : "BitBtn48", "طباعة ", [] {});
    }
}

// Fills the datasets of the current page from m_filter, which must already hold the user's
// choices. Pages with a separate totals query run it with the same filter as the list, so that the
// figures under the grid belong to the rows in it.
void TWNewReportF::runOther()
{
    const ReportFilter &f = m_filter;
    switch (tag()) {
    case 11:
        runQuery("QWorkers", PersonnelReports::employees(f));
        // The flag is cleared before refill is called, so the details of the first employee are
        // loaded with m_running already false. Keep the two lines in this order.
        m_running = false;
        refill(name("QWorkers"));
        break;
    case 12:
        runQuery("QScience", PersonnelReports::records(12));
        break;
    case 13:
        runQuery("QWExperince", PersonnelReports::records(13));
        break;
    case 14:
        runQuery("QWTrain", PersonnelReports::records(14));
        break;
    case 15:
        runQuery("QWAssignment", PersonnelReports::assignments(f));
        runQuery("QWAssignSum", PersonnelReports::assignmentsTime(f));
        break;
    case 16:
        runQuery("QWPunchment", PersonnelReports::records(16));
        break;
    case 17:
        runQuery("QWMakafat", PersonnelReports::records(17));
        break;
    case 18:
        runQuery("QWPermission", PersonnelReports::permissions(f));
        runQuery("QWPermSum", PersonnelReports::permissionsTime(f));
        break;
    case 19:
        runQuery("QWAward", PersonnelReports::settlements(f));
        break;
    case 20: {
        Platform::Dataset &days = dataset(name("WDawamView"));
        // No query is run here: the filter is applied to the dataset bound in buildOtherPage, and
        // the count is taken afterwards, so the title gives the number of days that pass the
        // filter. The casts guard against a grid that is missing or no longer stands in a group
        // box.
        Personnel::ReportActions::filterReview(days, f);
        days.first();
        if (Platform::DataGrid *g = grid(name("wwDBGrid30")))
            if (auto *box = qobject_cast<QGroupBox *>(g->parentWidget()))
                box->setTitle(text("عدد الأيام ") + QString::number(days.recordCount()));
        break;
    }
    case 21:
        runQuery("QSolfahDet", PersonnelReports::advances(f));
        runQuery("QSumSolfahDet", PersonnelReports::advancesTotal(f));
        break;
    case 22:
        runQuery("QSolfahTot", PersonnelReports::advancesByEmployee(f));
        runQuery("QSumSolfahDet", PersonnelReports::advancesTotal(f));
        break;
    case 23:
        runQuery("QAbsents", PersonnelReports::absenceCandidates(f));
        break;
    case 24:
        runQuery("QWQardDet", PersonnelReports::loans(f));
        runQuery("QSumQardDEt", PersonnelReports::loansTotal(f));
        break;
    case 25: {
        PersonnelReports::LateOptions options;
        const int v = variant("QLBgDawam");
        // Variant 26 asks for early departures and 27 for short days; whatever else variant
        // returns is treated as late arrival, which is also how pageReport falls back to its late
        // arrival report.
        options.variant = v == 26   ? PersonnelReports::Lateness::EarlyLeave
                          : v == 27 ? PersonnelReports::Lateness::ShortDay
                                    : PersonnelReports::Lateness::LateStart;
        QComboBox *graceList = v == 25 ? ComboBox7 : ComboBox6;
        options.excuseGrace = graceList->currentIndex() == 1;
        options.signedOnly = ComboBox8->currentIndex() == 1;
        // The allowance in minutes is a setting kept in the ratbconst table, with separate columns
        // for leaving early and arriving late. A null or invalid value becomes 0 through toInt,
        // which means no allowance.
        const QVariant grace = DM_WORKERS->connection().scalar(
            v == 26 ? name("SELECT LBeforeMinutes FROM ratbconst")
                    : name("SELECT BLateMinutes FROM ratbconst"));
        options.graceMinutes = grace.toInt();
        runWithTotals("QLBgDawam", PersonnelReports::lateDays(f, options), "QLBgDSum",
                      PersonnelReports::lateTotals(f, options));
        Platform::Dataset &sums = dataset(name("QLBgDSum"));
        // Runs after runWithTotals because it reads the sums just loaded. A period without rows in
        // QLBgDSum gives 0 minutes, so the box shows a zero time and not the figure of the
        // previous run.
        for (const Total &total : std::as_const(m_totals)) {
            if (total.field == name("LateTotal"))
                total.box->setText(PersonnelReports::minutesText(
                    sums.isEmpty() ? 0 : sums.field(name("LMinutes")).asLongLong()));
            if (total.field == name("EarlyTotal"))
                total.box->setText(PersonnelReports::minutesText(
                    sums.isEmpty() ? 0 : sums.field(name("BMinutes")).asLongLong()));
        }
        break;
    }
    case 26:
        runMonthSheet();
        break;
    default:
        break;
    }
}

// Loads the days of one month, has the sheet table built for the current user, then shapes the
// grid to that month and opens the sheet. The steps depend on each other, so their order should be
// kept.
void TWNewReportF::runMonthSheet()
{
    // The columns stand for the days of a single month, so both ends must agree in month and in
    // year. 1 to 31 March 2024 passes; 28 February to 3 March 2024 fails on the month, and March
    // 2023 to March 2024 fails on the year alone. The test for a period comes first, which keeps
    // the later parts from reading an empty optional.
    const bool oneMonth = m_filter.period
        && m_filter.period->first.month() == m_filter.period->last.month()
        && m_filter.period->first.year() == m_filter.period->last.year();
    if (!oneMonth) {
        // Without a single month nothing below runs: the sheet and its days stay as they were, and
        // control goes to RadioButton6Click.
        RadioButton6Click();
        return;
    }
    Platform::Dataset &sheet = dataset(name("TOneMonthRep"));
    // Closed before its table is built anew and its table name is set; it is opened again only at
    // the end of the method, when table and columns are both ready.
    sheet.close();
    runQuery("QOneMonthRep", PersonnelReports::monthDays(m_filter));
    const QString user = DM_WORKERS->dm1f().CurUserCode;
    // The table belongs to one user, so the code passed here and the one given to monthSheetTable
    // have to be the same. With different codes the grid would open a table other than the one
    // just built.
    PersonnelReports::buildMonthSheet(DM_WORKERS->connection(), m_filter, user);
    sheet.setTableName(PersonnelReports::monthSheetTable(user));
    Platform::DataGrid *g = grid(name("wwDBGrid36"));
    const QDate first = m_filter.period->first;
    QStringList columns{name("SerNo"), name("WNum"), name("WName")};
    // Day fields are numbered with two digits, from D01 on, and stop at the length of the month:
    // April gives D01 to D30 and February 2023 ends at D28, so the grid has no columns for days
    // that do not exist.
    for (int day = 1; day <= first.daysInMonth(); ++day)
        columns.append(QStringLiteral("D%1").arg(day, 2, 10, QLatin1Char('0')));
    if (g) {
        g->setColumns(columns);
        g->setColumnTitle(name("SerNo"), text("م"));
        g->setColumnTitle(name("WNum"), text("الرقم"));
        g->setColumnTitle(name("WName"), text("اسم الموظف"));
        // The titles are set after setColumns has put the columns in place. Day 5 gets the field
        // D05 and a title of two lines, the short weekday name above the number 5; without
        // DataModule1 the upper line is blank but the number remains.
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            const QDate date(first.year(), first.month(), day);
            const QString dayName = DataModule1
                ? DataModule1->WeekDayShortNames[PersonnelReports::weekdayNumber(date)]
                : QString();
            const QString field = QStringLiteral("D%1").arg(day, 2, 10, QLatin1Char('0'));
            const QString title = dayName + QLatin1Char('\n') + QString::number(day);
            g->setColumnTitle(field, title);
            // A mark of one letter under the day's name and number.
            fitColumn(*g, field, title, 1);
        }
    }
    sheet.open();
}

// ---------------------------------------------------------------- rows

void TWNewReportF::locateAfter(const char *datasetName, const char *field, const QVariant &key)
{
    Platform::Dataset &d = dataset(name(datasetName));
    if (!d.isActive() || d.isEmpty())
        return;
    // If the key is gone, because the record was deleted or no longer meets the filter, the cursor
    // goes to the last row. An inactive or empty dataset is left alone above.
    if (!d.locate(name(field), key))
        d.last();
}

// Opens the record behind the current row of the named grid in its own window, then restores the
// place in the list. The key is copied out of the dataset before the window opens, because a
// reload replaces the rows it was read from. A grid with no current row, or one not named here,
// does nothing.
void TWNewReportF::openCurrentRow(const QString &gridName)
{
    const auto current = [this](const char *datasetName) -> Platform::Dataset * {
        Platform::Dataset &d = dataset(name(datasetName));
        return d.isActive() && !d.isEmpty() ? &d : nullptr;
    };
    static const QStringList dayGrids{name("wwDBGrid1"), name("wwDBGrid3"), name("wwDBGrid5")};
    static const QStringList leaveGrids{name("wwDBGrid6"), name("wwDBGrid7"), name("wwDBGrid12")};
    if (dayGrids.contains(gridName) || gridName == name("wwDBGrid16")
        || gridName == name("wwDBGrid30")) {
        // Three sources serve these grids: the fortnight-free day grids 1, 3 and 5 read QWDawam,
        // while grids 16 and 30 have datasets of their own. All must supply WD_SerNo, the key used
        // to open the day and to find it again.
        const char *source = gridName == name("wwDBGrid16")   ? "QFtDawam"
                             : gridName == name("wwDBGrid30") ? "WDawamView"
                                                              : "QWDawam";
        Platform::Dataset *days = current(source);
        if (!days)
            return;
        const qint64 serial = days->field(name("WD_SerNo")).asLongLong();
        // The totals row the days belong to, to come back to it.
        const QString master = tag() == 2 ? name("QDwmSum") : tag() == 3 ? name("QPrjDwmSum")
                                                                         : QString();
        // The key stays an invalid QVariant on pages without a totals list, or when that list is
        // closed or empty, and the test after the reload then skips the totals row. Page 2
        // identifies the row by WD_NUM, page 3 by code.
        const QVariant masterKey = master.isEmpty() || !dataset(master).isActive()
                                           || dataset(master).isEmpty()
            ? QVariant()
            : dataset(master).field(tag() == 2 ? name("WD_NUM") : name("code")).value();
        // Despite its name, OpenWorkerNo carries the serial number of the day record here, not the
        // number of an employee. The leave and settlement branches below use it in the same way
        // for their own serials.
        DM_WORKERS->OpenWorkerNo = serial;
        openWindow(name("Twdawam"), 2);
        if (tag() == 1)
            Button1Click();
        else
            DoSql();
        // The totals row is put back first and the day second, since the days shown belong to a
        // totals row.
        if (masterKey.isValid())
            locateAfter(tag() == 2 ? "QDwmSum" : "QPrjDwmSum", tag() == 2 ? "WD_NUM" : "code",
                        masterKey);
        locateAfter(source, "WD_SerNo", serial);
        return;
    }
    if (leaveGrids.contains(gridName)) {
        Platform::Dataset *leave = current("QHolDetail");
        if (!leave)
            return;
        const qint64 serial = leave->field(name("WH_SerNo")).asLongLong();
        DM_WORKERS->OpenWorkerNo = serial;
        openWindow(name("Twholday"), 2);
        DoSql();
        locateAfter("QHolDetail", "WH_SerNo", serial);
        return;
    }
    if (gridName == name("wwDBGrid19") || gridName == name("wwDBGrid20")) {
        Platform::Dataset *employees = current("QWorkers");
        if (!employees)
            return;
        const qint64 number = employees->field(name("W_NUM")).asLongLong();
        // The employee is passed by number in PickedWorkerNo, and the window is opened with 0
        // where the other branches pass 2. This branch does not call DoSql afterwards; it only
        // returns to the employee in the list.
        DM_WORKERS->PickedWorkerNo = number;
        openWindow(name("TWWORKERS"), 0);
        locateAfter("QWorkers", "W_NUM", number);
        return;
    }
    if (gridName == name("wwDBGrid28")) {
        Platform::Dataset *settlements = current("QWAward");
        if (!settlements)
            return;
        const qint64 serial = settlements->field(name("Wa_SerNo")).asLongLong();
        DM_WORKERS->OpenWorkerNo = serial;
        openWindow(name("Twend_service"), 2);
        DoSql();
        locateAfter("QWAward", "Wa_SerNo", serial);
        return;
    }
    if (gridName == name("wwDBGrid31")) {
        Platform::Dataset *advances = current("QSolfahDet");
        if (!advances)
            return;
        // An advance is handed over as employee number and date together, not as a serial. After
        // the reload no row is looked up again, so the position is whatever the new query leaves.
        DM_WORKERS->PickedWorkerNo = advances->field(name("Ws_NUM")).asLongLong();
        DM_WORKERS->OpenRecDate = advances->field(name("Ws_Date")).asDate();
        openWindow(name("TWSalfiatF"), 2);
        DoSql();
        return;
    }
    if (gridName == name("wwDBGrid34")) {
        Platform::Dataset *loans = current("QWQardDet");
        if (!loans)
            return;
        // The place is kept as a row number instead of a key, so it is limited to the new count:
        // from row 12 of 12, a loan that drops out leaves 11 rows and the cursor goes to 11.
        // PickedWorkerNo carries the loan number from QNum in this branch.
        const int row = loans->recNo();
        DM_WORKERS->PickedWorkerNo = loans->field(name("QNum")).asLongLong();
        openWindow(name("TWQardFF"), 2);
        DoSql();
        Platform::Dataset &again = dataset(name("QWQardDet"));
        if (again.isActive() && !again.isEmpty())
            again.setRecNo(std::min(row, again.recordCount()));
    }
}

// ---------------------------------------------------------------- printing and export

std::optional<Platform::Report> TWNewReportF::pageReport(const QString &button)
{
    // Picks the template and its datasets from the page, then hands over the figures and the
    // filter as report variables. Pages that match nothing, such as 20 to 24, end with no report
    // name and return nullopt, which callers have to test for.
    const int t = tag();
    QString report;
    QList<const char *> sources;
    if (t == 1) {
        // The report for one employee needs both the radio button and an employee actually present
        // in the filter; with the button alone the general report is used.
        report = RadioButton2->isChecked() && m_filter.worker ? name("frRqwdawam1")
                                                              : name("frRqwdawam");
        sources = {"QWDawam", "QSumDawam", "QSumDawamCur"};
    } else if (t == 11) {
        static const char *const reports[] = {"frQWorkersPersonal", "frQWorkersPayroll",
                                              "frQWorkersRatbBank", "frQWorkersBadalat",
                                              "frQWorkersHoliday"};
        // Keeps the index inside the five names of the array: a variant of 0 becomes 1 and reads
        // entry 0, and one of 9 becomes 5 and reads entry 4.
        const int v = std::clamp(variant("BitBtn24"), 1, 5);
        report = name(reports[v - 1]);
        sources = {"QWorkers", "QWrkHoldays"};
    } else if (t == 25) {
        const int v = variant("QLBgDawam");
        report = v == 26 ? name("EdDawamPrint") : v == 27 ? name("RelDawamPrint")
                                                          : name("BgDawamPrint");
        sources = {"QLBgDawam", "QLBgDSum"};
    } else {
        for (const Print &p : prints) {
            if (p.tag == t && (button.isEmpty() || button == name(p.button))) {
                report = name(p.report);
                sources = p.datasets;
                break;
            }
        }
    }
    if (report.isEmpty())
        return std::nullopt;
    Platform::Report printed = Platform::Report::fromTemplate(report);
    // Figures as the lists and totals show them.
    for (const char *source : sources) {
        printed.setDataset(name(source), &dataset(name(source)));
        printed.printAsShown(name(source));
    }
    // RadioButton7 counts as a chosen date range only on pages 1, 2, 3 and 8, while RadioButton6
    // counts on every page. The two dates are passed either way, so a template has to look at
    // opdate to tell whether they were chosen.
    const bool chosen = RadioButton6->isChecked()
        || (RadioButton7->isChecked() && (t <= 3 || t == 8));
    printed.setVariable(name("opdate"), chosen);
    printed.setVariable(name("bgdate"), wwDBDateTimePicker1->date().toString(name("dd/MM/yyyy")));
    printed.setVariable(name("endate"), wwDBDateTimePicker2->date().toString(name("dd/MM/yyyy")));
    // The first entry of the list does not count as a chosen currency, and neither does an empty
    // selection, whose index is -1. curname is passed regardless.
    printed.setVariable(name("ocur"), ComboBox2->currentIndex() > 0);
    printed.setVariable(name("curname"), ComboBox2->currentText());
    printed.setVariable(name("WNum"), Edit1->text());
    printed.setVariable(name("WName"), Edit2->text());
    printed.setVariable(name("Tot_Time"), totalText(name("TotalTime")));
    if (t == 25)
        printed.setVariable(name("LTime"), variant("QLBgDawam") == 26 ? ComboBox7->currentText()
                                                                      : ComboBox6->currentText());
    if (t == 26 && m_filter.period) {
        const QDate first = m_filter.period->first;
        // Runs to 31 for every month, so that variables exist for each day column and do not keep
        // a value meant for another month. For April, DayName31 and DayNo31 are set to empty text;
        // day 5 sets DayName05 and DayNo05.
        for (int day = 1; day <= 31; ++day) {
            const QString number = QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
            QString dayName;
            if (day <= first.daysInMonth() && DataModule1)
                dayName = DataModule1->WeekDayShortNames[PersonnelReports::weekdayNumber(
                    QDate(first.year(), first.month(), day))];
            printed.setVariable(name("DayName") + number, dayName);
            printed.setVariable(name("DayNo") + number,
                                day <= first.daysInMonth() ? QString::number(day) : QString());
        }
    }
    return printed;
}

void TWNewReportF::print(const QString &button)
{
    std::optional<Platform::Report> report = pageReport(button);
    // A page without a report, or a program state without the preview window or Dm1F, makes the
    // click do nothing, with no message to the user.
    if (!report || !FrmPreview || !Dm1F)
        return;
    FrmPreview->printReport(*report, Dm1F->TGroupOptions, false);
}

void TWNewReportF::exportList()
{
    const int t = tag();
    // Pages 2, 3 and 8 have a list to export. On page 2 and page 3 it is the totals list that goes
    // out, not the days beneath it; on other pages the method returns at once.
    const char *source = t == 2 ? "QDwmSum" : t == 3 ? "QPrjDwmSum" : t == 8 ? "QFtDawam" : nullptr;
    if (!source)
        return;
    // The dialog is created at the first export and kept in the global pointer for later ones, so
    // its title and dataset must be set again each time.
    if (!ExportF)
        ExportF = new TExportF;
    ExportF->setWindowTitle(text("تصدير ") + windowTitle());
    ExportF->ExportDataSet = &dataset(name(source));
    ExportF->exec();
    // The dialog only borrows the dataset, which belongs to this window. Since exec returns when
    // the dialog closes, clearing the pointer here keeps the shared dialog from holding on to a
    // dataset it no longer needs.
    ExportF->ExportDataSet = nullptr;
}
