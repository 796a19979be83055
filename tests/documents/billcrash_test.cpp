#include "documents/billsave.h"
#include "documents/billtotals.h"
#include "documents/dispatchsave.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <signal.h>

// A second process (billchild.cpp) types, changes or saves bills of the same company file: a
// kill leaves the saved bills as last saved and nothing of what was typed, and a save over a
// bill the other process saved meanwhile is refused.
class BillCrashTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        m_log = m_folder.filePath(s("bills.log"));
        dm->BrowseMode = false;
    }

    QString log()
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Starts the child with `arguments` and waits until its log holds `line`.
    void startChild(QProcess &child, const QStringList &arguments, const QString &line)
    {
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(s(DAFATIR_BILL_CHILD), QStringList{root, m_log} + arguments);
        ASSERT_TRUE(child.waitForStarted(5000));
        QElapsedTimer waiting;
        waiting.start();
        // Waiting on the process keeps its state current (no event loop runs here).
        while (!log().contains(line) && waiting.elapsed() < 20000)
            if (child.waitForFinished(5))
                break;
        ASSERT_TRUE(log().contains(line)) << child.readAllStandardError().toStdString();
    }

    void kill(QProcess &child)
    {
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(5000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    // A new sales bill with a 10% discount and VAT 16, saved here as the bill window saves it.
    qint64 saveNewBill()
    {
        startDocument(1, Customer);
        setColumn("Bl_vatpc", 16);
        setColumn("Bl_redpc", 10);
        dm->fbills.post();
        addLine(2, 12.5);
        Core::TAcntKaed kaed;
        Documents::SaveBill(kaed);
        dm->BrowseMode = false;
        return current();
    }

    // What the file holds of bill `serial`: its amounts, lines and entry, as one text.
    QString snapshot(qint64 serial)
    {
        QStringList parts;
        Platform::Statement header(db(), s("SELECT Bl_num, Bl_redpc, Bl_redam, Bl_total, "
                                           "Bl_ntotal, Bl_vatam, Bl_pay, Bl_pay2 FROM Fbills "
                                           "WHERE Bl_SerNo = :s"));
        header.bind({{s("s"), serial}});
        while (header.next())
            for (int i = 0; i < 8; ++i)
                parts << header.value(i).toString();
        Platform::Statement lines(db(), s("SELECT Or_qnt, Or_total FROM Fborder "
                                          "WHERE Or_BlSerNo = :s ORDER BY Or_SerNo"));
        lines.bind({{s("s"), serial}});
        while (lines.next())
            parts << lines.value(0).toString() + s("x") + lines.value(1).toString();
        for (const Line &line : entryLines(serial))
            parts << QStringLiteral("%1/%2/%3").arg(line.account).arg(line.side).arg(line.amount);
        return parts.join(u' ');
    }

    QString m_log;
};

// Killed while typing a new bill: nothing of it is in the file, and the next bill takes the
// number after the last saved one.
TEST_F(BillCrashTest, AKillWhileAddingLeavesNothingAndTakesNoNumber)
{
    const qint64 saved = saveNewBill();
    const double number = dm->fbills.field(s("Bl_num")).asFloat();
    const QString before = snapshot(saved);
    const double stockBefore = stock(10);

    QProcess child;
    ASSERT_NO_FATAL_FAILURE(
        startChild(child, {s("add")}, QStringLiteral("typing %1").arg(number + 1)));
    EXPECT_EQ(count("Fbills"), 1);
    ASSERT_NO_FATAL_FAILURE(kill(child));

    Platform::Connection fresh;
    fresh.open(db().path());
    EXPECT_EQ(fresh.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
    EXPECT_EQ(fresh.scalar(s("SELECT count(*) FROM Fbills")).toInt(), 1);
    fresh.close();
    EXPECT_EQ(snapshot(saved), before);
    EXPECT_DOUBLE_EQ(stock(10), stockBefore);

    saveNewBill();
    EXPECT_EQ(dm->fbills.field(s("Bl_num")).asFloat(), number + 1);
    expectBooksAgree();
}

// Killed while changing a saved bill: the bill stands as it was last saved.
TEST_F(BillCrashTest, AKillWhileEditingLeavesTheBillAsLastSaved)
{
    const qint64 saved = saveNewBill();
    const QString before = snapshot(saved);
    const double stockBefore = stock(10);

    QProcess child;
    ASSERT_NO_FATAL_FAILURE(
        startChild(child, {s("edit"), QString::number(saved)}, QStringLiteral("editing %1").arg(saved)));
    ASSERT_NO_FATAL_FAILURE(kill(child));

    EXPECT_EQ(snapshot(saved), before);
    EXPECT_DOUBLE_EQ(stock(10), stockBefore);
    EXPECT_EQ(count("Fborder"), 1);
    expectBooksAgree();
}

// Two processes save one bill: the second save, made over a row the first changed, is refused
// naming who saved it; the first one's bill stands and is shown again here.
TEST_F(BillCrashTest, TheSecondOfTwoSavesOfOneBillIsRefused)
{
    addUser("2", {{1, Right::All}});
    const qint64 bill = saveNewBill();
    dm->NewRecordMode = false;
    setColumn("Bl_redpc", 20);
    Documents::ApplyBillTotals();

    QProcess child;
    ASSERT_NO_FATAL_FAILURE(
        startChild(child, {s("save"), QString::number(bill)}, QStringLiteral("saved %1").arg(bill)));
    ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(10000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QString theirs = snapshot(bill);

    try {
        Core::TAcntKaed kaed;
        Documents::SaveBill(kaed);
        ADD_FAILURE() << "the other user's save was written over";
    } catch (const Platform::StaleRowError &error) {
        EXPECT_TRUE(error.userMessage().contains(s("المستخدم 2"))) << error.userMessage().toStdString();
    }
    EXPECT_EQ(snapshot(bill), theirs);
    EXPECT_DOUBLE_EQ(value("SELECT Bl_redpc FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), bill}})
                         .toDouble(), 5);
    EXPECT_FALSE(Core::HasDocumentEdits());
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_redpc")).asFloat(), 5);
    expectBooksAgree();
}

// Two users convert one order at once: the other process saves its dispatch first; this
// one's save is refused naming the order, writes nothing, and the order names the winner.
TEST_F(BillCrashTest, OfTwoConversionsOfOneOrderOneWins)
{
    const qint64 order = addDocument(60, 7, QDate(2026, 3, 1), Customer);
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_prc, Or_prc2, "
                   "Or_total, Or_total2, Or_Flag, Or_InvNo) VALUES (:d, 10, 2, 15, 15, 30, 30, 0, 1)"),
                 {{s("d"), order}});
    // This user starts the conversion: a new dispatch filled from the order, not saved yet.
    startDocument(20, 0);
    Documents::StartDispatchFromSource(order);

    QProcess child;
    ASSERT_NO_FATAL_FAILURE(
        startChild(child, {s("convert"), QString::number(order)}, s("converted")));
    ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(10000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const qint64 winner = value("SELECT BL_bill FROM Fbills WHERE Bl_SerNo = :s",
                                {{s("s"), order}}).toLongLong();
    ASSERT_GT(winner, 0);
    const int documents = count("Fbills");

    Documents::SourcePicks picks;
    try {
        Core::TAcntKaed kaed;
        Documents::SaveDispatch(kaed, order, picks);
        ADD_FAILURE() << "the order was converted twice";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(),
                  s("المستند المصدر رقم 7 حُوّل إلى مستند آخر أو ألغي، لا يمكن الحفظ"));
    }
    EXPECT_EQ(count("Fbills"), documents);
    EXPECT_EQ(value("SELECT BL_bill FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), order}})
                  .toLongLong(), winner);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s AND Or_bill = :w",
                    {{s("s"), order}, {s("w"), winner}}).toInt(), 1);
    expectBooksAgree();
}
