#include "reportwindows.h"

#include "tacbegbalf.h"
#include "tacfinbalf.h"
#include "tinvsumf.h"
#include "tracledger.h"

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
