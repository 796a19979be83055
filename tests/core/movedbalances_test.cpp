#include "businessfixture.h"

#include "core/balances.h"
#include "core/documentlinks.h"
#include "core/journalwriter.h"
#include "platform/rounding.h"

#include <QRandomGenerator>

#include <map>
#include <optional>
#include <set>

using namespace Core;

// A long seeded run of what changes journal lines (posting, reposting with other lines and
// dates, cancelling and restoring documents and entries, erasing, batches of entries, rows
// changed by another program) on a small chart; after each step every account the step touched
// stores what its re-balance gives at that moment, and every other account what it stored.
class MovedBalancesTest : public BusinessTest
{
protected:
    static constexpr double Foreign = 3101;   // kept in dollars
    const std::vector<double> accounts{1101, 1102, 2101, 2102, 4101, 4102, 5101, Foreign};

    void SetUp() override
    {
        BusinessTest::SetUp();
        addCurrency(2, "دولار");
        for (double account : accounts)
            addAccount(account, "حساب", account == Foreign ? 2 : 1, account == 1101 ? 50 : 0,
                       account == Foreign ? 10 : 0);
    }

    double amount()
    {
        // Mostly cents; now and then a large amount or one of a tenth of a cent.
        const int kind = int(random.bounded(20));
        if (kind == 0)
            return double(random.bounded(100000000)) + 0.25;
        if (kind == 1)
            return double(1 + random.bounded(100000)) / 1000;
        return double(1 + random.bounded(100000)) / 100;
    }

    QDate date() { return QDate(2026, 1, 1).addDays(int(random.bounded(40))); }

    double anyAccount() { return accounts[random.bounded(int(accounts.size()))]; }

    // A buffer of two to five lines, the first on `partner`.
    void fill(TAcntKaed &kaed, double partner)
    {
        const int count = 2 + int(random.bounded(4));
        for (int i = 0; i < count; ++i) {
            const double account = i == 0 ? partner : anyAccount();
            const int side = 1 + int(random.bounded(2));
            const int index = FindKaedLine(account, side, random.bounded(2) == 0, kaed);
            const double local = amount();
            kaed.KdAcNum[size_t(index)] = account;
            kaed.KdLnCur[size_t(index)] = account == Foreign ? 2 : 1;
            // The dollar amount sometimes unrounded, as a document amount may be.
            const double foreign = account != Foreign ? 0
                : random.bounded(2) == 0 ? Platform::roundTo(local / 3.75, 2) : local / 3.7;
            AddKaedLineAmounts(kaed, index, side, Platform::roundTo(local, dm->LocalDecimals),
                               foreign);
        }
    }

    // Posts the current document with new lines, as a posting routine does.
    void post(double partner)
    {
        TAcntKaed kaed;
        ClearKaed(kaed, true);
        DatasetTransaction tx = journalTransaction();
        WriteKaedHeader(kaed);
        fill(kaed, partner);
        WriteKaedLines(kaed);
        tx.commit();
    }

    void goTo(qint64 serial)
    {
        dm->fbills.setFilter(QString());
        dm->fbills.requery();
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), serial));
    }

    qint64 anyOf(const std::vector<qint64> &serials)
    {
        return serials[random.bounded(int(serials.size()))];
    }

    std::vector<qint64> rows(const char *sql)
    {
        std::vector<qint64> serials;
        Platform::Statement statement(db(), s(sql));
        while (statement.next())
            serials.push_back(statement.value(0).toLongLong());
        return serials;
    }

    // Every line as stored, with its account: what tells the accounts a step touched.
    std::map<qint64, std::pair<double, QString>> lines()
    {
        std::map<qint64, std::pair<double, QString>> result;
        Platform::Statement statement(
            db(), s("SELECT t.Tr_SerNo, t.Tr_Num, t.Tr_type || '/' || t.Tr_Amnt1 || '/' || "
                    "ifnull(t.Tr_Amnt2, '') || '/' || t.Tr_Deleted || '/' || ifnull(t.Tr_Date, '') "
                    "|| '/' || ifnull(d.Dl_rcrd, '') FROM AcTran t LEFT JOIN AcDaly d "
                    "ON d.Dl_SerNo = t.Tr_DlSerNo"));
        while (statement.next())
            result[statement.value(0).toLongLong()] = {statement.value(1).toDouble(),
                                                       statement.value(2).toString()};
        return result;
    }

    // The stored figures of every account, by account.
    std::map<double, QVariantList> figures()
    {
        std::map<double, QVariantList> result;
        Platform::Statement statement(
            db(), s("SELECT MS_NUM, MS_DBBAL, MS_CRBAL, MS_DBBAL2, MS_CRBAL2, MS_LBAL, MS_LBAL2, "
                    "MS_LDSALE, MS_LRSALE, MS_LDPURE, MS_LRPURE, MS_LDATE, MS_LRCRD FROM Facmast"));
        while (statement.next()) {
            QVariantList row;
            for (int i = 1; i < statement.columnCount(); ++i)
                row.append(statement.value(i));
            result[statement.value(0).toDouble()] = row;
        }
        return result;
    }

    // What the re-balance of each of `touched` stores now, the others as stored: read inside a
    // transaction rolled back.
    std::map<double, QVariantList> rebuilt(const std::set<double> &touched)
    {
        DatasetTransaction tx(db(), {&dm->facmast});
        dm->facmast.requery();
        for (double account : touched)
            if (dm->facmast.locate(s("MS_NUM"), account))
                RecalcAccountBalance();
        return figures();
    }

    // Figures exactly, but the account-currency sums (of amounts a document may leave
    // unrounded, added in another order by the re-balance) to the unit of their `decimals`; an
    // empty one apart from 0.
    static bool same(const QVariant &a, const QVariant &b, std::optional<int> decimals)
    {
        const bool aNull = !a.isValid() || a.isNull();
        const bool bNull = !b.isValid() || b.isNull();
        if (aNull || bNull)
            return aNull && bNull;
        if (decimals)
            return Platform::roundTo(a.toDouble(), *decimals)
                == Platform::roundTo(b.toDouble(), *decimals);
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
            return a.toString() == b.toString();
        return a.toDouble() == b.toDouble();
    }

    QRandomGenerator random{20260419};
};

