#include "documents/amounttotals.h"
#include "documents/declaration.h"
#include "documents/documentprint.h"
#include "documents/documentwindows.h"
#include "documents/tbayanf.h"
#include "documents/texpbillfrm.h"
#include "documents/tisharf.h"
#include "documents/tpetrsalebilf.h"
#include "documents/trestsalebilf.h"
#include "documents/tsalebilf.h"
#include "tests/core/postingfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/printedpdf.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "admin/menuwindows.h"
#include "core/documentedits.h"
#include "core/searchwindows.h"
#include "core/tdm1f.h"
#include "platform/keyboard.h"
#include "platform/rounding.h"
#include "platform/report/reportprinter.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datamemo.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>

using TestSupport::screenshot;
using TestSupport::whenModal;

// The notes, expense bill and customs declaration windows driven as a user drives them.
class DocumentWindowsTest : public PostingTest
{
protected:
    static constexpr double Counter51 = 4601, Counter53 = 5701;

    void SetUp() override
    {
        PostingTest::SetUp();
        addAccount(Counter51, "مقابل إشعار مدين صادر");
        addAccount(Counter53, "مقابل إشعار مدين وارد");
        setFixed(51, Counter51);
        setFixed(53, Counter53);
        db().execute(s("UPDATE Counters SET VatPc = 16 WHERE Counter_No IN (50, 51, 52, 53, 54, "
                       "130)"));
        Documents::registerDocumentWindows();
        dm->DocSide = 1;
        Platform::setKeyboard(&keyboard);
    }

    void TearDown() override
    {
        Platform::setKeyboard(nullptr);
        PostingTest::TearDown();
    }

    // Opens window class `windowClass` on document type `type` with `tag` and runs `act` on it
    // once it shows; the window is closed afterwards when `act` left it open.
    template <class Window>
    void withWindow(const char *windowClass, int type, int tag,
                    const std::function<void(Window &)> &act)
    {
        dm->DocType = type;
        QPointer<QTimer> watch = whenModal<Window>([act](Window &window) {
            QApplication::setActiveWindow(&window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            act(window);
            if (window.isVisible())
                window.close();
        });
        Admin::openRegisteredWindow(s(windowClass), nullptr, tag);
        delete watch;
    }

    // Types `text` into `edit` and leaves it for `next`, as a user does.
    static void typeAndLeave(Platform::DataEdit *edit, const QString &text, QWidget *next)
    {
        edit->setFocus();
        edit->selectAll();
        TestSupport::typeText(edit, text);
        next->setFocus();
    }

    // A new customs declaration, number 12, from the supplier.
    static void startDeclaration(TBayanF &window)
    {
        window.BNew->click();
        typeAndLeave(window.Dbedit1, s("12"), window.DbeAcNum);
        typeAndLeave(window.DbeAcNum, QString::number(Supplier), window.DbeName);
    }

    static void expectFits(QWidget &window)
    {
        EXPECT_LE(window.frameGeometry().width(), 1280);
        EXPECT_LE(window.frameGeometry().height(), 800);
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            if (!button->isVisibleTo(&window))
                continue;
            const QRect area = QRect(button->mapTo(&window, QPoint()), button->size());
            EXPECT_TRUE(window.rect().contains(area)) << button->objectName().toStdString();
        }
    }

    QString messagesShown() const { return m_messages.shownTexts().join(s(" | ")); }

    Platform::RecordingKeyboard keyboard;
};

