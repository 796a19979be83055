/*
 * Makes the report windows reachable by their registered names and sends finished reports either
 * to the preview or straight to the default printer. The journal report has its own rule for
 * reusing or creating a window, and the "BShowKaed" hook opens it through the same registered
 * name. showOrPrint() picks the route and leans on printStraight() for printing. Both work through
 * the shared FrmPreview and the options held by Dm1F, and give up early while either is null.
 */
#include "reportwindows.h"

#include "analysiswindows.h"
#include "tacbegbalf.h"
#include "tacfinalf.h"
#include "tacfinbalf.h"
#include "tinvsumf.h"
#include "toldpurcexpf.h"
#include "tracdaly.h"
#include "tracledger.h"
#include "tsalesdbtsanf.h"
#include "tstatisticsf.h"
#include "tvatf.h"
#include "tvatkaedf.h"
#include "tvatyearf.h"

#include "admin/menuwindows.h"
#include "core/formbuttonengine.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/messageservice.h"
#include "platform/report/preparedreport.h"
#include "platform/report/report.h"
#include "platform/report/reportprinter.h"

#include <QApplication>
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

    // The journal report: a window of its own when one is showing already (the report opened
    // a bill whose "BShowKaed" asks for the report again).
    MenuWindow journal = MenuWindow::formWindow<TRAcDaly>();
    journal.instance = [](QWidget *owner, bool newEachTime) -> QWidget * {
        if (newEachTime) {
            auto *window = new TRAcDaly(owner);
            // The extra journal window is not kept in any variable here, so this attribute is what
            // frees it on closing; without it, it would stay in memory until its owner is
            // destroyed.
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        }
        return Platform::SingleInstance<TRAcDaly>::openOrNew(owner);
    };
    Admin::MenuWindows::add(QStringLiteral("TRAcDaly"), std::move(journal));
    Admin::MenuWindows::add(QStringLiteral("TVatF"), MenuWindow::formWindow<TVatF>());
    Admin::MenuWindows::add(QStringLiteral("TVatYearF"), MenuWindow::formWindow<TVatYearF>());
    Admin::MenuWindows::add(QStringLiteral("TVatKaedF"), MenuWindow::formWindow<TVatKaedF>());
    Admin::MenuWindows::add(QStringLiteral("TOldPurcExpF"),
                            MenuWindow::formWindow<TOldPurcExpF>());
    // A document's "BShowKaed": its entries in the journal report.
    Core::setBillShowKaed([] {
        // Reading Bl_SerNo needs an open bills dataset with a row, so the hook does nothing when
        // there is no current document.
        if (!DataModule1 || !DataModule1->fbills.isActive() || DataModule1->fbills.isEmpty())
            return;
        const qint64 serial = DataModule1->fbills.field(QStringLiteral("Bl_SerNo")).asLongLong();
        // The serial travels under the key DocumentSerNo. The owner is whichever window is active
        // at this moment, and Qt returns null when none is.
        Admin::openRegisteredWindow(QStringLiteral("TRAcDaly"), QApplication::activeWindow(), 6,
                                    QString(), {{QStringLiteral("DocumentSerNo"), serial}});
    });
}

QString printStraight(Platform::Report &report)
{
    if (!FrmPreview || !Dm1F)
        return QString();
    TFrmPreview::set_report_optn(report, Dm1F->TGroupOptions);
    // The pages must be prepared before anything else here, because the page range for printing is
    // taken from the prepared report.
    if (!FrmPreview->prepareReport(report) || !FrmPreview->preparedReport())
        return QString();
    const QString name = Platform::ReportPrinter::defaultPrinterName();
    QPrinter printer(QPrinter::HighResolution);
    if (!name.isEmpty())
        printer.setPrinterName(name);
    // The order of the tests matters: printTo() runs only once a default printer was found and is
    // valid. Its own failure ends in the same message as a missing printer.
    if (name.isEmpty() || !printer.isValid()
        || !FrmPreview->printTo(printer, 1, FrmPreview->preparedReport()->pageCount())) {
        Platform::messages().showMessage(TFrmPreview::noPrinterMessage());
        return QString();
    }
    return name;
}

bool showOrPrint(Platform::Report &report, bool direct)
{
    if (!FrmPreview || !Dm1F)
        return false;
    if (!direct)
        return FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
    const QString printer = printStraight(report);
    // The empty name is the only sign of failure that printStraight() gives.
    if (printer.isEmpty())
        return false;
    // FrmPreview still holds the report that printStraight() prepared, so its page count belongs
    // to what was just printed; preparing another report before this line would make the message
    // wrong.
    FrmPreview->tellPrinted(printer, FrmPreview->preparedReport()->pageCount());
    return true;
}

} // namespace Reports
