#pragma once

#include "tfirstform.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class TDataModule1;
class TDm1F;
class TFSplash;
class Tpasswf;

namespace Core {

class UserSession;

// The program's start: creates the login window, the data modules and the report preview in
// their fixed order, shows the splash for five seconds (or until Esc) while the event loop
// runs, creates the second, hidden login window and the launcher, and shows the first login
// window in the splash's place (keys typed for the splash never reach it). The caller then runs
// the application's event loop. Everything it created is freed, in the reverse order, when it is
// destroyed.
//
// The data modules and windows of other parts of the program (personnel, accounting, the
// report preview) are created by the steps the program hands in, so that this part does not
// depend on them; each step sets its module's global instance and returns the module.
class StartUp
{
public:
    using Step = std::function<std::unique_ptr<QObject>()>;

    struct Steps
    {
        Step createPersonnelModule;    // TDM_WORKERS into DM_WORKERS
        Step createReportPreview;      // TFrmPreview into FrmPreview
        Step createAccountingModule;   // TDmAc into DmAc
        LauncherPrograms programs;     // the windows the launcher opens
    };

    explicit StartUp(Steps steps = {});
    ~StartUp();
    StartUp(const StartUp &) = delete;
    StartUp &operator=(const StartUp &) = delete;

    // Runs the start up to the event loop. Prepares a first run on an empty data root (the
    // administrator and the first company). When a database the modules load cannot be
    // opened, shows the error and returns false: the program ends. An error while a later
    // module loads is shown and start-up goes on.
    bool run();

    // The class names of what run() created, in the order it created them.
    const QStringList &creationOrder() const { return m_creationOrder; }

    // How long the splash waits; tests shorten it.
    int splashMilliseconds = 5000;

    UserSession &session() { return *m_session; }
    Tpasswf *mainLoginWindow() const { return m_mainLogin.get(); }
    Tpasswf *loginWindow() const { return m_secondLogin.get(); }
    TFSplash *splash() const { return m_splash.get(); }
    TFirstForm *launcher() const { return m_launcher.get(); }

private:
    void created(const char *className);
    std::unique_ptr<QObject> runStep(const Step &step, const char *className);

    Steps m_steps;
    QStringList m_creationOrder;
    std::unique_ptr<UserSession> m_session;
    std::unique_ptr<Tpasswf> m_mainLogin;
    std::unique_ptr<TDm1F> m_dm1f;
    std::unique_ptr<QObject> m_personnelModule;
    std::unique_ptr<TDataModule1> m_dataModule;
    std::unique_ptr<QObject> m_reportPreview;
    std::unique_ptr<QObject> m_accountingModule;
    std::unique_ptr<TFSplash> m_splash;
    std::unique_ptr<Tpasswf> m_secondLogin;
    std::unique_ptr<TFirstForm> m_launcher;
};

} // namespace Core