// A debit note typed amount first, saved with its entry, then cancelled, restored and erased.
TEST_F(DocumentWindowsTest, NoteIsEnteredPostedCancelledRestoredAndErased)
{
    logInAs("1");
    qint64 serial = 0;
    withWindow<TIsharF>("TIsharF", 51, 0, [&](TIsharF &window) {
        expectFits(window);
        EXPECT_TRUE(window.windowTitle().startsWith(s("تسجيل : ")));
        EXPECT_FALSE(window.GroupBox7->isVisibleTo(&window));
        window.BNew->click();
        typeAndLeave(window.DbeAcNum, QString::number(Customer), window.DbeName);
        EXPECT_EQ(dm->fbills.field(s("Bl_AcNext")).asFloat(), Counter51);
        typeAndLeave(window.DBEdit2, s("100"), window.DBEdit5);
        window.DBEdit4->setFocus();
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_vatam")).asFloat(), 16);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 116);
        EXPECT_EQ(count("Fbills"), 0);
        screenshot(window, "tisharf.png");
        window.Bsave->click();
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
        serial = current();
        expectLines(serial, {{Customer, 1, 116}, {Vat, 2, 16}, {Counter51, 2, 100}});

        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BDel->click();
        EXPECT_TRUE(entryLines(serial).empty());
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BCancel->click();
        EXPECT_FALSE(entryLines(serial).empty());
        ASSERT_TRUE(window.BErase->isEnabled());
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BErase->click();
    });
    EXPECT_EQ(count("Fbills"), 0);
    EXPECT_EQ(count("AcTran"), 0);
    expectBooksAgree();
}

// An incoming debit note typed total first; a discount voucher shows its one amount.
TEST_F(DocumentWindowsTest, NoteTypedTotalFirstAndDiscountVoucher)
{
    dm->DocSide = 2;
    withWindow<TIsharF>("TIsharF", 53, 0, [&](TIsharF &window) {
        window.BNew->click();
        // An incoming note takes the supplier's number.
        typeAndLeave(window.Dbedit1, s("7"), window.DbeAcNum);
        typeAndLeave(window.DbeAcNum, QString::number(Supplier), window.DbeName);
        typeAndLeave(window.DBEdit4, s("58"), window.DBMemo1);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_ntotal")).asFloat(), 50);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_vatam")).asFloat(), 8);
        window.Bsave->click();
        expectLines(current(), {{Supplier, 2, 58}, {Vat, 1, 8}, {Counter53, 1, 50}});
    });
    dm->DocSide = 1;
    withWindow<TIsharF>("TIsharF", 56, 0, [&](TIsharF &window) {
        EXPECT_FALSE(window.GroupBox1->isVisibleTo(&window));
        EXPECT_TRUE(window.GroupBox7->isVisibleTo(&window));
        window.BNew->click();
        typeAndLeave(window.DbeAcNum, QString::number(Supplier), window.DbeName);
        typeAndLeave(window.DBEdit8, s("25"), window.DBMemo1);
        window.Bsave->click();
        expectLines(current(), {{Supplier, 1, 25}, {Earned, 2, 25}});
    });
    expectBooksAgree();
}

// Closing a new note without its amount discards it after the message; closing on a saved one
// keeps it.
TEST_F(DocumentWindowsTest, ClosingTheNotesWindow)
{
    withWindow<TIsharF>("TIsharF", 51, 0, [&](TIsharF &window) {
        window.BNew->click();
        typeAndLeave(window.DbeAcNum, QString::number(Customer), window.DbeName);
        window.close();
    });
    EXPECT_EQ(count("Fbills"), 0);
    EXPECT_TRUE(messagesShown().contains(s("سيتم إلغائها"))) << messagesShown().toStdString();

    withWindow<TIsharF>("TIsharF", 51, 0, [&](TIsharF &window) {
        window.BNew->click();
        typeAndLeave(window.DbeAcNum, QString::number(Customer), window.DbeName);
        typeAndLeave(window.DBEdit2, s("10"), window.DBEdit5);
        window.Bsave->click();
    });
    m_messages.clear();
    withWindow<TIsharF>("TIsharF", 51, 0, [&](TIsharF &) {});
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
}

