#include "startup.h"

#include "companyopening.h"
#include "tdatamodule1.h"
#include "tdm1f.h"
#include "tfsplash.h"
#include "tpasswf.h"
#include "usersession.h"

#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/privatefiles.h"

#include <QGuiApplication>

namespace Core {

StartUp::StartUp(Steps steps)
    : m_steps(std::move(steps))
{
}

StartUp::~StartUp() = default;

void StartUp::created(const char *className)
{
    m_creationOrder.append(QString::fromLatin1(className));
}

std::unique_ptr<QObject> StartUp::runStep(const Step &step, const char *className)
{
    if (!step)
        return nullptr;
    try {
        std::unique_ptr<QObject> module = step();
        if (module)
            created(className);
        return module;
    } catch (const Platform::AppError &error) {
        Platform::messages().critical(Platform::messageToShow(error));
        return nullptr;
    }
}

bool StartUp::run()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("الدفاتر"));

    // The login window shown when the event loop starts; closing it ends the program.
    m_session = std::make_unique<UserSession>();
    m_mainLogin = std::make_unique<Tpasswf>(*m_session);
    m_mainLogin->setClosingEndsProgram(true);
    passwf = m_mainLogin.get();
    created("Tpasswf");

    // The books are their owner's alone: what the program makes from here on, and what an
    // earlier version made or was copied in before.
    Platform::PrivateFiles::restrictNewFiles();
    for (const QString &letter : Platform::Paths::driveLetters())
        Platform::PrivateFiles::tightenProgramFiles(Platform::Paths::dataRootOfDrive(letter));
    Platform::PrivateFiles::tightenProgramFiles(Platform::Paths::backupRoot());

    try {
        prepareFirstRun(Platform::Paths::dataRoot(), FirstCompany::ReadyChart);
        m_dm1f = std::make_unique<TDm1F>();
        Dm1F = m_dm1f.get();
        created("TDm1F");
        m_dm1f->DataModuleCreate();
    } catch (const Platform::AppError &error) {
        Platform::messages().critical(Platform::messageToShow(error));
        return false;
    }

    m_personnelModule = runStep(m_steps.createPersonnelModule, "TDM_WORKERS");

    m_dataModule = std::make_unique<TDataModule1>(*m_dm1f);
    DataModule1 = m_dataModule.get();
    created("TDataModule1");
    m_dataModule->DataModuleCreate();
    m_session->setDataModules(m_dm1f.get(), m_dataModule.get());

    m_reportPreview = runStep(m_steps.createReportPreview, "TFrmPreview");
    m_accountingModule = runStep(m_steps.createAccountingModule, "TDmAc");

    m_splash = std::make_unique<TFSplash>();
    created("TFSplash");
    if (splashMilliseconds != m_splash->Timer1.interval())
        m_splash->Timer1.start(splashMilliseconds);
    m_splash->show();
    m_splash->waitForEnd();

    // From here on the global login window is the hidden one the launcher shows.
    m_secondLogin = std::make_unique<Tpasswf>(*m_session);
    passwf = m_secondLogin.get();
    created("Tpasswf");

    m_launcher = std::make_unique<TFirstForm>(*m_session, m_steps.programs);
    FirstForm = m_launcher.get();
    created("TFirstForm");
    m_launcher->setLoginWindow(m_secondLogin.get());

    // An Esc pressed to skip the splash just as it ended is still on its way: it must not reach
    // the login window, where Esc ends the program.
    m_splash->handOverTo(*m_mainLogin);
    return true;
}

} // namespace Core