// The long run with amounts of the company's local decimals: the local sums moved are, to the
// last bit, those the re-balance adds up.
class MovedBalancesRunTest : public MovedBalancesTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(MovedBalancesRunTest, EveryStepLeavesWhatTheRebalanceGives)
{
    dm->LocalDecimals = GetParam();
    qint64 documentNumber = 0;
    for (int step = 0; step < 1200; ++step) {
        const std::map<qint64, std::pair<double, QString>> linesBefore = lines();
        const std::map<double, QVariantList> before = figures();
        const std::vector<qint64> documents = rows("SELECT Bl_SerNo FROM Fbills");
        const std::vector<qint64> batchEntries =
            rows("SELECT Dl_SerNo FROM AcDaly WHERE ifnull(Dl_BlSerNo, 0) = 0");
        const int kind = int(random.bounded(100));
        QString what;
        bool byAnotherProgram = false;
        std::set<double> touched;   // the accounts of the step's lines, and a posting's partner
        if (kind < 35 || documents.empty()) {
            what = s("post");
            const double partner = anyAccount();
            addDocument(random.bounded(2) == 0 ? 1 : 3, double(++documentNumber), date(), partner);
            post(partner);
            touched.insert(partner);
        } else if (kind < 55) {
            what = s("repost");
            const qint64 document = anyOf(documents);
            goTo(document);
            if (random.bounded(2) == 0) {
                dm->fbills.edit();
                dm->fbills.field(s("Bl_date")).setValue(date());
                dm->fbills.post();
            }
            const double partner = dm->fbills.field(s("Bl_acno")).asFloat();
            post(partner);
            touched.insert(partner);
        } else if (kind < 70) {
            what = s("cancel or restore");
            goTo(anyOf(documents));
            dm->BillMarkDeleted(!dm->fbills.field(s("Deleted")).asBool());
        } else if (kind < 76) {
            what = s("erase");
            goTo(anyOf(documents));
            EraseDocument();
        } else if (kind < 86) {
            what = s("batch");
            DatasetTransaction tx = journalTransaction();
            EntryBatch batch;
            const int count = 1 + int(random.bounded(3));
            for (int i = 0; i < count; ++i) {
                TAcntKaed kaed;
                ClearKaed(kaed, true);
                kaed.KdType = 249;
                fill(kaed, anyAccount());
                batch.write(kaed, date(), QVariant());
            }
            batch.finish();
            tx.commit();
        } else if (kind < 93 && !batchEntries.empty()) {
            const qint64 entry = anyOf(batchEntries);
            const int choice = int(random.bounded(4));
            if (choice < 2) {
                what = s("entry cancelled or restored");
                dm->AcKaedMarkDeleted(entry, value("SELECT Deleted FROM AcDaly WHERE Dl_SerNo = :s",
                                                   {{s("s"), entry}}).toInt() == 0);
            } else if (choice == 2) {
                what = s("entry emptied");
                DatasetTransaction tx = journalTransaction();
                RewriteKaedLines(entry);
                tx.commit();
            } else {
                what = s("entry deleted");
                DatasetTransaction tx = journalTransaction();
                DeleteKaed(entry);
                tx.commit();
            }
        } else {
            // Rows changed by another program: nothing is re-balanced, the next step on those
            // accounts sums their lines again.
            what = s("changed by another program");
            byAnotherProgram = true;
            // A line picked by the run's own generator: the run is the same each time.
            const qint64 line = anyOf(rows("SELECT Tr_SerNo FROM AcTran ORDER BY Tr_SerNo"));
            what += QStringLiteral(" (line %1)").arg(line);
            switch (random.bounded(4)) {
            case 0:
                db().execute(s("UPDATE AcTran SET Tr_Amnt1 = Tr_Amnt1 + 1 WHERE Tr_SerNo = :l"),
                             {{s("l"), line}});
                break;
            case 1:
                db().execute(s("UPDATE AcDaly SET Dl_Date = :d WHERE Dl_SerNo = (SELECT "
                               "Tr_DlSerNo FROM AcTran WHERE Tr_SerNo = :l)"),
                             {{s("d"), QString(date().toString(Qt::ISODate) + s(" 10:00:00"))},
                              {s("l"), line}});
                break;
            case 2:
                db().execute(s("UPDATE AcDaly SET Dl_rcrd = Dl_rcrd + 1000 WHERE Dl_SerNo = "
                               "(SELECT Tr_DlSerNo FROM AcTran WHERE Tr_SerNo = :l)"),
                             {{s("l"), line}});
                break;
            default:
                db().execute(s("UPDATE Facmast SET MS_DBBAL = MS_DBBAL + 1 WHERE MS_NUM = :a"),
                             {{s("a"), anyAccount()}});
            }
        }
        SCOPED_TRACE(QStringLiteral("step %1: %2").arg(step).arg(what).toStdString());

        // The accounts of the lines the step wrote, removed or changed.
        const std::map<qint64, std::pair<double, QString>> linesAfter = lines();
        for (const auto &[serial, line] : linesBefore)
            if (!linesAfter.contains(serial) || linesAfter.at(serial) != line)
                touched.insert(line.first);
        for (const auto &[serial, line] : linesAfter)
            if (!linesBefore.contains(serial))
                touched.insert(line.first);
        if (byAnotherProgram)
            continue;
        const std::map<double, QVariantList> stored = figures();
        const std::map<double, QVariantList> expected = rebuilt(touched);
        for (const auto &[account, row] : stored) {
            SCOPED_TRACE(account);
            const QVariantList &other = touched.contains(account) ? expected.at(account)
                                                                  : before.at(account);
            for (qsizetype i = 0; i < row.size(); ++i) {
                // MS_DBBAL2, MS_CRBAL2 and MS_LBAL2 to the cent, the others exactly.
                const bool second = i == 2 || i == 3 || i == 5;
                ASSERT_TRUE(same(row[i], other[i], second ? std::optional<int>(2) : std::nullopt))
                    << "figure " << i << ": " << row[i].toString().toStdString() << " beside "
                    << other[i].toString().toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Decimals, MovedBalancesRunTest, ::testing::Values(2, 3));

TEST_F(MovedBalancesTest, APostingListsItsAccountsInStepAndAnyOtherChangeTakesThemOff)
{
    auto listed = [this](double account) {
        return value("SELECT count(*) FROM AcBalanced WHERE Account = :a", {{s("a"), account}})
                   .toInt() == 1;
    };
    addDocument(1, 1, QDate(2026, 1, 5), 2101);
    post(2101);
    const qint64 line = value("SELECT min(Tr_SerNo) FROM AcTran").toLongLong();
    const double account = value("SELECT Tr_Num FROM AcTran WHERE Tr_SerNo = :l",
                                 {{s("l"), line}}).toDouble();
    EXPECT_TRUE(listed(account));
    EXPECT_TRUE(listed(2101));
    // Changed behind the program's back: a line, the entry's number, the account's figures.
    const char *const changes[] = {
        "UPDATE AcTran SET Tr_Amnt1 = Tr_Amnt1 + 1 WHERE Tr_SerNo = :l",
        "UPDATE AcDaly SET Dl_rcrd = Dl_rcrd + 7 WHERE Dl_SerNo = (SELECT Tr_DlSerNo FROM AcTran "
        "WHERE Tr_SerNo = :l)",
        "UPDATE Facmast SET MS_CRBAL = MS_CRBAL + 1 WHERE MS_NUM = (SELECT Tr_Num FROM AcTran "
        "WHERE Tr_SerNo = :l)",
    };
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        RebalanceAllAccounts();
        ASSERT_TRUE(listed(account));
        db().execute(s(change), {{s("l"), line}});
        EXPECT_FALSE(listed(account));
    }
    // Re-posted, the account is summed again and listed once more.
    post(2101);
    EXPECT_TRUE(listed(2101));
}