// An expense bill: amounts typed, two lines typed into the grid (the second proposed the rest),
// saved with its cash payment; the lines' local amounts add up to the local net.
TEST_F(DocumentWindowsTest, ExpenseBillIsEnteredAndPosted)
{
    addAccount(5502, "مصروف نقل");
    logInAs("1");
    dm->BilPayAmnt = true;
    withWindow<TExpBillFrm>("TExpBillFrm", 50, 0, [&](TExpBillFrm &window) {
        expectFits(window);
        window.BNew->click();
        EXPECT_TRUE(window.GBCashPay->isVisibleTo(&window));
        typeAndLeave(window.DbeAcNum, QString::number(Supplier), window.DbeName);
        typeAndLeave(window.DBEdit2, s("100"), window.DBEdit5);
        window.DBEdit4->setFocus();
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 116);
        typeAndLeave(window.DBEdit13, QString::number(Cash), window.DBEdit15);
        typeAndLeave(window.DBEdit15, s("116"), window.DBMemo1);

        window.wwDBGrid1->setFocus();
        Platform::Dataset &lines = dm->BlAcNext;
        ASSERT_TRUE(lines.isEditing());
        lines.field(s("Be_Next")).setValue(Expense);
        lines.field(s("Be_Amnt1")).setValue(60);
        lines.field(s("Be_note")).setValue(s("إيجار"));
        lines.post();
        lines.append();
        lines.field(s("Be_Next")).setValue(5502);
        window.wwDBGrid1->setCurrentField(s("Be_Next"));
        QTest::keyClick(window.wwDBGrid1, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(lines.field(s("Be_Amnt1")).asFloat(), 40);
        EXPECT_TRUE(window.GroupBox4->isVisibleTo(&window));
        lines.post();
        window.DBMemo1->setFocus();
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
        screenshot(window, "texpbillfrm.png");
        window.Bsave->click();
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
        expectLines(current(), {{Cash, 2, 116}, {Supplier, 1, 116}, {Supplier, 2, 116},
                                {Vat, 1, 16}, {Expense, 1, 60}, {5502, 1, 40}});
    });
    expectBooksAgree();
}

// A line on the bill's own account is refused in the grid; closing a new bill without lines
// discards it with the last failing check's message.
TEST_F(DocumentWindowsTest, ExpenseBillChecks)
{
    withWindow<TExpBillFrm>("TExpBillFrm", 50, 0, [&](TExpBillFrm &window) {
        window.BNew->click();
        typeAndLeave(window.DbeAcNum, QString::number(Supplier), window.DbeName);
        typeAndLeave(window.DBEdit2, s("100"), window.DBEdit5);
        window.wwDBGrid1->setFocus();
        dm->BlAcNext.field(s("Be_Next")).setValue(Supplier);
        window.wwDBGrid1->setCurrentField(s("Be_Next"));
        QTest::keyClick(window.wwDBGrid1, Qt::Key_Return);
        EXPECT_EQ(window.wwDBGrid1->currentFieldName(), s("Be_Next"));
        EXPECT_TRUE(messagesShown().contains(s("خطأ : رقم ح/المصروف = رقم ح/فاتورة المصروفات")))
            << messagesShown().toStdString();
        dm->BlAcNext.cancel();
        m_messages.clear();
        window.DBMemo1->setFocus();
        window.close();
    });
    EXPECT_EQ(count("Fbills"), 0);
    EXPECT_TRUE(messagesShown().contains(s("ح المصروف غير مسجل") + QLatin1Char('\n')
                                         + s("سيتم إلغائها")))
        << messagesShown().toStdString();
}

