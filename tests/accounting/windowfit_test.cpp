#include "journalfixture.h"

#include "accounting/taccsearch.h"
#include "accounting/tacbankkaedf.h"
#include "accounting/tackaedf.h"
#include "accounting/tackaedlistf.h"
#include "accounting/tacmastlist.h"
#include "accounting/tbankexpbalf.h"
#include "accounting/tacmastform.h"
#include "accounting/tcurpricef.h"
#include "accounting/tchecklistf.h"
#include "accounting/tchk2bankf.h"
#include "accounting/tcurrencytpf.h"
#include "accounting/tkistsandf.h"
#include "accounting/tsndfrm.h"
#include "accounting/tgetcurpricef.h"
#include "admin/tmenuform.h"
#include "admin/ttanbehatf.h"
#include "core/texportf.h"
#include "core/tfirstform.h"
#include "core/tfrmpreview.h"
#include "core/tgroupuserself.h"
#include "core/tpasswf.h"
#include "core/tscicalcform.h"
#include "core/tweekcal.h"
#include "core/usersession.h"
#include "platform/widgets/formwindow.h"
#include "tests/support/namewhole.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTest>

#include <functional>
#include <memory>

// Every window is usable on a 1280 x 800 screen: data-entry windows come up at the size every
// new window gets on a wide screen (a client area of 784 x 540) with their buttons in sight,
// their pages scrolling where they hold more; the others are no larger than the screen. A list
// or a document with lines grows for its grid to show eight rows, and so does the account card
// for the lists of its pages.
class WindowFitTest : public JournalTest
{
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        dm->ScreenWidth = TestSupport::ScreenWidth;
        dm->AlwaysMaxScrn = false;
        // The account card shows its widest face: a sales representative has a picture and a
        // page of his own.
        db().execute(s("UPDATE Facmast SET Ms_Classif = 6 WHERE MS_NUM = 4101"));
        // The entry index opens on the latest day with entries (without any it says so and
        // closes).
        db().executeScript(s(
            "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_note1, Dl_Cur) "
            "VALUES (1, 1, '2026-03-01', 250, 1, 'إيجار', 1);"
            "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1) VALUES "
            "(1, 1101, 1, 100), (1, 4101, 2, 100);"));
    }

    struct Case
    {
        const char *name;
        std::function<QWidget *()> create;
        bool sizedAsEveryWindow;   // by MyOnFormCreate: 784 x 540
        const char *mainGrid = nullptr;   // a list's grid, which shows eight rows at least
    };

    void check(const Case &c)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window(c.create());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        TestSupport::showWindow(*window);
        if (c.sizedAsEveryWindow) {
            EXPECT_EQ(window->width(), 784);
            EXPECT_EQ(window->height(), 540);
        }
        TestSupport::expectWindowFits(*window, c.mainGrid);
        TestSupport::screenshot(*window, (std::string(c.name) + ".png").c_str());
        window->hide();
    }
};

TEST_F(WindowFitTest, EveryWindowFitsTheScreenWithItsButtonsInSight)
{
    Core::UserSession session;
    const Case cases[] = {
        {"TAcmastForm", [] { return new TAcmastForm; }, false},
        {"Taccsearch", [] { return new Taccsearch; }, false, "DBGrid1"},
        {"TCurrencyTpF", [] { return new TCurrencyTpF; }, false, "DBGrid1"},
        {"TCurpricef", [] { return new TCurpricef; }, false, "wwDBGrid1"},
        {"TGetCurPricef", [] { return new TGetCurPricef; }, false},
        {"TAcKaedF", [] { return new TAcKaedF; }, false, "wwDBGrid1"},
        {"TAcBankKaedF", [] { return new TAcBankKaedF; }, false, "wwDBGrid1"},
        {"TAcKaedListF", [] { return new TAcKaedListF; }, false, "wwDBGrid1"},
        {"TAcmastlist", [] { return new TAcmastlist; }, false, "wwDBGrid1"},
        {"TBankExpBalF", [] { return new TBankExpBalF; }, false, "wwDBGrid1"},
        {"TSndfrm", [this] { dm->DocType = 57; return new TSndfrm; }, false, "wwDBGrid1"},
        {"TKistSandF", [this] { dm->DocType = 67; return new TKistSandF; }, false, "wwDBGrid1"},
        {"TCheckListf", [this] { dm->DocType = 57; return new TCheckListf; }, false, "wwDBGrid1"},
        {"TChk2BankF", [this] { dm->DocType = 111; return new TChk2BankF; }, false, "wwDBGrid1"},
        {"TMenuForm", [] { return new TMenuForm; }, true},
        {"TTanbehatF", [] { return new TTanbehatF; }, false},
        {"TExportF", [] { return new TExportF; }, false},
        {"TWeekCal", [] { return new TWeekCal; }, false},
        {"TSciCalcForm", [] { return new TSciCalcForm; }, false},
        {"TFrmPreview", [] { return new TFrmPreview; }, false},
        {"TGroupUserSelF", [this] { return new TGroupUserSelF(*dm1f, *dm); }, false,
         "wwDBGrid1"},
        {"Tpasswf", [&session] { return new Tpasswf(session); }, false},
        {"TFirstForm", [&session] { return new TFirstForm(session); }, false},
    };
    for (const Case &c : cases)
        check(c);
}

