#include "crashchild.h"
#include "postingfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <signal.h>

// A process that saves, re-saves, cancels, erases documents and cashes cheques (crashchild.cpp)
// is killed with SIGKILL at random moments, several times over; afterwards the company file is
// sound and its books whole.
class CrashSafetyTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // Item 30 is made to order from items 11 and 12.
        db().executeScript(s(
            "INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL, M_SALEAC) VALUES "
            "(30, 'منتج', 0, 0, 0, 4102), (11, 'أ', 0, 100, 100, NULL), "
            "(12, 'ب', 0, 100, 100, NULL);"
            "INSERT INTO MakerMast (MK_SANF, MK_TYPE, MK_AUTO) VALUES (30, 1, 1);"
            "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) "
            "VALUES (30, 1, 11, 0.5), (30, 1, 12, 2);"));
        m_log = m_folder.filePath(s("crash.log"));
    }

    QStringList logLines()
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Runs the child until it reports `ready` for the `round`th time, lets it work for a random
    // while and kills it. Fails when the child ends by itself.
    void runAndKill(int round, QRandomGenerator &random)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(s(DAFATIR_CRASH_CHILD), {root, m_log});
        ASSERT_TRUE(child.waitForStarted(5000));
        QElapsedTimer waiting;
        waiting.start();
        while (logLines().count(s("ready 0")) < round && waiting.elapsed() < 10000) {
            if (child.state() != QProcess::Running)
                break;
            QThread::msleep(5);
        }
        QThread::msleep(random.bounded(20, 450));
        ASSERT_EQ(child.state(), QProcess::Running)
            << "the child ended by itself: " << child.readAllStandardError().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(5000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the child ended by itself: " << child.readAllStandardError().toStdString();
    }

    int rows(const char *sql) { return value(sql).toInt(); }

    // Starts the child with `arguments` after the data root and the log and waits until its log
    // holds `line`; fails when it ends first or takes too long.
    void startChild(QProcess &child, const QStringList &arguments, const QString &line)
    {
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(s(DAFATIR_CRASH_CHILD), QStringList{root, m_log} + arguments);
        ASSERT_TRUE(child.waitForStarted(5000));
        QElapsedTimer waiting;
        waiting.start();
        while (!logLines().join(u'\n').contains(line) && waiting.elapsed() < 10000) {
            if (child.state() != QProcess::Running)
                break;
            QThread::msleep(5);
        }
        ASSERT_TRUE(logLines().join(u'\n').contains(line))
            << child.readAllStandardError().toStdString();
    }

    // A new sales bill of `quantity` of item 10 at 10, as its window starts and saves it.
    qint64 saveNewSale(double quantity, double cash)
    {
        startDocument(1, Customer);
        addLine(quantity, 10);
        setAmounts({{"Bl_total", quantity * 10}, {"Bl_ntotal", quantity * 10},
                    {"Bl_pay", quantity * 10}});
        setColumn("Bl_CashAc", Cash);
        setAmounts({{"Bl_CashAm", cash}});
        save();
        return current();
    }

    QString m_log;
};