// Esc in the lines of an expense bill or a declaration, on the grid or in a cell being typed:
// the typed value is written into its line, a line with its account (item) is stored, one
// without is dropped, and the keyboard goes where the window leaves its lines for.
TEST_F(DocumentWindowsTest, EscInTheLinesOfAnExpenseBillOrADeclarationLeavesThem)
{
    const QString differ = s("مجموع مبالغ المصاريف لا يساوي مبلغ الفاتورة");
    const struct
    {
        const char *name;
        const char *windowClass;
        int type;
        const char *keyField;     // the line's account or item, typed first (empty: none)
        const char *key;
        const char *typedField;   // then typed into this cell, its editor left open for Esc
        const char *typed;
        const char *focusAfter;
        int lines;
        QString message;          // what leaving the lines (or refusing) says
    } cases[] = {
        {"an expense line typed", "TExpBillFrm", 50, "Be_Next", "5501", "Be_Amnt1", "75",
         "Bsave", 1, differ},
        {"an expense line without account", "TExpBillFrm", 50, "", "", "", "", "Bsave", 0,
         differ},
        {"a declaration line typed", "TBayanF", 130, "Or_InvNum", "10", "Or_qnt", "4",
         "DbeTotal", 1, QString()},
        {"a declaration line without item", "TBayanF", 130, "", "", "", "", "DbeTotal", 0,
         QString()},
        // An item typed that the file does not hold is refused as leaving its cell refuses it.
        {"a declaration line of an unknown item", "TBayanF", 130, "", "", "Or_InvNum", "99",
         "WwDbGrid1", 0, s("رقم الصنف غير موجود")},
    };
    ASSERT_EQ(Expense, 5501);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        withWindow<Documents::DocumentWindow>(c.windowClass, c.type, 0,
                                              [&](Documents::DocumentWindow &window) {
            window.BNew->click();
            typeAndLeave(window.DbeAcNum, QString::number(Supplier), window.DbeName);
            if (c.type == 50)   // the bill's amount, which its first line is proposed
                typeAndLeave(window.findChild<Platform::DataEdit *>(s("DBEdit2")), s("100"),
                             window.DbeName);
            auto *grid = window.findChild<Platform::DataGrid *>();
            ASSERT_TRUE(grid);
            Platform::Dataset &lines = *grid->dataset();
            grid->setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(lines.isEditing()) << messagesShown().toStdString();
            if (*c.keyField) {
                ASSERT_TRUE(grid->setCurrentField(s(c.keyField)));
                QTest::keyClicks(grid, s(c.key).left(1));
                QTest::keyClicks(QApplication::focusWidget(), s(c.key).mid(1));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            const bool typing = *c.typedField != 0;
            if (typing) {
                ASSERT_TRUE(grid->setCurrentField(s(c.typedField)));
                QTest::keyClicks(grid, s(c.typed).left(1));
                ASSERT_NE(QApplication::focusWidget(), grid);
                QTest::keyClicks(QApplication::focusWidget(), s(c.typed).mid(1));
            }
            m_messages.clear();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QApplication::processEvents();
            ASSERT_TRUE(window.isVisible());
            EXPECT_FALSE(dm->BrowseMode);
            EXPECT_EQ(QApplication::focusWidget(), window.findChild<QWidget *>(s(c.focusAfter)));
            EXPECT_EQ(lines.state(), Platform::DatasetState::Browse);
            EXPECT_EQ(lines.recordCount(), c.lines);
            if (c.lines > 0) {
                EXPECT_DOUBLE_EQ(lines.field(s(c.typedField)).asFloat(), s(c.typed).toDouble());
            }
            EXPECT_EQ(messagesShown().toStdString(), c.message.toStdString());
        });
    }
}

// After the lines of a declaration, Tab from the total reaches the boxes a person types, the
// discount and VAT percents and the expenses, and passes by the totals worked out from them.
TEST_F(DocumentWindowsTest, TabFromADeclarationsTotalReachesItsPercentsAndExpenses)
{
    withWindow<TBayanF>("TBayanF", 130, 0, [&](TBayanF &window) {
        startDeclaration(window);
        window.WwDbGrid1->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(window.WwDbGrid1->setCurrentField(s("Or_InvNum")));
        TestSupport::typeKeys(s("10\r"));
        ASSERT_TRUE(window.WwDbGrid1->setCurrentField(s("Or_qnt")));
        TestSupport::typeKeys(s("4"));
        TestSupport::pressKey(Qt::Key_Escape);
        ASSERT_EQ(QApplication::focusWidget(), window.DbeTotal) << TestSupport::focusName();
        EXPECT_EQ(TestSupport::focusPath(Qt::Key_Tab, 6),
                  (QStringList{s("DbeRpc"), s("DbeVpc"), s("DBEdit2"), s("DBEdit3"), s("DBEdit6"),
                               s("DBEdit7")}));
        TestSupport::typeKeys(s("30\t"));
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_expnc4")).asFloat(), 30);
    });
}

