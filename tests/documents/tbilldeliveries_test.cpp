/*
 * Checks that leaving the account box of a new sales bill offers the customer's open dispatches,
 * and that picking one fills the bill and links the two once saved. Two dispatches are written
 * straight to the tables, then the bill window is opened and driven from callbacks. The windows
 * are modal, so each callback is armed before the step that opens its window. Results pass out
 * through locals captured by reference and are compared with the stored rows after the bill window
 * closes.
 */
#include "documents/documentwindows.h"
#include "documents/tbilldeliveries.h"
#include "documents/tbillform.h"
#include "tests/core/postingfixture.h"
#include "tests/support/windowtesting.h"

#include "admin/menuwindows.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QPushButton>

using TestSupport::screenshot;
using TestSupport::whenModal;

// The picker as the bill window offers it when the account of a new sales bill is left.
class TBillDeliveriesTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        Documents::registerDocumentWindows();
        dm->DocType = 1;
        dm->DocSide = 1;
    }

    // Stores a type 20 document for the customer with one line of item 10 at price 5, so a
    // quantity of 2 totals 10, and returns its serial.
    qint64 addDispatch(double number, double quantity)
    {
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_cur, "
                       "Bl_CurPrice, Deleted, Locked) VALUES (20, :n, '2026-01-01', :a, 1, 1, 0, "
                       "0)"),
                     {{s("n"), number}, {s("a"), Customer}});
        // The highest serial is taken to be the row just inserted, so nothing else may add bills
        // in between.
        const qint64 serial = value("SELECT max(Bl_SerNo) FROM Fbills").toLongLong();
        db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_desc, Or_unit, Or_qnt, "
                       "Or_prc, Or_prc2, Or_total, Or_total2, Or_InvNo, Or_Flag) "
                       "VALUES (:b, 10, 'صنف', 'حبة', :q, 5, 5, :t, :t, 1, 0)"),
                     {{s("b"), serial}, {s("q"), quantity}, {s("t"), quantity * 5}});
        return serial;
    }
};

TEST_F(TBillDeliveriesTest, LeavingTheAccountOfANewBillOffersItsDispatches)
{
    const qint64 first = addDispatch(1, 2);
    const qint64 second = addDispatch(2, 3);
    qint64 bill = 0;
    int offeredDocuments = 0;
    QPointer<QTimer> watchBill = whenModal<Tbillform>([&](Tbillform &window) {
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        window.BNew->click();
        QPointer<QTimer> watchPicker = whenModal<TBillDeliveries>([&](TBillDeliveries &picker) {
            offeredDocuments = picker.picker().documents().recordCount();
            picker.wwDBGrid1->setFocus();
            QTest::keyClick(picker.wwDBGrid1, Qt::Key_Space);   // the first dispatch
            screenshot(picker, "tbilldeliveries.png");
            picker.Button3->click();
        });
        window.DbeAcNum->setFocus();
        TestSupport::typeText(window.DbeAcNum, QString::number(Customer));
        // Moving the focus off the account box is what brings up the picker, so this call returns
        // only after the picker callback has run.
        window.DbeName->setFocus();
        delete watchPicker;
        EXPECT_EQ(dm->fborder.recordCount(), 1);
        // The quantities differ, 2 against 3, so this shows which dispatch the line came from.
        EXPECT_DOUBLE_EQ(dm->fborder.field(s("Or_qnt")).asFloat(), 2);
        EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE ifnull(Or_bill, 0) <> 0").toInt(), 0)
            << "nothing is marked before the save";
        window.WwDbGrid1Exit();
        window.Bsave->click();
        // The window's first opening names the fixed account of a type without bills.
        QStringList said = m_messages.shownTexts();
        said.removeIf([](const QString &text) { return text.startsWith(s("رقم حساب [")); });
        EXPECT_TRUE(said.isEmpty()) << said.join(s(" | ")).toStdString();
        bill = current();
        window.close();
    });
    Admin::openRegisteredWindow(s("Tbillform"), nullptr, 0);
    delete watchBill;
    EXPECT_EQ(offeredDocuments, 2);
    // The serial stays 0 if the window callback never ran, and the checks below would then mean
    // nothing.
    ASSERT_GT(bill, 0);
    EXPECT_EQ(value("SELECT BL_bill FROM Fbills WHERE Bl_SerNo = :d", {{s("d"), first}})
                  .toLongLong(), bill);
    // A dispatch left unpicked may hold null or 0 here, and both count as unbilled.
    EXPECT_EQ(value("SELECT ifnull(BL_bill, 0) FROM Fbills WHERE Bl_SerNo = :d",
                    {{s("d"), second}}).toLongLong(), 0);
    // The link is kept on both sides: the dispatch holds the bill's serial and the bill holds the
    // dispatch's.
    EXPECT_EQ(value("SELECT Bl_order FROM Fbills WHERE Bl_SerNo = :b", {{s("b"), bill}})
                  .toLongLong(), first);
    EXPECT_TRUE(value("SELECT Bl_note FROM Fbills WHERE Bl_SerNo = :b", {{s("b"), bill}})
                    .toString().contains(s("إرسالية 1")));
}