TEST_F(CrashSafetyTest, KillingASavingProcessLeavesTheBooksWhole)
{
    QRandomGenerator random(QRandomGenerator::securelySeeded());
    QElapsedTimer elapsed;
    elapsed.start();
    int rounds = 0;
    while (rounds < 25 && elapsed.elapsed() < 12000) {
        ++rounds;
        SCOPED_TRACE(rounds);
        ASSERT_NO_FATAL_FAILURE(runAndKill(rounds, random));
    }

    // The file, read afresh.
    Platform::Connection fresh;
    fresh.open(db().path());
    EXPECT_EQ(fresh.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
    fresh.close();

    QSet<qint64> saved;
    QSet<qint64> erasing;
    int savedCount = 0;
    for (const QString &line : logLines()) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() != 2)
            continue;   // a line cut by the kill
        const qint64 serial = parts[1].toLongLong();
        if (parts[0] == s("saved")) {
            saved.insert(serial);
            ++savedCount;
        } else if (parts[0] == s("erasing")) {
            erasing.insert(serial);
        }
    }
    ASSERT_GE(savedCount, 5) << "the child saved too little to tell anything";

    // A document being typed when the child was killed was never written: there is no draft
    // (a document without its entry, voucher or twin) to clean, and no number was used twice.
    int drafts = 0;
    for (;;) {
        const QVariant draft = value(CrashChild::DraftsSql);
        if (draft.isNull())
            break;
        ++drafts;
        const Platform::Params params{{s("d"), draft}};
        EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :d", params).toInt(), 0);
        EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE (Bl_type = 200 AND Bl_expnc4 = :d) "
                        "OR (Bl_type IN (31, 57) AND ifnull(Bl_dlvry, BL_bill) = :d) "
                        "OR (Bl_SerNo = :d AND BL_bill IS NOT NULL)", params).toInt(), 0);
        dm->fbills.setFilter(QString());
        if (dm->fbills.isActive())
            dm->fbills.requery();
        else
            dm->fbills.open();
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), draft));
        Core::EraseDocument();
    }
    EXPECT_EQ(drafts, 0);
    EXPECT_GE(logLines().filter(s("typing ")).size(), 1);
    EXPECT_EQ(rows("SELECT count(*) FROM (SELECT Bl_num FROM Fbills WHERE Bl_type IN (1, 11) "
                   "GROUP BY Bl_num HAVING count(*) > 1)"), 0);
    for (const char *type : {"3", "30"})
        EXPECT_EQ(value((QStringLiteral("SELECT count(*) FROM (SELECT Bl_num FROM Fbills WHERE "
                                        "Bl_type = %1 GROUP BY Bl_num HAVING count(*) > 1)")
                             .arg(QLatin1String(type))).toUtf8().constData()).toInt(), 0)
            << type;

    // Every entry balances; every line belongs to an entry and every entry to a document.
    EXPECT_EQ(rows("SELECT count(*) FROM (SELECT Tr_DlSerNo FROM AcTran GROUP BY Tr_DlSerNo "
                   "HAVING round(total(CASE Tr_type WHEN 1 THEN Tr_Amnt1 ELSE -Tr_Amnt1 END), 2) "
                   "<> 0)"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM AcTran WHERE Tr_DlSerNo NOT IN (SELECT Dl_SerNo FROM "
                   "AcDaly)"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo NOT IN (SELECT Bl_SerNo FROM "
                   "Fbills)"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM AcDaly d WHERE NOT EXISTS (SELECT 1 FROM AcTran t "
                   "WHERE t.Tr_DlSerNo = d.Dl_SerNo)"), 0);
    for (const char *child : {"Fborder WHERE Or_BlSerNo", "Checks WHERE Ch_BlSerNo"})
        EXPECT_EQ(value((QStringLiteral("SELECT count(*) FROM %1 NOT IN (SELECT Bl_SerNo FROM "
                                        "Fbills)").arg(QLatin1String(child))).toUtf8().constData())
                      .toInt(), 0) << child;

    // Every posted document has its one whole entry, cancelled with it or not.
    EXPECT_EQ(rows("SELECT count(*) FROM Fbills b WHERE b.Bl_type IN (1, 3, 57) AND NOT EXISTS "
                   "(SELECT 1 FROM AcDaly d WHERE d.Dl_SerNo = b.Bl_rcrd "
                   "AND d.Dl_BlSerNo = b.Bl_SerNo)"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM Fbills b JOIN AcDaly d ON d.Dl_SerNo = b.Bl_rcrd "
                   "WHERE round((SELECT total(Tr_Amnt1) FROM AcTran WHERE Tr_DlSerNo = d.Dl_SerNo "
                   "AND Tr_type = 1) - CASE b.Bl_type WHEN 57 THEN ifnull(b.Bl_vatam, 0) + "
                   "ifnull(b.Bl_total, 0) ELSE b.Bl_pay2 END, 2) <> 0"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM (SELECT Dl_BlSerNo FROM AcDaly "
                   "WHERE ifnull(Dl_ChckNo, 0) = 0 GROUP BY Dl_BlSerNo HAVING count(*) > 1)"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM AcDaly d JOIN Fbills b ON b.Bl_SerNo = d.Dl_BlSerNo "
                   "WHERE d.Deleted <> b.Deleted"), 0);

    // A bill's cash part is its voucher, and the voucher's bill is there.
    EXPECT_EQ(rows("SELECT count(*) FROM Fbills b WHERE b.Bl_type = 1 AND (CASE WHEN "
                   "ifnull(b.Bl_CashAm, 0) > 0 THEN NOT EXISTS (SELECT 1 FROM Fbills v WHERE "
                   "v.Bl_SerNo = b.BL_bill AND v.Bl_type = 57 AND v.BL_bill = b.Bl_SerNo AND "
                   "v.Bl_vatam = b.Bl_CashAm AND v.Deleted = b.Deleted) "
                   "ELSE b.BL_bill IS NOT NULL END)"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM Fbills v WHERE v.Bl_type = 57 AND v.BL_bill IS NOT NULL "
                   "AND NOT EXISTS (SELECT 1 FROM Fbills b WHERE b.Bl_SerNo = v.BL_bill "
                   "AND b.BL_bill = v.Bl_SerNo)"), 0);

    // A transfer has one twin with as many lines; a sale line of a product has its operation.
    EXPECT_EQ(rows("SELECT count(*) FROM Fbills t WHERE t.Bl_type = 30 AND (SELECT count(*) FROM "
                   "Fbills w WHERE w.Bl_type = 31 AND w.Bl_dlvry = t.Bl_SerNo AND t.Bl_dlvry = "
                   "w.Bl_SerNo AND w.Deleted = t.Deleted AND (SELECT count(*) FROM Fborder "
                   "WHERE Or_BlSerNo = w.Bl_SerNo) = (SELECT count(*) FROM Fborder WHERE "
                   "Or_BlSerNo = t.Bl_SerNo)) <> 1"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM Fbills w WHERE w.Bl_type = 31 AND NOT EXISTS "
                   "(SELECT 1 FROM Fbills t WHERE t.Bl_SerNo = w.Bl_dlvry AND t.Bl_type = 30)"),
              0);
    EXPECT_EQ(rows("SELECT count(*) FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
                   "WHERE b.Bl_type = 1 AND o.Or_InvNum = 30 AND NOT EXISTS (SELECT 1 "
                   "FROM Fbills m WHERE m.Bl_SerNo = o.Or_dlvry AND m.Bl_type = 200 "
                   "AND m.Bl_expnc4 = b.Bl_SerNo AND m.Bl_dlvry = o.Or_SerNo "
                   "AND m.Deleted = b.Deleted)"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM Fbills m WHERE m.Bl_type = 200 AND NOT EXISTS (SELECT 1 "
                   "FROM Fborder o WHERE o.Or_SerNo = m.Bl_dlvry AND o.Or_BlSerNo = m.Bl_expnc4)"),
              0);

    // Every document the child saved and did not go on to erase is there.
    for (qint64 serial : std::as_const(saved)) {
        if (erasing.contains(serial))
            continue;
        EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}})
                      .toInt(), 1) << serial;
    }

    // The stored balances of accounts and items agree with the entries and the lines.
    expectBooksAgree();
}