// Enter on a declaration line's empty item cell opens the item search for a line's item, which
// offers no item group: a group is never imported.
TEST_F(DocumentWindowsTest, ADeclarationLinesItemSearchOffersNoGroup)
{
    QList<Core::SearchWindows::ItemChoice> choices;
    Core::SearchWindows::setItemSearch(
        [&choices] { choices << Core::SearchWindows::itemChoice(); });
    withWindow<TBayanF>("TBayanF", 130, 0, [&](TBayanF &window) {
        startDeclaration(window);
        window.WwDbGrid1->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(window.WwDbGrid1->setCurrentField(s("Or_InvNum")));
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_EQ(choices, QList{Core::SearchWindows::ItemChoice::LineItem});
    });
    Core::SearchWindows::setItemSearch({});
}

// The declaration's four expenses are local amounts: typed or left empty, each box shows its
// figure as the totals beside them do; the boxes are percents and quantities again for the
// other documents once the window closes.
TEST_F(DocumentWindowsTest, DeclarationExpensesShowAsAmounts)
{
    withWindow<TBayanF>("TBayanF", 130, 0, [&](TBayanF &window) {
        startDeclaration(window);
        typeAndLeave(window.DBEdit2, s("100"), window.DBEdit3);
        typeAndLeave(window.DBEdit3, s("50"), window.DBEdit6);
        typeAndLeave(window.DBEdit6, s("1234.5"), window.DBMemo1);
        const QStringList shown{window.DBEdit2->text(), window.DBEdit3->text(),
                                window.DBEdit6->text(), window.DBEdit7->text()};
        EXPECT_EQ(shown, (QStringList{s("100.00"), s("50.00"), s("1,234.50"), s("0.00")}));
    });
    EXPECT_EQ(dm->fbills.field(s("Bl_expnc1")).displayFormat(), QString());
    EXPECT_EQ(dm->fbills.field(s("Bl_expnc4")).displayFormat(), QString());
}

// A declaration: lines typed into the grid (the customs percent of the first proposed for the
// second), expenses spread into the cost, saved with its purchase entry; the voucher button
// waits for the save.
TEST_F(DocumentWindowsTest, DeclarationIsEnteredWithItsCostAndPosted)
{
    logInAs("1");
    withWindow<TBayanF>("TBayanF", 130, 0, [&](TBayanF &window) {
        expectFits(window);
        startDeclaration(window);
        window.WwDbGrid1->setFocus();
        Platform::Dataset &lines = dm->fborder;
        ASSERT_TRUE(lines.isEditing());
        const struct { double item, quantity, price, customs; } typed[] = {
            {10, 10, 25, 20}, {20, 5, 20, 0}};
        for (const auto &line : typed) {
            if (!lines.isEditing())
                lines.append();
            lines.field(s("Or_InvNum")).setValue(line.item);
            window.WwDbGrid1->setCurrentField(s("Or_InvNum"));
            QTest::keyClick(window.WwDbGrid1, Qt::Key_Return);
            if (!lines.isEditing())
                lines.edit();
            lines.field(s("Or_qnt")).setValue(line.quantity);
            lines.field(s("Or_prc")).setValue(line.price);
            if (line.customs != 0)
                lines.field(s("Or_descnt")).setValue(line.customs);
            window.WwDbGrid1->setCurrentField(s("Or_descnt"));
            QTest::keyClick(window.WwDbGrid1, Qt::Key_Return);
            lines.checkBrowseMode();
        }
        EXPECT_DOUBLE_EQ(lines.field(s("Or_descnt")).asFloat(), 20);
        typeAndLeave(window.DBEdit3, s("40"), window.DBEdit7);
        window.DBMemo1->setFocus();
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_total")).asFloat(), 350);
        EXPECT_EQ(window.Label270->text(), s("2"));
        screenshot(window, "tbayanf.png");
        EXPECT_FALSE(window.BSand->isEnabled());
        window.BSandClick();
        EXPECT_TRUE(messagesShown().contains(s("يجب حفظ الفاتورة قبل تسجيل سند")));
        m_messages.clear();
        window.Bsave->click();
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
        expectLines(current(), {{Supplier, 2, 406}, {Vat, 1, 56}, {Purchases, 1, 350}});
        EXPECT_TRUE(window.BSand->isEnabled());
        // The local prices and the costs show in the prices' decimals, the local totals in the
        // amounts', as the foreign price and total beside them.
        const struct
        {
            const char *field;
            int decimals;
        } figures[] = {{"Or_prc11", dm->PriceDecimals},
                       {"Or_total2", dm->LocalDecimals},
                       {"Or_qnt3", dm->PriceDecimals}};
        for (int row = 0; row < lines.recordCount(); ++row)
            for (const auto &figure : figures) {
                SCOPED_TRACE(figure.field);
                const double stored = lines.valueAt(row, lines.field(s(figure.field)).index())
                                          .toDouble();
                const QModelIndex cell = window.WwDbGrid1->model()->index(
                    row, window.WwDbGrid1->columnOfField(s(figure.field)));
                EXPECT_EQ(cell.data().toString(),
                          QString::number(stored, 'f', std::clamp(figure.decimals, 2, 5)));
            }
        EXPECT_EQ(TestSupport::cellsCutShort(*window.WwDbGrid1).join(s(", ")).toStdString(), "");
    });
    // Each line's cost: its price with customs and its share of the 40 by local total, kept
    // as the line shows it, in the prices' decimals.
    Platform::Statement costs(db(), s("SELECT Or_qnt3 FROM Fborder ORDER BY Or_SerNo"));
    std::vector<double> values;
    while (costs.next())
        values.push_back(costs.value(0).toDouble());
    ASSERT_EQ(values.size(), 2u);
    const int decimals = dm->shownPriceDecimals();
    EXPECT_DOUBLE_EQ(values[0], Platform::roundTo(30 + 40.0 * 250 / 350 / 10, decimals));
    EXPECT_DOUBLE_EQ(values[1], Platform::roundTo(24 + 40.0 * 100 / 350 / 5, decimals));
    expectBooksAgree();
}

