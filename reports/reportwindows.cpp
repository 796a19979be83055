#include "reportwindows.h"

#include "analysiswindows.h"
#include "tacbegbalf.h"
#include "tacfinalf.h"
#include "tacfinbalf.h"
#include "tinvsumf.h"
#include "tracledger.h"
#include "tsalesdbtsanf.h"
#include "tstatisticsf.h"

#include "admin/menuwindows.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/messageservice.h"
#include "platform/report/preparedreport.h"
#include "platform/report/report.h"
#include "platform/report/reportprinter.h"

#include <QPrinter>

namespace Reports {

void registerReportWindows()
{
    using Admin::MenuWindow;
    Admin::MenuWindows::add(QStringLiteral("TAcFinBalF"), MenuWindow::formWindow<TAcFinBalF>());
    Admin::MenuWindows::add(QStringLiteral("TAcBegBalF"), MenuWindow::formWindow<TAcBegBalF>());
    Admin::MenuWindows::add(QStringLiteral("TRAcLedger"), MenuWindow::formWindow<TRAcLedger>());
    Admin::MenuWindows::add(QStringLiteral("TAcFinalF"), MenuWindow::formWindow<TAcFinalF>());
    Admin::MenuWindows::add(QStringLiteral("TStatisticsF"), MenuWindow::formWindow<TStatisticsF>());
    Admin::MenuWindows::add(QStringLiteral("TSalesPurchF"), MenuWindow::formWindow<TSalesPurchF>());
    Admin::MenuWindows::add(QStringLiteral("TInOutAnF"), MenuWindow::formWindow<TInOutAnF>());
    Admin::MenuWindows::add(QStringLiteral("TInOutAnF2"), MenuWindow::formWindow<TInOutAnF2>());
    Admin::MenuWindows::add(QStringLiteral("TSalesDbtsAnF"),
                            MenuWindow::formWindow<TSalesDbtsAnF>());
    Admin::MenuWindows::add(QStringLiteral("TSanfAnalysisF"),
                            MenuWindow::formWindow<TSanfAnalysisF>());
    Admin::MenuWindows::add(QStringLiteral("TInvSumF"), MenuWindow::formWindow<TInvSumF>());
}

bool showOrPrint(Platform::Report &report, bool direct)
{
    if (!FrmPreview || !Dm1F)
        return false;
    if (!direct)
        return FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
    TFrmPreview::set_report_optn(report, Dm1F->TGroupOptions);
    if (!FrmPreview->prepareReport(report) || !FrmPreview->preparedReport())
        return false;
    const QString name = Platform::ReportPrinter::defaultPrinterName();
    if (name.isEmpty()) {
        Platform::messages().showMessage(QStringLiteral("لا توجد طابعة"));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!printer.isValid()) {
        Platform::messages().showMessage(QStringLiteral("لا توجد طابعة"));
        return false;
    }
    return FrmPreview->printTo(printer, 1, FrmPreview->preparedReport()->pageCount());
}

} // namespace Reports