// A process killed while a bill is being typed leaves nothing of it: no bill, line or stock
// move, and its proposed number is the next bill's, given once.
TEST_F(CrashSafetyTest, AKillWhileTypingLeavesNothingAndNoNumberIsGivenTwice)
{
    db().execute(s("UPDATE Counters SET LNo = 6 WHERE Counter_No = 1"));
    const double stockBefore = stock(10);
    QProcess child;
    ASSERT_NO_FATAL_FAILURE(startChild(child, {s("type")}, s("typing 7")));
    // Meanwhile the bill being typed there counts nowhere here.
    EXPECT_EQ(count("Fbills"), 0);
    EXPECT_EQ(count("Fborder"), 0);
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();

    Platform::Connection fresh;
    fresh.open(db().path());
    EXPECT_EQ(fresh.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
    EXPECT_EQ(fresh.scalar(s("SELECT count(*) FROM Fbills")).toInt(), 0);
    fresh.close();
    EXPECT_DOUBLE_EQ(stock(10), stockBefore);

    dm->BillHPay = true;
    saveNewSale(2, 0);
    EXPECT_EQ(dm->fbills.field(s("Bl_num")).asFloat(), 7);
    saveNewSale(1, 0);
    EXPECT_EQ(dm->fbills.field(s("Bl_num")).asFloat(), 8);
    EXPECT_DOUBLE_EQ(stock(10), stockBefore - 3);
    expectBooksAgree();
}

// Two users re-save one bill: the second, whose row is stale, is refused with a message naming
// the bill and who saved it, and is shown the bill as stored; the first user's change stands
// (the bill has no cash voucher any more) and a save made after the re-read goes through.
TEST_F(CrashSafetyTest, ASecondSaveOfABillAnotherProcessChangedIsRefusedAndReread)
{
    dm->BillHPay = true;
    const qint64 bill = saveNewSale(4, 15);
    const qint64 voucher = value("SELECT BL_bill FROM Fbills WHERE Bl_SerNo = :s",
                                 {{s("s"), bill}}).toLongLong();
    ASSERT_GT(voucher, 0);
    const double number = dm->fbills.field(s("Bl_num")).asFloat();

    // This user opens the bill and changes its cash part; meanwhile the other saves it.
    dm->NewRecordMode = false;
    setAmounts({{"Bl_CashAm", 20}});
    QProcess child;
    ASSERT_NO_FATAL_FAILURE(
        startChild(child, {s("resave"), QString::number(bill)}, QStringLiteral("saved %1").arg(bill)));
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_SerNo = :v", {{s("v"), voucher}})
                  .toInt(), 0);

    try {
        save();
        ADD_FAILURE() << "the other user's save was written over";
    } catch (const Platform::StaleRowError &error) {
        const QString message = error.userMessage();
        EXPECT_TRUE(message.contains(QStringLiteral("رقم %1").arg(number))) << message.toStdString();
        EXPECT_TRUE(message.contains(s("المستخدم 2"))) << message.toStdString();
    }
    // Nothing of the refused save was written, and the bill is shown as stored now.
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 57").toInt(), 0);
    EXPECT_EQ(value("SELECT ifnull(Bl_CashAm, 0) FROM Fbills WHERE Bl_SerNo = :s",
                    {{s("s"), bill}}).toDouble(), 0);
    EXPECT_EQ(current(), bill);
    EXPECT_FALSE(dm->fbills.hasHeldEdits());
    EXPECT_EQ(dm->fbills.field(s("Bl_CashAm")).asFloat(), 0);
    EXPECT_TRUE(dm->fbills.field(s("BL_bill")).isNull());
    expectBooksAgree();

    // Changed again on what is stored, it saves.
    setAmounts({{"Bl_CashAm", 20}});
    save();
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 57 AND Bl_vatam = 20").toInt(),
              1);
    expectBooksAgree();
}
