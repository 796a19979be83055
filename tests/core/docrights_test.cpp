/*
 * Checks how the logged-in user's rights decide what he may do with a document, first as the
 * buttons a window has to disable, then as refusals by the engine routines. One fixture writes
 * users and right rows straight into the users file and asks the rights functions about them. The
 * other prepares a document as user 1, switches to the user under test, tries one action and
 * compares the stored rows with what his right allows. The current user and document type are
 * shared state, so a case sets both before it acts.
 */
#include "postingfixture.h"

#include "core/docrights.h"
#include "core/documentedits.h"

#include <QStringList>

using namespace Core;

// Adds users 7 and 8 with their right rows. User 1, whom the cases treat as the administrator, is
// not added here and must already exist after the base set-up.
class DocRightsTest : public BusinessTest
{
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        Platform::Connection &users = dm1f->ADOGroupsUsers;
        // All and Add are quoted because they are SQL keywords. BCode is the document type a row
        // speaks for, so user 7 has rights on types 1, 3 and 57 and on no other. Type 58 is given
        // to user 8 alone, which lets a case show that his row does not help user 7.
        users.executeScript(s(
            "INSERT INTO Users (Code, Name, Admin) VALUES ('7', 'كاتب', 0), ('8', 'محاسب', 0);"
            "INSERT INTO UserFinDetail (UCode, BCode, \"All\", \"Add\", \"Edit\", ReNum, UpdPrices) VALUES"
            " ('7', 1, 1, 0, 0, 0, 0),"      // everything on sales bills
            " ('7', 3, 0, 1, 0, 1, 0),"      // purchases: add and renumber
            " ('7', 57, 0, 0, 1, 0, 1),"     // receipts: edit and change prices
            " ('8', 58, 1, 1, 1, 1, 1);"));  // another user's row
    }
};

TEST_F(DocRightsTest, RightsComeOnlyFromTheUsersOwnRowOfTheType)
{
    const QStringList none;
    const QStringList noAdd{s("BNew")};
    const QStringList noEdit{s("BEdit"), s("BDel")};
    const QStringList nothing{s("BNew"), s("BEdit"), s("BDel")};
    // The disabled list is compared in order, so the names must stand as ApplyDocRights reports
    // them: BNew, BEdit, BDel. The Edit right governs both BEdit and BDel, as the type 3 row
    // shows.
    const struct { const char *user; int type; QStringList disabled; bool renumber; bool prices;
                   bool hasRights; } cases[] = {
        {"1", 58, none, true, true, true},        // the administrator, without any row
        {"7", 1, none, true, true, true},         // All
        {"7", 3, noEdit, true, false, true},
        {"7", 57, noAdd, false, true, true},
        {"7", 58, nothing, false, false, false},  // no row of his own: no right
        {"7", 11, nothing, false, false, false},
        {"", 1, nothing, false, false, false},    // nobody logged in
        {"9", 58, nothing, false, false, false},  // a user who is not in Users
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("user %1 type %2").arg(QLatin1String(c.user)).arg(c.type).toStdString());
        dm1f->CurUserCode = s(c.user);
        dm->DocType = c.type;
        // Both flags start as the opposite of what is expected, so a pass proves that
        // ApplyDocRights wrote them. For type 3, CanRenumber starts false and must become true,
        // while CanEditPrices starts true and must become false.
        dm->CanRenumber = !c.renumber;
        dm->CanEditPrices = !c.prices;
        QStringList disabled;
        const DocRights rights = ApplyDocRights([&disabled](const QString &button) {
            disabled.append(button);
        });
        EXPECT_EQ(disabled, c.disabled);
        EXPECT_EQ(rights.canAdd, !c.disabled.contains(s("BNew")));
        EXPECT_EQ(rights.canEdit, !c.disabled.contains(s("BEdit")));
        EXPECT_EQ(dm->CanRenumber, c.renumber);
        EXPECT_EQ(dm->CanEditPrices, c.prices);
        // Emptied first, so that the text read below can come only from HasDocRights.
        m_messages.clear();
        // One right of the type is enough here: user 7 may only add and renumber on type 3, and
        // the answer is still true with no message.
        EXPECT_EQ(HasDocRights(), c.hasRights);
        EXPECT_EQ(m_messages.lastText(),
                  c.hasRights ? QString()
                              : s("ليس لديك صلاحيات التعامل مع المستند") + QLatin1Char('\n')
                                    + s("راجع الصلاحيات من مدير النظام"));
    }
}

