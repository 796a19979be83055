#include "app/programwindows.h"
#include "accounting/journalwindows.h"
#include "accounting/tdmac.h"
#include "accounting/voucherwindows.h"
#include "core/programversion.h"
#include "documents/documentwindows.h"
#include "help/helpkey.h"
#include "core/startup.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "payroll/payrollrules.h"
#include "payroll/payrollwindows.h"
#include "personnel/personnelwindows.h"
#include "personnel/tdm_workers.h"
#include "platform/arabiclook.h"
#include "platform/desktopdocumentviewer.h"
#include "platform/keyboard.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/privatefiles.h"
#include "platform/widgetmessageservice.h"
#include "platform/x11keyboard.h"
#include "reports/reportwindows.h"
#include "stock/stockwindows.h"

#include <QApplication>

#include <memory>

namespace {

// The parts of the program the start-up creates in their turn.
Core::StartUp::Steps startUpSteps()
{
    Core::StartUp::Steps steps;
    steps.createPersonnelModule = [] {
        auto module = std::make_unique<TDM_WORKERS>(*Dm1F);
        DM_WORKERS = module.get();
        module->DataModuleCreate();
        Payroll::bindPayrollRules(*module);
        return std::unique_ptr<QObject>(std::move(module));
    };
    steps.createReportPreview = [] {
        auto preview = std::make_unique<TFrmPreview>();
        FrmPreview = preview.get();
        return std::unique_ptr<QObject>(std::move(preview));
    };
    steps.createAccountingModule = [] {
        auto module = std::make_unique<TDmAc>(*Dm1F);
        DmAc = module.get();
        return std::unique_ptr<QObject>(std::move(module));
    };
    steps.programs = launcherPrograms();
    return steps;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("dafatir"));
    application.setApplicationDisplayName(QStringLiteral("الدفاتر"));
    application.setApplicationVersion(Core::programVersion());
    // The program ends when told to: the login window's exit, the third failed log-in, the
    // launcher's exit or closing the launcher; never because no window happens to be shown.
    application.setQuitOnLastWindowClosed(false);
    Platform::applyArabicLook(application);
    Platform::Paths::configure(application.arguments());
    Platform::PrivateFiles::makeFolder(Platform::Paths::dataRoot());

    Platform::WidgetMessageService messageService;
    Platform::setMessageService(&messageService);
    Platform::X11Keyboard keyboard;
    Platform::setKeyboard(&keyboard);
    Platform::keyboard().activateLayout(Platform::Keyboard::Layout::Arabic);
    // The guides open in the desktop's PDF viewer; F1 in any window opens the help window.
    Platform::DesktopDocumentViewer documentViewer;
    Platform::setDocumentViewer(&documentViewer);
    Help::HelpKey helpKey;
    application.installEventFilter(&helpKey);

    registerProgramWindows();
    Core::StartUp startUp(startUpSteps());
    if (!startUp.run())
        return 1;
    return application.exec();
}