// A declaration and an expense bill printed through the cups-pdf queue and read back.
TEST_F(DocumentWindowsTest, DeclarationAndExpenseBillPrintThroughCups)
{
    const QString queue = qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    if (!Platform::ReportPrinter::printerNames().contains(queue)
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "no CUPS queue " << queue.toStdString() << " or no pdftotext";
    dm->BrowseMode = false;
    startDocument(130, Supplier);
    setColumn("Bl_vatpc", 16);
    setColumn("Bl_expnc1", 20);
    dm->fbills.post();
    addLine(10, 5, 1);
    Core::TAcntKaed kaed;
    Documents::SaveDeclaration(kaed);
    const QString stamp = TestSupport::printStamp(QStringLiteral("Bayan"));
    db().execute(s("UPDATE Fbills SET Bl_name = :n"), {{s("n"), stamp}});
    dm->fbills.requery();
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    Platform::Report report = Documents::declarationReport();
    report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
    ASSERT_TRUE(Platform::ReportPrinter::printDirect(prepared, queue));
    const QString text = TestSupport::printedText(stamp, before);
    ASSERT_FALSE(text.isEmpty()) << "no printed PDF";
    EXPECT_TRUE(text.contains(s("بيان جمركي"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("58.00"))) << text.toStdString();

    // An expense bill the same way.
    startDocument(50, Supplier);
    setColumn("Bl_vatpc", 16);
    setColumn("Bl_ntotal", 100);
    Documents::ApplyAmountTotals(Documents::AmountTyped::Net);
    setColumn("Bl_name", QString(stamp + s("E")));
    dm->fbills.post();
    addExtraLine(Expense, 100, "إيجار");
    Platform::Report bill = Documents::expenseBillReport();
    bill.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
    const Platform::PreparedReport preparedBill = bill.prepare();
    const QHash<QString, QDateTime> beforeBill = TestSupport::pdfFiles();
    ASSERT_TRUE(Platform::ReportPrinter::printDirect(preparedBill, queue));
    const QString billText = TestSupport::printedText(stamp + s("E"), beforeBill);
    ASSERT_FALSE(billText.isEmpty()) << "no printed PDF";
    EXPECT_TRUE(billText.contains(s("فاتورة مصروفات رقم"))) << billText.toStdString();
    EXPECT_TRUE(billText.contains(s("مائة وستة عشر"))) << billText.toStdString();
    Core::DropDocumentEdits();
}

// Every layout of these documents prepares with the document's variables.
TEST_F(DocumentWindowsTest, LayoutsPrepare)
{
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    for (bool a5 : {false, true}) {
        SCOPED_TRACE(a5);
        db().execute(s("UPDATE Counters SET A5Paper = :a WHERE Counter_No = 50"),
                     {{s("a"), a5 ? 1 : 0}});
        if (dm->Counters.isActive())
            dm->Counters.requery();
        startDocument(50, Supplier);
        setColumn("Bl_pay", 116);
        setColumn("Bl_ntotal", 100);
        dm->fbills.post();
        addExtraLine(Expense, 100, "إيجار");
        Platform::Report report = Documents::expenseBillReport();
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        EXPECT_GT(report.prepare().pageCount(), 0);
        Core::DropDocumentEdits();
    }
    startDocument(130, Supplier);
    addLine(2, 5, 1);
    Platform::Report declaration = Documents::declarationReport();
    declaration.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
    EXPECT_GT(declaration.prepare().pageCount(), 0);
    Core::DropDocumentEdits();
    for (int type : {51, 55}) {
        SCOPED_TRACE(type);
        startDocument(type, Customer);
        setColumn("Bl_pay", 116);
        setColumn("Bl_ntotal", 100);
        dm->fbills.post();
        Platform::Report report = Documents::noteReport();
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        EXPECT_GT(report.prepare().pageCount(), 0);
        Core::DropDocumentEdits();
    }
}

// In the local currency the document's rate is 1 and takes no typing: Enter from the currency
// goes past it, so an account typed next lands in the account box, in every document window
// built on the shared header.
TEST_F(DocumentWindowsTest, EnterFromTheLocalCurrencyGoesPastItsRateToTheAccount)
{
    logInAs("1");
    auto typeHeader = [this](auto &window) {
        window.BNew->click();
        window.DBLCurrency->setFocus(Qt::TabFocusReason);
        TestSupport::queueKeys(s("\r") + QString::number(Supplier) + s("\r"));
        TestSupport::settle();
        EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Supplier)
            << messagesShown().toStdString();
        EXPECT_EQ(dm->fbills.field(s("Bl_CurPrice")).asFloat(), 0);
        EXPECT_TRUE(window.DbeCurPrice->isReadOnly());
        m_messages.queueAnswer(Platform::MessageService::Answer::No);
    };
    {
        SCOPED_TRACE("expense bill");
        withWindow<TExpBillFrm>("TExpBillFrm", 50, 0, typeHeader);
    }
    {
        SCOPED_TRACE("debit note");
        withWindow<TIsharF>("TIsharF", 51, 0, typeHeader);
    }
}

// The restaurant, point-of-sale and fuel-station windows keep sales bills (type 1) beside one
// another, told apart by their class: each window walks its own only, from the first to the
// last with the keys, and the restaurant's orders are not the dispatch window's dispatches.
TEST_F(DocumentWindowsTest, EachSaleWindowWalksOnlyItsOwnBills)
{
    dm->WorkType = 3;
    const struct { int type; int billClass; } stored[] = {
        {1, 0}, {1, 1}, {1, 3}, {1, 4}, {1, 3}, {1, 1}, {20, 0}, {20, 3}, {1, 0}};
    int number = 0;
    for (const auto &bill : stored)
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_Class, Bl_pay) "
                       "VALUES (:t, :n, '2026-03-02', :a, :c, 10)"),
                     {{s("t"), bill.type}, {s("n"), ++number}, {s("a"), Customer},
                      {s("c"), bill.billClass}});
    // Walks the documents the window shows: Home, then Page Down until the last stays.
    auto walk = [](QWidget &window) {
        QList<int> classes;
        auto press = [&window](Qt::Key key) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &window, key);
        };
        press(Qt::Key_Home);
        qint64 shown = -1;
        for (int step = 0; step < 20; ++step) {
            Platform::Dataset &bills = DataModule1->fbills;
            if (bills.isEmpty() || bills.field(s("Bl_SerNo")).asLongLong() == shown)
                break;
            shown = bills.field(s("Bl_SerNo")).asLongLong();
            classes.append(bills.field(s("Bl_Class")).asInt() * 100
                           + bills.field(s("Bl_type")).asInt());
            press(Qt::Key_PageDown);
        }
        return classes;
    };
    const struct
    {
        const char *name;
        int type;
        std::function<QList<int>()> open;
        QList<int> walked;   // class * 100 + type of each document walked
    } cases[] = {
        {"restaurant bills", 1,
         [&] {
             QList<int> walked;
             withWindow<TRestSaleBilF>("TRestSaleBilF", 1, 0,
                                       [&](TRestSaleBilF &w) { walked = walk(w); });
             return walked;
         },
         {301, 301}},
        {"restaurant orders", 20,
         [&] {
             QList<int> walked;
             withWindow<TRestSaleBilF>("TRestSaleBilF", 20, 0,
                                       [&](TRestSaleBilF &w) { walked = walk(w); });
             return walked;
         },
         {320}},
        {"point-of-sale bills", 1,
         [&] {
             QList<int> walked;
             withWindow<TSaleBilF>("TSaleBilF", 1, 0, [&](TSaleBilF &w) { walked = walk(w); });
             return walked;
         },
         {401}},
        {"fuel-station bills", 1,
         [&] {
             QList<int> walked;
             withWindow<TPetrSaleBilF>("TPetrSaleBilF", 1, 0,
                                       [&](TPetrSaleBilF &w) { walked = walk(w); });
             return walked;
         },
         {101, 101}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->BrowseMode = true;
        dm->NewRecordMode = false;
        EXPECT_EQ(c.open(), c.walked);
    }
}

