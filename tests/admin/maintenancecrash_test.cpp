#include "tests/admin/maintenancefixture.h"
#include "tests/admin/toolbyname.h"

#include "admin/autobackup.h"
#include "core/balances.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <signal.h>

// Every maintenance tool, stopped by the user or killed (SIGKILL) at a random moment in a second
// process (maintenancechild.cpp), leaves a sound company file that holds the books either as
// they were before the tool or as the tool leaves them.
class MaintenanceCrashTest : public MaintenanceTest
{
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(prepareCompany());
        m_file = db().path();
        m_before = m_folder.filePath(s("before.mdb"));
        ASSERT_TRUE(Admin::AutoBackup::copyDatabase(m_file, m_before).ok);
        m_beforePrint = fileFingerprint();
    }

    // Sales bills numbered out of order, a receipt with a cheque, sales of a product made
    // automatically, an internal transfer, a bill whose entry lost its lines, and entries
    // numbered against their dates.
    void prepareCompany()
    {
        const double numbers[] = {7, 3, 9, 1, 12, 5, 4, 11, 2, 8};
        int day = 1;
        for (double number : numbers)
            saveBill(1, Customer, QDate(2026, 2, day++), number);
        saveReceipt(1, {50}, QDate(2026, 3, 1));
        db().executeScript(s(
            "INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL) VALUES "
            "(30, 'منتج', 0, 0, 0);"
            "INSERT INTO MakerMast (MK_SANF, MK_TYPE, MK_AUTO) VALUES (30, 1, 1);"
            "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES (30, 1, 20, 2);"
            "INSERT INTO INVMAST (INV_NUM, INV_NO, INV_BBAL, INV_LBAL) "
            "VALUES (10, 1, 20, 20), (10, 2, 0, 0);"));
        for (int i = 0; i < 3; ++i) {
            dm->BrowseMode = false;
            startDocument(1, Customer);
            setColumn("Bl_date", QDate(2026, 3, 2 + i));
            dm->fbills.post();
            addLine(1 + i, 10, 2, 30);
            setAmounts({{"Bl_total", 10.0 * (1 + i)}, {"Bl_ntotal", 10.0 * (1 + i)},
                        {"Bl_pay", 10.0 * (1 + i)}});
            save();
        }
        dm->BrowseMode = false;
        startDocument(30, 0);
        setColumn("Bl_InvNo", 2);
        setColumn("Bl_InvNo2", 1);
        dm->fbills.post();
        addLine(2, 10);
        save();
        const qint64 lost = saveBill(1, Customer, QDate(2026, 3, 10), 20);
        db().execute(s("DELETE FROM AcTran WHERE Tr_DlSerNo IN (SELECT Dl_SerNo FROM AcDaly "
                       "WHERE Dl_BlSerNo = :s)"), {{s("s"), lost}});
        // Entries numbered against their dates.
        db().execute(s("UPDATE AcDaly SET Dl_rcrd = 1000 - Dl_rcrd"));
        Core::RebalanceAllAccounts();
    }

    QByteArray fileFingerprint()
    {
        Platform::Connection fresh;
        fresh.open(m_file);
        EXPECT_EQ(fresh.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
        return fingerprint(fresh);
    }

    void restore()
    {
        const Admin::AutoBackup::Result restored =
            Admin::AutoBackup::replaceDatabase(m_before, m_file);
        ASSERT_TRUE(restored.ok) << restored.detail.toStdString();
        ASSERT_EQ(fileFingerprint(), m_beforePrint);
        for (Platform::Dataset *dataset : {&dm->fbills, &dm->fborder, &dm->facmast, &dm->finmast,
                                           &dm->AcDaly, &dm->Actran, &dm->Checks, &dm->Counters})
            if (dataset->isActive())
                dataset->requery();
    }

    QString log() const
    {
        QFile file(m_folder.filePath(s("child.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Starts the child on `tool` with `delay` ms per step and waits until it has started.
    void start(QProcess &child, const QString &tool, int delay)
    {
        QFile::remove(m_folder.filePath(s("child.log")));
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(s(DAFATIR_MAINTENANCE_CHILD),
                    {root, m_folder.filePath(s("child.log")), m_folder.filePath(s("backups")),
                     tool, QString::number(delay)});
        ASSERT_TRUE(child.waitForStarted(5000));
        QElapsedTimer waiting;
        waiting.start();
        while (!log().contains(s("started")) && waiting.elapsed() < 20000)
            if (child.waitForFinished(2))
                break;
        ASSERT_TRUE(log().contains(s("started"))) << child.readAllStandardError().toStdString();
    }

    QString m_file;
    QString m_before;
    QByteArray m_beforePrint;
};

// Stopped from its progress at any step, a tool changes nothing.
TEST_F(MaintenanceCrashTest, StoppingAToolAtAnyStepChangesNothing)
{
    for (const QString &tool : MaintenanceCrash::toolNames()) {
        SCOPED_TRACE(tool.toStdString());
        for (int stopAt : {0, 1, 3}) {
            SCOPED_TRACE(stopAt);
            m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
            const Admin::MaintenanceOutcome outcome = Admin::RunMaintenanceTool(
                tool,
                [&tool](const Admin::MaintenanceProgress &progress) -> QString {
                    return MaintenanceCrash::runTool(tool, progress);
                },
                [stopAt, calls = 0](int, int) mutable { return calls++ < stopAt; });
            if (outcome.result == Admin::MaintenanceOutcome::Done) {
                // The tool had fewer steps: it ran to its end.
                ASSERT_NO_FATAL_FAILURE(restore());
                continue;
            }
            EXPECT_EQ(outcome.result, Admin::MaintenanceOutcome::Cancelled);
            EXPECT_EQ(fileFingerprint(), m_beforePrint);
        }
    }
}

// Killed at a random moment, a tool leaves the books as before or as after it, never between.
TEST_F(MaintenanceCrashTest, AKillAtAnyMomentLeavesTheBooksBeforeOrAfter)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    for (const QString &tool : MaintenanceCrash::toolNames()) {
        SCOPED_TRACE(tool.toStdString());
        // The state the tool leaves when it runs to its end.
        QProcess full;
        QElapsedTimer running;
        running.start();
        ASSERT_NO_FATAL_FAILURE(start(full, tool, 5));
        ASSERT_TRUE(full.waitForFinished(60000));
        const qint64 duration = running.elapsed();
        ASSERT_EQ(full.exitCode(), 0) << log().toStdString()
                                      << full.readAllStandardError().toStdString();
        const QByteArray after = fileFingerprint();
        ASSERT_NE(after, m_beforePrint);
        ASSERT_NO_FATAL_FAILURE(restore());

        int before = 0;
        int done = 0;
        for (int kill = 0; kill < 3; ++kill) {
            QProcess child;
            ASSERT_NO_FATAL_FAILURE(start(child, tool, 5));
            QThread::msleep(random.bounded(quint32(std::max<qint64>(duration, 2))));
            ::kill(pid_t(child.processId()), SIGKILL);
            ASSERT_TRUE(child.waitForFinished(5000));
            const QByteArray state = fileFingerprint();
            EXPECT_TRUE(state == m_beforePrint || state == after) << kill;
            (state == m_beforePrint ? before : done) += 1;
            ASSERT_NO_FATAL_FAILURE(restore());
        }
        std::printf("%s: killed %d times before the end, %d after\n", qPrintable(tool), before,
                    done);
    }
}