// The account card's pages that list the account's movements and goods show eight rows each at
// the size the card comes up with, the whole card still on the screen.
TEST_F(WindowFitTest, TheAccountCardsListsShowEightRows)
{
    TAcmastForm card;
    card.setAttribute(Qt::WA_DeleteOnClose, false);
    TestSupport::showWindow(card);
    for (const char *grid : {"GridDebit", "GridCredit", "GridPurchases", "GridSales"}) {
        SCOPED_TRACE(grid);
        auto *view = card.findChild<QAbstractItemView *>(QString::fromLatin1(grid));
        ASSERT_NE(view, nullptr);
        card.PageControl1->setCurrentWidget(view->parentWidget());
        QApplication::processEvents();
        TestSupport::expectWindowFits(card, view);
    }
    TestSupport::screenshot(card, "TAcmastForm-pages.png");
}

// An account's name of the fifty letters its column holds shows whole in the lists of accounts
// and in the lines of a multiple entry, at the window's least size and on the whole screen.
TEST_F(WindowFitTest, TheAccountsListsShowAFiftyLetterNameWhole)
{
    const QString name = TestSupport::fiftyLetterName();
    db().execute(s("UPDATE Facmast SET MS_DESC = :n WHERE MS_NUM = 1101"), {{s("n"), name}});
    dm->facmast.requery();
    // A multiple entry with a line of that account.
    db().executeScript(s(
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno) "
        "VALUES (1, 249, 1, '2026-03-02', 4101);"
        "INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next, Be_date, Be_Amnt1, Be_note, Be_Cur) "
        "VALUES (1, 1101, '2026-03-02', 150, 'تحصيل', 1);"));
    const struct
    {
        const char *name;
        std::function<QWidget *()> create;
        const char *grid;
    } cases[] = {
        {"account search", [] { return new Taccsearch; }, "DBGrid1"},
        {"accounts list", [] { return new TAcmastlist; }, "wwDBGrid1"},
        {"multiple entry", [] { return new TAcBankKaedF; }, "wwDBGrid1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window(c.create());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        TestSupport::showWindow(*window);
        const auto *grid = window->findChild<QTableView *>(QString::fromLatin1(c.grid));
        ASSERT_NE(grid, nullptr);
        TestSupport::expectNameWhole(*window, grid, name);
        TestSupport::expectWindowFits(*window, grid);
        TestSupport::screenshot(*window, (std::string("long-name-") + c.name + ".png").c_str());
        window->hide();
    }
}

// The manual entry's columns lie within its grid at the window's least size and on the whole
// screen, and the line's note, the last, takes the room the others leave beside the figures and
// the account's name: on the screen, a note of the fifty letters its column holds shows whole.
TEST_F(WindowFitTest, TheManualEntrysNoteTakesTheRoomOfTheGrid)
{
    const QString text = s("تسوية المصروفات العمومية والإدارية عن الربع الثالث");
    db().execute(s("UPDATE AcTran SET Tr_Note = :n WHERE Tr_Num = 1101"), {{s("n"), text}});
    TAcKaedF window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    TestSupport::showWindow(window);
    const Platform::DataGrid &grid = *window.wwDBGrid1;
    const QHeaderView &titles = *grid.horizontalHeader();
    const int note = grid.columnOfField(s("TrNote"));
    ASSERT_GE(note, 0);
    const QSize sizes[] = {TestSupport::leastSize(window),
                           QSize(TestSupport::ScreenWidth,
                                 TestSupport::ScreenHeight - TestSupport::TitleBarAllowance)};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QApplication::processEvents();
        int others = 0;
        for (int column = 0; column < grid.model()->columnCount(); ++column)
            if (column != note && !grid.isColumnHidden(column))
                others += grid.columnWidth(column);
        EXPECT_LE(titles.sectionPosition(note) + titles.sectionSize(note),
                  grid.viewport()->width() + 1);
        EXPECT_GE(grid.columnWidth(note), grid.viewport()->width() - others - 1);
    }
    EXPECT_EQ(TestSupport::nameCutShort(&grid, text, nullptr).join(s(", ")).toStdString(), "")
        << "at " << window.width() << "x" << window.height();
    TestSupport::screenshot(window, "long-note-manual-entry.png");
}