// A users file that cannot be read grants no right: renumbering and price changes stay off
// whatever they were, the buttons go off and the error goes on to the window.
TEST_F(DocRightsTest, AUsersFileThatCannotBeReadGrantsNothing)
{
    // Two tables and two users make four rounds. One of them succeeds: user 1 with UserFinDetail
    // gone.
    for (const char *table : {"Users", "UserFinDetail"}) {
        for (const char *user : {"1", "7"}) {
            SCOPED_TRACE(QStringLiteral("%1 unreadable, user %2").arg(QLatin1String(table),
                                                                      QLatin1String(user))
                             .toStdString());
            dm1f->CurUserCode = s(user);
            dm->DocType = 1;
            // Both start as granted, so a flag left untouched by the failure would show up as
            // still true.
            dm->CanRenumber = true;
            dm->CanEditPrices = true;
            Platform::Connection &users = dm1f->ADOGroupsUsers;
            // Renaming makes a query that names the table fail while its rows are kept, so the
            // table can be put back at the end of the round.
            users.execute(s("ALTER TABLE %1 RENAME TO Unreadable").arg(QLatin1String(table)));
            QStringList disabled;
            const bool administrator = QLatin1String(user) == QLatin1String("1");
            // The administrator is known from his Users row alone.
            if (administrator && QLatin1String(table) == QLatin1String("UserFinDetail")) {
                EXPECT_NO_THROW(ApplyDocRights([&](const QString &b) { disabled.append(b); }));
                EXPECT_TRUE(disabled.isEmpty());
            } else {
                // The list is captured by reference and outlives the exception, so it shows that
                // the buttons were switched off before the error left ApplyDocRights.
                EXPECT_THROW(ApplyDocRights([&](const QString &b) { disabled.append(b); }),
                             Platform::DatabaseError);
                EXPECT_EQ(disabled, (QStringList{s("BNew"), s("BEdit"), s("BDel")}));
                EXPECT_FALSE(dm->CanRenumber);
                EXPECT_FALSE(dm->CanEditPrices);
                // The direct questions pass the error on too; a plain "no" would hide from the
                // caller that the rights could not be read.
                EXPECT_THROW(DocRightsOf(1), Platform::DatabaseError);
                EXPECT_THROW(MayChangePrices(1), Platform::DatabaseError);
                EXPECT_THROW(RequireDocAction(1, DocAction::Add), Platform::DatabaseError);
            }
            // The next round needs the table under its own name. The checks above are EXPECT, not
            // ASSERT, so a failed one still lets the loop reach this line.
            users.execute(s("ALTER TABLE Unreadable RENAME TO %1").arg(QLatin1String(table)));
        }
    }
}

// The engine routines check the logged-in user's right themselves, whatever a window's buttons
// showed: a save, a cancel or restore, an erase that the user may not do writes nothing.
class DocRightsInTheEngineTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // User 7 gets no row for type 2, which serves the case without any right. Type 250 stands
        // for the journal entries, where Preview must not be enough to cancel one.
        addUser("7", {{1, Right::All}, {3, Right::Add}, {4, Right::Edit}, {250, Right::Preview}});
    }

    // A new document of `type` with one line of 100, as its window starts it, not yet saved.
    void document(int type)
    {
        startDocument(type, type == 1 || type == 2 ? Customer : Supplier);
        // The third argument is 2 where goods leave, a sale (1) or a purchase return (4), and 1
        // for the other types.
        addLine(1, 100, type == 1 || type == 4 ? 2 : 1);
        setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
    }

    bool exists(qint64 serial)
    {
        return value("SELECT 1 FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}}).isValid();
    }
    // Cancelled entries stay in AcDaly with Deleted set, so this falls to 0 on a cancel as well as
    // on an erase.
    int liveEntries(qint64 serial)
    {
        return value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s AND Deleted = 0",
                     {{s("s"), serial}}).toInt();
    }
    QString note(qint64 serial)
    {
        return value("SELECT Bl_note FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}})
            .toString();
    }
};

