/*
 * Checks logging in and out with the session, data modules and message service of StartUpFixture:
 * which pairs are accepted, when failures end the program, which rights apply and what logging out
 * clears. Failures add up across successful logins within a test, so the order of attempts
 * matters. The tests rely on a user 1 with password 1234 being there already, and add others where
 * they need them.
 */
#include "core/databasefiles.h"
#include "tests/core/startupfixture.h"

using Result = Core::UserSession::Result;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The same text answers an unknown user and a wrong password.
const QString WrongPair = s("تأكد من رقم المستخدم و كلمة المرور");

} // namespace

class UserSessionTest : public StartUpFixture
{
};

TEST_F(UserSessionTest, AnEmptyBoxCountsNothing)
{
    EXPECT_EQ(session.logIn(QString(), s("1234")), Result::Incomplete);
    EXPECT_EQ(session.logIn(s("1"), QString()), Result::Incomplete);
    EXPECT_EQ(session.failures(), 0);
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

TEST_F(UserSessionTest, TheThirdWrongPairEndsTheProgramAfterItsMessage)
{
    const struct { const char *user; const char *password; } attempts[] = {
        {"1", "4321"},   // wrong password
        {"9", "1234"},   // no such user
        {"1", "12345"},  // the password is compared whole
    };
    int tried = 0;
    for (const auto &attempt : attempts) {
        SCOPED_TRACE(attempt.password);
        // Checked before each attempt, so a quit after the first or second refusal fails here.
        EXPECT_EQ(quits, 0);
        EXPECT_EQ(session.logIn(s(attempt.user), s(attempt.password)), Result::Refused);
        ++tried;
        EXPECT_EQ(session.failures(), tried);
        EXPECT_EQ(session.remainingAttempts(), 3 - tried);
        EXPECT_EQ(m_messages.shown().size(), tried);
        EXPECT_EQ(m_messages.lastText(), WrongPair);
    }
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(session.isLoggedIn());
    EXPECT_TRUE(dm1f->CurUserCode.isEmpty());
}

TEST_F(UserSessionTest, ASuccessDoesNotResetTheCount)
{
    // Two failures, a success, then a third failure: the count goes from 2 to 3 despite the login
    // between, and the program quits.
    session.logIn(s("1"), s("x"));
    session.logIn(s("1"), s("y"));
    ASSERT_EQ(session.logIn(s("1"), s("1234")), Result::Accepted);
    EXPECT_EQ(session.failures(), 2);
    EXPECT_EQ(dm1f->CurUserCode, s("1"));
    EXPECT_FALSE(dm1f->CurUserName.isEmpty());
    EXPECT_EQ(dm->CurUserCode, s("1"));
    session.logOut();
    EXPECT_EQ(session.logIn(s("1"), s("z")), Result::Refused);
    EXPECT_EQ(quits, 1);
}

// On the Arabic keyboard the number row types Arabic-Indic digits; the user number is a number
// and the password's digits count whichever kind they were typed in.
TEST_F(UserSessionTest, DigitsOfEveryKindLogIn)
{
    // This password is stored in Arabic-Indic digits, so the last two rows test the stored side of
    // the comparison as well as the typed one.
    addUser(s("12"), s("محاسب"), s("٧٨٩"), false, true, false);
    const struct { const char *user; const char *password; const char *code; } logins[] = {
        {"1", "1234", "1"},
        {"١", "١٢٣٤", "1"},     // Arabic-Indic, as the Arabic layout types them
        {"۱", "1234", "1"},     // a Persian user number
        {"1", "١٢٣٤", "1"},
        {"١٢", "789", "12"},    // set with Arabic-Indic digits, typed with Latin ones
        {"12", "٧٨٩", "12"},
    };
    for (const auto &login : logins) {
        SCOPED_TRACE(std::string(login.user) + " / " + login.password);
        ASSERT_EQ(session.logIn(s(login.user), s(login.password)), Result::Accepted);
        // Whichever digits were typed, the code kept is in Latin ones.
        EXPECT_EQ(dm1f->CurUserCode, s(login.code));
        session.logOut();
    }
    // Treating digit kinds alike must not loosen the comparison: 1235 is still not 1234. The
    // accepted logins before it added nothing to the count.
    EXPECT_EQ(session.logIn(s("١"), s("١٢٣٥")), Result::Refused);
    EXPECT_EQ(session.failures(), 1);
}

TEST_F(UserSessionTest, RightsAreThoseOfTheUserWhoLoggedIn)
{
    // Only the middle of the three flags is set, and the checks below find accounting as the one
    // right granted.
    addUser(s("2"), s("محاسب"), s("abc"), false, true, false);
    ASSERT_EQ(session.logIn(s("1"), s("1234")), Result::Accepted);
    EXPECT_TRUE(session.rights().admin);
    session.logOut();
    // Another user's password does not open this user's account.
    EXPECT_EQ(session.logIn(s("2"), s("1234")), Result::Refused);
    ASSERT_EQ(session.logIn(s("2"), s("abc")), Result::Accepted);
    EXPECT_FALSE(session.rights().admin);
    EXPECT_TRUE(session.rights().accounting);
    EXPECT_FALSE(session.rights().payroll);
    EXPECT_EQ(dm1f->CurUserName, s("محاسب"));
}

TEST_F(UserSessionTest, LoggingOutForgetsTheUserAndClosesTheCompany)
{
    ASSERT_EQ(session.logIn(s("1"), s("1234")), Result::Accepted);
    // Opening a company fills the fields that logging out must clear; otherwise the checks for
    // empty values could pass on fields that were never set.
    ASSERT_TRUE(Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("1"), s("الشركة الأولى"),
                                                  root));
    ASSERT_TRUE(dm->IsAdmin);
    int loggedOut = 0;
    QObject::connect(&session, &Core::UserSession::loggedOut, [&loggedOut] { ++loggedOut; });
    session.logOut();
    EXPECT_EQ(loggedOut, 1);
    EXPECT_FALSE(session.isLoggedIn());
    EXPECT_FALSE(session.rights().admin);
    EXPECT_TRUE(dm1f->CurUserCode.isEmpty());
    EXPECT_TRUE(dm->CurUserCode.isEmpty());
    EXPECT_TRUE(dm1f->CurGroupCode.isEmpty());
    EXPECT_TRUE(dm->CurGroupName.isEmpty());
    EXPECT_FALSE(dm->IsAdmin);
    // The accounting connection is not simply closed: it ends up read-only on the empty company's
    // reference file.
    EXPECT_TRUE(dm1f->ADOAccnt.isReadOnly());
    EXPECT_EQ(dm1f->ADOAccnt.path(),
              Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::EmptyCompanyFile));
}