// F9 in each document window: the windows that find open the list of the document's account,
// which Esc leaves, back in the window; those that do not find (restaurant, point of sale, fuel
// station) open nothing. Esc then closes the window, which is only browsing.
TEST_F(DocumentWindowsTest, F9FindsInTheListWhichEscLeaves)
{
    dm->WorkType = 3;
    const struct
    {
        const char *windowClass;
        int type;
        int billClass;
        const char *list;   // the window F9 opens, none when it finds nothing
    } cases[] = {
        {"Tbillform", 1, 0, "Tbilist"},       {"TIsharF", 51, 0, "Tbilist"},
        {"TExpBillFrm", 50, 0, "Tbilist"},    {"TBayanF", 130, 0, "Tbilist"},
        {"TIrsFrm", 20, 0, "TIrsListf"},      {"TRestSaleBilF", 1, 3, nullptr},
        {"TSaleBilF", 1, 4, nullptr},         {"TPetrSaleBilF", 1, 1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.windowClass);
        db().execute(s("DELETE FROM Fbills"));
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_Class, Bl_pay) "
                       "VALUES (:t, 1, '2026-03-02', :a, :c, 10)"),
                     {{s("t"), c.type}, {s("a"), Customer}, {s("c"), c.billClass}});
        dm->BrowseMode = true;
        dm->NewRecordMode = false;
        QString opened;
        bool closedByEsc = false;
        withWindow<QWidget>(c.windowClass, c.type, 0, [&](QWidget &window) {
            // The window F9 shows over this one, left with Esc.
            auto *watch = new QTimer;
            watch->setInterval(5);
            QObject::connect(watch, &QTimer::timeout, [&] {
                QWidget *list = QApplication::activeModalWidget();
                if (!list || list == &window || !list->isVisible())
                    return;
                watch->stop();
                opened = QString::fromLatin1(list->metaObject()->className());
                QApplication::setActiveWindow(list);
                QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Escape);
                closedByEsc = !list->isVisible();
                if (!closedByEsc)
                    list->close();
            });
            watch->start();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                            Qt::Key_F9);
            QApplication::processEvents();
            delete watch;
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(dm->BrowseMode);
            QTest::keyClick(window.findChild<QWidget *>(s("BClose")), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_EQ(opened, c.list ? s(c.list) : QString());
        EXPECT_EQ(closedByEsc, c.list != nullptr);
    }
}