// A case runs in four steps: user 1 prepares the document, the user under test acts, the stored
// rows are checked, and user 1 clears up for the next case.
TEST_F(DocRightsInTheEngineTest, EachRoutineChecksTheRightItself)
{
    enum class Action { SaveNew, SaveChange, Cancel, Restore, Erase, CancelEntry };
    const struct
    {
        const char *name;
        const char *user;
        int type;
        Action action;
        bool allowed;
    } cases[] = {
        {"all rights: a new sale", "7", 1, Action::SaveNew, true},
        {"all rights: a changed sale", "7", 1, Action::SaveChange, true},
        {"all rights: cancel", "7", 1, Action::Cancel, true},
        {"all rights: no erase without being an administrator", "7", 1, Action::Erase, false},
        {"add only: a new purchase", "7", 3, Action::SaveNew, true},
        {"add only: no change", "7", 3, Action::SaveChange, false},
        {"add only: no cancel", "7", 3, Action::Cancel, false},
        {"add only: no restore", "7", 3, Action::Restore, false},
        {"edit only: no new purchase return", "7", 4, Action::SaveNew, false},
        {"edit only: a changed purchase return", "7", 4, Action::SaveChange, true},
        {"edit only: restore", "7", 4, Action::Restore, true},
        {"no row of the type: no change", "7", 2, Action::SaveChange, false},
        {"journal entries on preview only: no cancel of an entry", "7", 1, Action::CancelEntry,
         false},
        {"the administrator cancels an entry", "1", 1, Action::CancelEntry, true},
        {"the administrator erases", "1", 3, Action::Erase, true},
    };
    const QString refusal = noRightsMessage();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logInAs("1");
        document(c.type);
        qint64 serial = current();
        // A new document stays unsaved, so that the save under test is its first. The other
        // actions need a stored document to work on.
        if (c.action != Action::SaveNew) {
            save();
            serial = current();
            if (c.action == Action::Restore)
                dm->BillMarkDeleted(true);
            // The note is typed but not saved; whether it reaches the file depends on the save
            // made by the user under test.
            if (c.action == Action::SaveChange)
                setColumn("Bl_note", s("معدل"));
        }
        const int entries = liveEntries(serial);

        logInAs(c.user);
        bool refused = false;
        try {
            switch (c.action) {
            case Action::SaveNew:
            case Action::SaveChange: save(); break;
            case Action::Cancel: dm->BillMarkDeleted(true); break;
            case Action::Restore: dm->BillMarkDeleted(false); break;
            case Action::Erase: EraseDocument(); break;
            case Action::CancelEntry:
                dm->AcKaedMarkDeleted(dm->fbills.field(s("Bl_rcrd")).asLongLong(), true);
                break;
            }
        } catch (const Platform::RuleError &error) {
            // Only a RuleError counts as a refusal. Another exception is not caught here and fails
            // the test.
            refused = true;
            EXPECT_EQ(error.userMessage(), refusal);
        }
        EXPECT_EQ(!refused, c.allowed);
        if (c.action == Action::SaveNew && !refused)
            serial = current();   // a new document gets its serial when it is saved

        switch (c.action) {
        case Action::SaveNew:
            EXPECT_EQ(liveEntries(serial), c.allowed ? 1 : 0);
            break;
        case Action::SaveChange:
            EXPECT_EQ(note(serial), c.allowed ? s("معدل") : QString());
            break;
        case Action::Cancel:
        case Action::CancelEntry:
            // A refused cancel must leave the number of live entries as it was before the attempt,
            // not merely above zero.
            EXPECT_EQ(liveEntries(serial), c.allowed ? 0 : entries);
            break;
        case Action::Restore:
            EXPECT_EQ(liveEntries(serial), c.allowed ? 1 : 0);
            break;
        case Action::Erase:
            EXPECT_EQ(exists(serial), !c.allowed);
            break;
        }

        logInAs("1");
        DropDocumentEdits();   // a refused document is left without saving
        // Nothing is stored after a refused new document or an allowed erase, so there is nothing
        // to remove. Otherwise the filter is cleared first, because it could hide the row from
        // locate.
        if (exists(serial)) {
            dm->fbills.setFilter(QString());
            ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), serial));
            EraseDocument();
        }
        // An ASSERT, because a document left behind would distort the counts of the cases that
        // follow.
        ASSERT_EQ(count("Fbills"), 0);
        expectBooksAgree();
    }
}
