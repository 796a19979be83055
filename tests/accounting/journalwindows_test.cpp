#include "journalfixture.h"

#include "accounting/entryindex.h"
#include "accounting/journalwindows.h"
#include "accounting/kaedtemp.h"
#include "accounting/manualentry.h"
#include "accounting/multipleentry.h"
#include "accounting/tacbankkaedf.h"
#include "accounting/tackaedf.h"
#include "accounting/tackaedlistf.h"
#include "accounting/tacmastform.h"
#include "admin/menuwindows.h"
#include "core/reportoptions.h"
#include "platform/clock.h"
#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/singleinstance.h"
#include "tests/support/printedasshown.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Where the windows' pictures go, to be looked at.
QString screenshotFolder()
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    return folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

void keepScreenshot(QWidget &window, const char *name)
{
    const QString folder = screenshotFolder();
    if (!folder.isEmpty())
        window.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name)
                           + QStringLiteral(".png"));
}

// A line put into the window's grid as if typed.
void addLine(TAcKaedF &window, double account, const QVariant &debit, const QVariant &credit)
{
    Platform::Dataset &rows = window.lines().rows();
    rows.append();
    rows.field(QStringLiteral("AcNum")).setValue(account);
    rows.field(QStringLiteral("AcCur")).setValue(1);
    rows.field(QStringLiteral("AcLDbtAm")).setValue(debit);
    rows.field(QStringLiteral("AcLCrdAm")).setValue(credit);
    rows.post();
}

// A stand-in for a document window this program does not build yet: it notes how it was
// opened (its Tag and the values handed over in DataModule1) and closes at once.
class DocumentWindowStandIn : public QDialog
{
public:
    struct Opening
    {
        QString windowClass;
        int tag = -1;
        qint64 document = 0;
        qint64 entry = 0;
        int type = 0;
    };

    DocumentWindowStandIn(const QString &windowClass, QList<Opening> &openings, QWidget *owner)
        : QDialog(owner)
        , m_class(windowClass)
        , m_openings(openings)
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }

    static void registerAs(const QString &windowClass, QList<Opening> &openings)
    {
        Admin::MenuWindow target;
        target.instance = [windowClass, &openings](QWidget *owner, bool) -> QWidget * {
            return new DocumentWindowStandIn(windowClass, openings, owner);
        };
        Admin::MenuWindows::add(windowClass, target);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        m_openings.append({m_class, property("Tag").toInt(), DataModule1->OpenBillSerNo,
                           DataModule1->OpenKaedSerNo, DataModule1->DocType});
        QTimer::singleShot(0, this, &QDialog::close);
    }

private:
    QString m_class;
    QList<Opening> &m_openings;
};

// Messages in boxes that take the focus as real ones do: each message opens a modal box that
// closes itself at once, so that the window loses the focus and gets it back. A message shown
// again and again (a loop) stops opening boxes after a few.
class FocusTakingMessages : public Platform::ScriptedMessageService
{
public:
    void showMessage(const QString &text) override
    {
        ScriptedMessageService::showMessage(text);
        if (shown().size() > 5)
            return;
        QWidget *window = QApplication::activeWindow();
        QDialog box(window);
        QTimer::singleShot(10, &box, &QDialog::accept);
        box.exec();
        // The window manager gives the focus back to the window the box came from.
        if (window)
            QApplication::setActiveWindow(window);
    }
};

} // namespace

class JournalWindowsTest : public JournalTest
{
protected:
    template <class Window>
    Window *show(Window *window, int tag = 0)
    {
        window->setTag(tag);
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

    void press(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : QApplication::activeWindow(), key);
    }

    // Types into the focused cell of a grid, leaving its editor open: the first key opens it.
    void typeIntoCell(Platform::DataGrid *grid, const QString &text)
    {
        QTest::keyClicks(grid, text.left(1));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid);
        QTest::keyClicks(editor, text.mid(1));
    }

    // The same, then Enter.
    void typeIntoGrid(Platform::DataGrid *grid, const QString &text)
    {
        typeIntoCell(grid, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

};

TEST_F(JournalWindowsTest, AManualEntryIsTypedSavedAndShown)
{
    auto *window = show(new TAcKaedF);
    EXPECT_EQ(window->Edit1->text(), s("0"));
    EXPECT_FALSE(window->BEdit->isEnabled());

    press(Qt::Key_F6);
    EXPECT_EQ(dm->AcDaly.field(s("Dl_BType")).asInt(), 250);
    EXPECT_EQ(dm->AcDaly.field(s("Dl_rcrd")).asInt(), 1);
    EXPECT_FALSE(window->BSave->isEnabled());

    // The account typed into the grid: leaving it lands on the local debit.
    window->wwDBGrid1->setFocus();
    QApplication::processEvents();
    typeIntoGrid(window->wwDBGrid1, s("1101"));
    EXPECT_EQ(window->wwDBGrid1->currentFieldName(), s("AcLDbtAm"));
    EXPECT_EQ(window->lines().rows().field(s("AcCur")).asInt(), 1);
    EXPECT_TRUE(window->GroupBox2->isVisibleTo(window));
    typeIntoGrid(window->wwDBGrid1, s("250"));
    addLine(*window, 4101, {}, 250);
    window->DBEdit4->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(window->DBEdit4, s("Rent"));
    EXPECT_TRUE(window->BSave->isEnabled());
    keepScreenshot(*window, "TAcKaedF-editing");

    press(Qt::Key_F8);
    EXPECT_EQ(count("AcDaly"), 1);
    EXPECT_EQ(count("AcTran"), 2);
    EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly").toString(), s("Rent"));
    EXPECT_DOUBLE_EQ(balance(1101), 250);
    EXPECT_DOUBLE_EQ(balance(4101), -250);
    EXPECT_EQ(window->Edit1->text(), s("250.00"));
    EXPECT_TRUE(window->BEdit->isEnabled());
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s(" | ")).toStdString();
    keepScreenshot(*window, "TAcKaedF");

    // Delete cancels the entry (after its question), the restore button brings it back.
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    press(Qt::Key_Delete);
    EXPECT_TRUE(value("SELECT Deleted FROM AcDaly").toBool());
    EXPECT_TRUE(window->LCopyOriginal->isVisibleTo(window));
    EXPECT_DOUBLE_EQ(balance(1101), 0);
    ASSERT_TRUE(window->BCancel->isEnabled());
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    window->BCancel->click();
    EXPECT_FALSE(value("SELECT Deleted FROM AcDaly").toBool());
    EXPECT_DOUBLE_EQ(balance(1101), 250);
    window->close();
}

// The entry of a sales bill, shown in the manual entries window: a clerk with the journal
// entries' right and none on sales bills is refused at once by Delete and by F7, before any
// question, and the bill stays posted; a clerk holding both rights is warned, and cancels the
// entry when he goes on past the warning.
TEST_F(JournalWindowsTest, ABillsEntryIsChangedHereOnlyByAUserWithTheBillsRightToo)
{
    db().executeScript(s(
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, Bl_rcrd) "
        "VALUES (1, 1, 7, '2026-03-01', 2101, 1);"
        "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_BlSerNo, Dl_Cur) "
        "VALUES (1, 1, '2026-03-01', 1, 7, 1, 1);"
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Cur) VALUES "
        "(1, 2101, 1, 50, 1), (1, 4101, 2, 50, 1);"));
    addUser("7", {{Accounting::ManualEntry::EntryType, Right::Edit}});
    addUser("8", {{Accounting::ManualEntry::EntryType, Right::Edit}, {1, Right::Edit}});
    logInAs("7");
    auto *window = show(new TAcKaedF);
    ASSERT_EQ(dm->AcDaly.field(s("Dl_SerNo")).asLongLong(), 1);
    ASSERT_TRUE(window->BDel->isEnabled());

    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_F7}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        m_messages.clear();
        press(key);
        ASSERT_EQ(m_messages.shown().size(), 1)
            << m_messages.shownTexts().join(s(" | ")).toStdString();
        EXPECT_FALSE(m_messages.shown().first().isQuestion);
        EXPECT_EQ(m_messages.lastText(), noRightsMessage());
        EXPECT_FALSE(value("SELECT Deleted FROM AcDaly").toBool());
        EXPECT_FALSE(window->BSave->isEnabled());
    }

    logInAs("8");
    m_messages.clear();
    m_messages.queueAnswer(Platform::MessageService::Answer::No);    // the warning: go on
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);   // cancel it
    press(Qt::Key_Delete);
    EXPECT_EQ(m_messages.shownTexts().value(0),
              s("القيد تم بناء على مستند.. نوصي بشدة بعدم التعديل/الالغاء من هنا"));
    EXPECT_TRUE(value("SELECT Deleted FROM AcDaly").toBool());
    EXPECT_TRUE(window->LCopyOriginal->isVisibleTo(window));
    window->close();
}

TEST_F(JournalWindowsTest, ClosingANewEntrySavesItOnlyWhenItBalances)
{
    const struct
    {
        const char *name;
        std::function<void(TAcKaedF &)> type;
        int stored;
        QStringList said;
    } cases[] = {
        {"no lines", [](TAcKaedF &) {}, 0, {}},
        {"balanced",
         [](TAcKaedF &w) {
             addLine(w, 1101, 80, {});
             addLine(w, 4101, {}, 80);
         },
         1, {s("تم حفظ القيد")}},
        {"unbalanced",
         [](TAcKaedF &w) {
             addLine(w, 1101, 80, {});
             addLine(w, 4101, {}, 70);
         },
         0,
         {s("مجموع المدين لا يساوي مجموع الدائن") + QLatin1Char('\n') + s("تم إلغاء القيد")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(s("DELETE FROM AcTran"));
        db().execute(s("DELETE FROM AcDaly"));
        m_messages.clear();
        auto *window = show(new TAcKaedF);
        press(Qt::Key_F6);
        c.type(*window);
        window->close();
        QApplication::processEvents();
        EXPECT_EQ(count("AcDaly"), c.stored);
        EXPECT_EQ(m_messages.shownTexts(), c.said);
        EXPECT_EQ(AcKaedF, nullptr);
    }
}

TEST_F(JournalWindowsTest, TheIndexOpensOnTheLatestDayAndLocksRowByRow)
{
    db().executeScript(s(
        "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_note1, Dl_Cur) "
        "VALUES (1, 1, '2026-03-01', 250, 1, 'إيجار مارس', 1), "
        "(2, 2, '2026-03-02', 250, 2, 'رواتب', 1), (3, 3, '2026-03-02', 249, 5, 'دفعة', 1);"
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1) VALUES "
        "(1, 1101, 1, 100), (1, 4101, 2, 100), (2, 2101, 1, 1500.5), (2, 1101, 2, 1500.5), "
        "(3, 1201, 1, 40);"));
    dm->IsAdmin = true;
    auto *window = show(new TAcKaedListF);
    EXPECT_EQ(window->Edit1->text(), s("2"));
    EXPECT_EQ(window->DBESDbt->text(), s("1,540.50"));

    window->RbDateAll->click();
    EXPECT_EQ(window->Edit1->text(), s("3"));
    keepScreenshot(*window, "TAcKaedListF");

    Platform::Dataset &rows = window->index().rows();
    rows.first();
    EXPECT_EQ(window->BLock->text(), s("إقفال"));
    window->BLock->click();
    window->BLock->click();
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_Locked <> 0").toInt(), 2);
    EXPECT_EQ(rows.field(s("Dl_rcrd")).asInt(), 3);
    window->close();
}

TEST_F(JournalWindowsTest, ALockedMultipleEntryMayNotBeEditedOrDeleted)
{
    db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name, Locked) "
                   "VALUES (249, 1, '2026-03-02', 1201, 'البنك بالدولار', :locked)"),
                 {{s("locked"), true}});
    db().execute(s("INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next, Be_date, Be_Amnt1, Be_Amnt2, "
                   "Be_note, Be_Cur, Be_CurPrice, Be_Amnt22) VALUES "
                   "(1, 2101, '2026-03-02', 150, NULL, 'تحصيل من زبون', 1, NULL, NULL), "
                   "(1, 3101, '2026-03-02', NULL, 300, 'دفعة لمورد', 2, 1.5, 200)"));
    auto *window = show(new TAcBankKaedF);
    EXPECT_FALSE(window->BEdit->isEnabled());
    EXPECT_FALSE(window->BDel->isEnabled());
    keepScreenshot(*window, "TAcBankKaedF");
    window->close();

    db().execute(s("UPDATE Fbills SET Locked = 0"));
    dm->fbills.requery();
    window = show(new TAcBankKaedF);
    EXPECT_TRUE(window->BEdit->isEnabled());
    EXPECT_TRUE(window->BDel->isEnabled());
    window->close();
}

// The header's boxes show their numbers whole once the document's stamps (who made it, when it
// was made and changed) fill the line below them: the stamps do not squeeze the boxes.
TEST_F(JournalWindowsTest, AMultipleEntrysHeaderShowsItsNumbersWhole)
{
    addAccount(120201, "البنك - الحساب الجاري");
    db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_Time, Bl_acno, Bl_name, "
                   "Bl_total, Bl_total2, Bl_user, CrDate, UpdDate) VALUES (249, '1234567890', "
                   "'2026-03-02', '07:46:05', 120201, 'البنك - الحساب الجاري', 0, 0, '1', "
                   "'2026-03-02 07:46:05', '2026-03-02 07:47:39')"));
    auto *window = show(new TAcBankKaedF);
    // The width every window comes up with on a wide screen.
    window->resize(784, window->height());
    QApplication::processEvents();
    for (const QLineEdit *box : {static_cast<QLineEdit *>(window->DBEdit1),
                                 static_cast<QLineEdit *>(window->DBEdit3)}) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_FALSE(box->text().isEmpty());
        // A box's frame and margins take 4 pixels a side.
        EXPECT_GE(box->width() - 8, box->fontMetrics().horizontalAdvance(box->text()))
            << box->text().toStdString();
    }
    keepScreenshot(*window, "TAcBankKaedF-stamps");
    window->close();
}

// The document's amounts shown beside each other read alike: the credit total as the debit
// total, the balance in the other currency as the local one, each in the amounts' format.
TEST_F(JournalWindowsTest, AMultipleEntrysTotalsAndBalancesShowInOneFormat)
{
    addAccount(120201, "البنك - الحساب الجاري");
    db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name, Bl_total, "
                   "Bl_total2, Bl_pay, Bl_pay2) VALUES (249, 1, '2026-03-02', 120201, "
                   "'البنك - الحساب الجاري', 1234.5, 0, 150, 30)"));
    auto *window = show(new TAcBankKaedF);
    QStringList shown;
    for (const Platform::DataLabel *label : window->findChildren<Platform::DataLabel *>())
        shown << label->text();
    for (const char *amount : {"1,234.50", "0.00", "150.00", "30.00"})
        EXPECT_TRUE(shown.contains(s(amount))) << amount << " in " << shown.join(s(" | ")).toStdString();
    window->close();
}

TEST_F(JournalWindowsTest, TheMenuReachesTheThreeWindows)
{
    Accounting::registerJournalWindows();
    for (const char *windowClass : {"TAcKaedF", "TAcBankKaedF", "TAcKaedListF"})
        EXPECT_TRUE(Admin::MenuWindows::contains(QString::fromLatin1(windowClass))) << windowClass;
}

TEST_F(JournalWindowsTest, EntriesAndTheIndexPrintOnTheirTemplates)
{
    db().executeScript(s(
        "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_note1, Dl_Cur) "
        "VALUES (1, 1, '2026-03-01', 250, 4, 'إيجار مارس', 1);"
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Cur) VALUES "
        "(1, 1101, 1, 100, 1), (1, 4101, 2, 100, 1);"
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name) "
        "VALUES (1, 249, 1, '2026-03-02', 1201, 'البنك بالدولار');"
        "INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next, Be_date, Be_Amnt1, Be_note, Be_Cur) "
        "VALUES (1, 2101, '2026-03-02', 150, 'تحصيل من زبون', 1);"));
    Accounting::MultipleEntry multiple(*dm);
    ASSERT_TRUE(multiple.open());
    dm->AcDaly.open();
    dm->BlAcNext.open();
    Accounting::KaedTemp lines(*dm);
    lines.create();
    lines.build(1);
    Accounting::EntryIndex index(*dm);
    index.create();
    index.filter.byDate = false;
    index.refresh();

    const struct
    {
        const char *name;
        QList<QPair<const char *, Platform::Dataset *>> datasets;
        QStringList shown;
    } reports[] = {
        {"KaedPrint", {{"AcDaly", &dm->AcDaly}, {"KaedTmp", &lines.rows()}},
         {s("قـيـد محاسـبي"), s("الصندوق"), s("إيجار مارس"), s("توقيع الادارة")}},
        {"KaedPrintA5", {{"AcDaly", &dm->AcDaly}, {"KaedTmp", &lines.rows()}},
         {s("قـيـد محاسـبي"), s("المبيعات")}},
        {"BankKaedPrint", {{"fbills", &dm->fbills}, {"BlAcNext", &dm->BlAcNext}},
         {s("البنك بالدولار"), s("تحصيل من زبون"), s("150.00")}},
        {"AcKaedList", {{"AcKaedListTmp", &index.rows()}},
         {s("فهرس قيود اليومية"), s("إيجار مارس"), s("إجمالي المدين والدائن")}},
    };
    for (const auto &r : reports) {
        SCOPED_TRACE(r.name);
        Platform::Report report = Platform::Report::fromTemplate(QString::fromLatin1(r.name));
        report.setVariable(s("dbbal"), s("100.00"));
        report.setVariable(s("crbal"), s("100.00"));
        for (const auto &[name, dataset] : r.datasets)
            report.setDataset(QString::fromLatin1(name), dataset);
        Core::set_report_optn(report, dm1f->TGroupOptions);
        const Platform::PreparedReport pages = report.prepare();
        ASSERT_EQ(pages.pageCount(), 1);
        const QString text = pages.text();
        for (const QString &expected : r.shown)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
        if (!screenshotFolder().isEmpty())
            Platform::ReportExporter::toImages(pages, screenshotFolder() + QLatin1Char('/')
                                                          + QString::fromLatin1(r.name)
                                                          + QStringLiteral(".png"),
                                               "PNG", 96);
    }
}

// A multiple entry of a 50-letter name, account names and texts whose amounts pass a million
// prints through its routine with every caption, name and figure whole on one page, each
// amount on one line.
TEST_F(JournalWindowsTest, AMultipleEntryPrintsLongNamesAndLargeAmountsWhole)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    db().execute(s("UPDATE Facmast SET MS_DESC = :n WHERE MS_NUM IN (2101, 4101)"),
                 {{s("n"), name}});
    db().execute(s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name) "
                   "VALUES (1, 249, 1234567, '2026-03-02', 1201, :n)"),
                 {{s("n"), name}});
    db().execute(s("INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next, Be_date, Be_Amnt1, Be_Amnt2, "
                   "Be_note, Be_Cur, Be_acno) VALUES "
                   "(1, 2101, '2026-03-02', 1234567.89, 0, :n, 1, 1234567), "
                   "(1, 4101, '2026-03-02', 0, 9876543.21, :n, 1, 1234567)"),
                 {{s("n"), name}});
    Accounting::MultipleEntry multiple(*dm);
    ASSERT_TRUE(multiple.open());
    dm->facmast.open();
    dm->facmast.requery();
    dm->BlAcNext.open();
    Platform::Report report = multiple.printReport();
    EXPECT_EQ(report.name(), s("BankKaedPrint"));
    Core::set_report_optn(report, dm1f->TGroupOptions);
    TestSupport::expectPrintedWhole(report, name, {"1,234,567.89", "9,876,543.21"},
                                    s("whole-BankKaedPrint.pdf"), 5);
}

TEST_F(JournalWindowsTest, EscClosesTheEntryWindowOnlyWhileAnEntryIsBrowsed)
{
    db().executeScript(s(
        "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_note1, Dl_Cur) "
        "VALUES (1, 1, '2026-03-01', 250, 1, 'إيجار مارس', 1);"
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Cur) VALUES "
        "(1, 1101, 1, 100, 1), (1, 4101, 2, 100, 1);"));
    const struct
    {
        const char *name;
        Qt::Key start;                      // the key that starts typing, none for browsing
        std::function<QWidget *(TAcKaedF &)> focus;
        bool closes;
    } cases[] = {
        {"a new entry, in the header", Qt::Key_F6,
         [](TAcKaedF &w) -> QWidget * { return w.DBEdit3; }, false},
        {"a corrected entry, in the header", Qt::Key_F7,
         [](TAcKaedF &w) -> QWidget * { return w.wwDBDateTimePicker1; }, false},
        {"a corrected entry, in the grid", Qt::Key_F7,
         [](TAcKaedF &w) -> QWidget * { return w.wwDBGrid1; }, false},
        {"browsing, on the close button", Qt::Key_unknown,
         [](TAcKaedF &w) -> QWidget * { return w.BClose; }, true},
        {"browsing, in the grid", Qt::Key_unknown,
         [](TAcKaedF &w) -> QWidget * { return w.wwDBGrid1; }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        QPointer<TAcKaedF> window = show(new TAcKaedF);
        if (c.start != Qt::Key_unknown)
            press(c.start);
        c.focus(*window)->setFocus();
        QApplication::processEvents();
        const bool browsing = dm->BrowseMode;
        press(Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(!window || !window->isVisible(), c.closes);
        EXPECT_EQ(dm->BrowseMode, browsing);   // nothing saved, dropped or left
        EXPECT_TRUE(m_messages.shownTexts().isEmpty())
            << m_messages.shownTexts().join(s(" | ")).toStdString();
        if (window)
            window->close();
        QApplication::processEvents();
    }
    EXPECT_EQ(count("AcDaly"), 1);
    EXPECT_EQ(count("AcTran"), 2);
}

TEST_F(JournalWindowsTest, LeavingTheEntryTextLandsOnSaveOnceTheEntryBalances)
{
    const struct
    {
        const char *name;
        double credit;
        Qt::Key leave;
        bool saveEnabled;   // the entry balances
        bool onSave;        // where the key leaves the keyboard
        QStringList said;
    } cases[] = {
        {"balanced, Enter", 80, Qt::Key_Return, true, true, {}},
        {"balanced, back to the lines", 80, Qt::Key_Backtab, true, false, {}},
        {"unbalanced, Enter", 70, Qt::Key_Return, false, false,
         {s("مجموع المدين لا يساوي مجموع الدائن")}},
        {"unbalanced, back to the lines", 70, Qt::Key_Backtab, false, false,
         {s("مجموع المدين لا يساوي مجموع الدائن")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        QPointer<TAcKaedF> window = show(new TAcKaedF);
        press(Qt::Key_F6);
        addLine(*window, 1101, 80, {});
        addLine(*window, 4101, {}, c.credit);
        window->DBEdit4->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(m_messages.shownTexts(), c.said);
        EXPECT_EQ(window->BSave->isEnabled(), c.saveEnabled);
        if (c.leave == Qt::Key_Backtab)
            QTest::keyClick(window->DBEdit4, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            press(c.leave);
        QTest::qWait(20);
        EXPECT_EQ(QApplication::focusWidget() == window->BSave, c.onSave);
        EXPECT_NE(QApplication::focusWidget(), window->DBEdit4);
        m_messages.clear();
        window->close();
        QApplication::processEvents();
    }
}

TEST_F(JournalWindowsTest, AnEntryCorrectedDownToNoLinesStaysAsItIsStored)
{
    db().executeScript(s(
        "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_note1, Dl_Cur) "
        "VALUES (1, 1, '2026-03-01', 250, 1, 'إيجار مارس', 1);"
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Cur) VALUES "
        "(1, 1101, 1, 100, 1), (1, 4101, 2, 100, 1);"));
    const struct
    {
        const char *name;
        bool throughEntryText;   // else the window is closed at once
        QStringList said;
    } cases[] = {
        {"entering the entry text", true, {s("لا يوجد أطراف في القيد")}},
        {"closing the window", false, {s("بيانات القيد غير كاملة")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        QPointer<TAcKaedF> window = show(new TAcKaedF);
        press(Qt::Key_F7);
        ASSERT_FALSE(dm->BrowseMode);
        Platform::Dataset &rows = window->lines().rows();
        while (!rows.isEmpty()) {
            rows.first();
            rows.deleteRecord();
        }
        if (c.throughEntryText) {
            window->DBEdit4->setFocus();
            QApplication::processEvents();
            // Back to browsing the entry as it is stored.
            EXPECT_TRUE(dm->BrowseMode);
            EXPECT_EQ(dm->AcDaly.state(), Platform::DatasetState::Browse);
            EXPECT_EQ(rows.recordCount(), 2);
            EXPECT_EQ(window->Edit1->text(), window->Edit2->text());
            EXPECT_FALSE(window->BSave->isEnabled());
            EXPECT_TRUE(window->BEdit->isEnabled());
        }
        window->close();
        QApplication::processEvents();
        EXPECT_EQ(m_messages.shownTexts(), c.said);
        EXPECT_EQ(count("AcDaly"), 1);
        EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly").toString(), s("إيجار مارس"));
        EXPECT_EQ(count("AcTran"), 2);
    }
}

TEST_F(JournalWindowsTest, ASourceDocumentOpensInItsWindowOnlyWhenThatWindowIsBuilt)
{
    // The entry of a debit note received (type 53) of document 40.
    db().executeScript(s(
        "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_BlSerNo, "
        "Dl_note1, Dl_Cur) VALUES (1, 1, '2026-03-02', 53, 9, 40, 'إشعار مدين وارد', 1);"
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Cur) VALUES "
        "(1, 1101, 1, 60, 1), (1, 2101, 2, 60, 1);"));
    QList<DocumentWindowStandIn::Opening> openings;
    DocumentWindowStandIn::registerAs(s("TBayanF"), openings);

    auto openFromIndex = [&] {
        QPointer<TAcKaedListF> index = show(new TAcKaedListF);
        index->wwDBGrid1->setFocus();
        QApplication::processEvents();
        press(Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(index->Edit1->text(), s("1"));   // the list is still there
        index->close();
        QApplication::processEvents();
    };
    auto openFromCard = [&] {
        dm->CardNum = 1101;
        TAcmastForm *card = Platform::SingleInstance<TAcmastForm>::open();
        show(card, 5);
        ASSERT_EQ(card->QAcDebit.recordCount(), 1);
        emit card->GridDebit->doubleClicked(card->GridDebit->model()->index(0, 0));
        QApplication::processEvents();
        EXPECT_EQ(dm->facmast.field(s("MS_NUM")).asFloat(), 1101);   // back on its account
        card->close();
        QApplication::processEvents();
    };

    const struct
    {
        const char *name;
        bool built;
    } cases[] = {{"notes window built", true}, {"notes window not built", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.built)
            DocumentWindowStandIn::registerAs(s("TIsharF"), openings);
        else
            Admin::MenuWindows::remove(s("TIsharF"));
        for (const auto &open : {std::function<void()>(openFromIndex),
                                 std::function<void()>(openFromCard)}) {
            openings.clear();
            m_messages.clear();
            open();
            EXPECT_TRUE(m_messages.shownTexts().isEmpty())
                << m_messages.shownTexts().join(s(" | ")).toStdString();
            if (!c.built) {
                EXPECT_TRUE(openings.isEmpty());
                continue;
            }
            ASSERT_EQ(openings.size(), 1);
            const DocumentWindowStandIn::Opening &o = openings.first();
            EXPECT_EQ(o.windowClass, s("TIsharF"));
            EXPECT_EQ(o.tag, 3);
            EXPECT_EQ(o.document, 40);
            EXPECT_EQ(o.entry, 1);
            EXPECT_EQ(o.type, 53);
        }
    }
    Admin::MenuWindows::remove(s("TBayanF"));
}

TEST_F(JournalWindowsTest, AMultipleEntryPrintsItsProjectsName)
{
    db().executeScript(s(
        "INSERT INTO Projects (Num, Name) VALUES (7, 'برج الشمال');"
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name, Bl_Project) "
        "VALUES (1, 249, 1, '2026-03-02', 1201, 'البنك بالدولار', 7), "
        "(2, 249, 2, '2026-03-03', 1201, 'البنك بالدولار', NULL);"
        "INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next, Be_date, Be_Amnt1, Be_note, Be_Cur) "
        "VALUES (1, 2101, '2026-03-02', 150, 'تحصيل من زبون', 1), "
        "(2, 2101, '2026-03-03', 90, 'دفعة ثانية', 1);"));
    Accounting::MultipleEntry multiple(*dm);
    ASSERT_TRUE(multiple.open());
    dm->BlAcNext.open();
    const struct
    {
        qint64 document;
        QString project;
    } cases[] = {{1, s("برج الشمال")}, {2, QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document);
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), c.document));
        EXPECT_EQ(multiple.projectName(), c.project);
        Platform::Report report = multiple.printReport();
        Core::set_report_optn(report, dm1f->TGroupOptions);
        const QString text = report.prepare().text();
        EXPECT_TRUE(text.contains(s("تحصيل من زبون")) || text.contains(s("دفعة ثانية")));
        if (!c.project.isEmpty()) {
            EXPECT_TRUE(text.contains(c.project)) << text.toStdString();
        }
        // The project's number is never printed in place of its name.
        const QStringList words = text.split(QRegularExpression(s("\\s+")));
        EXPECT_FALSE(words.contains(s("7"))) << text.toStdString();
    }
    multiple.close();
}

// Enter in the line grid goes to the next cell the user has to fill: from the account to the
// local debit, from an amount past the other side and, on a line in local currency, past the
// rate and foreign amounts, to the line's text; Enter there starts a new line.
TEST_F(JournalWindowsTest, EnterWalksALocalCurrencyLineAndStartsTheNext)
{
    auto *window = show(new TAcKaedF);
    press(Qt::Key_F6);
    Platform::DataGrid *grid = window->wwDBGrid1;
    auto at = [](Platform::DataGrid *on) { return on->currentFieldName().toStdString(); };
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(at(grid), "AcNum");

    typeIntoGrid(grid, s("1101"));
    EXPECT_EQ(at(grid), "AcLDbtAm");
    typeIntoGrid(grid, s("100"));
    EXPECT_EQ(at(grid), "TrNote");
    typeIntoGrid(grid, s("Cash"));
    EXPECT_EQ(at(grid), "AcNum");
    EXPECT_EQ(window->lines().rows().recordCount(), 2);

    // A credit line: Enter on an empty debit goes to the credit, then to the text.
    typeIntoGrid(grid, s("4101"));
    EXPECT_EQ(at(grid), "AcLDbtAm");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(at(grid), "AcLCrdAm");
    typeIntoGrid(grid, s("100"));
    EXPECT_EQ(at(grid), "TrNote");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(at(grid), "AcNum");
    EXPECT_EQ(window->Edit1->text(), window->Edit2->text());
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s(" | ")).toStdString();
    window->close();
}

// Down on the last line starts the next line, as Enter past its last cell does: the way to a
// second line is found by the arrow too. A new line nobody typed into takes no second one.
TEST_F(JournalWindowsTest, DownOnTheLastLineStartsTheNext)
{
    auto *window = show(new TAcKaedF);
    press(Qt::Key_F6);
    Platform::DataGrid *grid = window->wwDBGrid1;
    grid->setFocus();
    QApplication::processEvents();
    typeIntoGrid(grid, s("1101"));
    typeIntoCell(grid, s("100"));
    press(Qt::Key_Down);
    EXPECT_EQ(window->lines().rows().recordCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentFieldName(), s("AcNum"));
    press(Qt::Key_Down);
    EXPECT_EQ(window->lines().rows().recordCount(), 2);
    typeIntoGrid(grid, s("4101"));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s(" | ")).toStdString();
    // The first line kept its debit.
    window->lines().rows().first();
    EXPECT_DOUBLE_EQ(window->lines().rows().field(s("AcLDbtAm")).asFloat(), 100);
    window->close();
}

// An unbalanced entry never traps the user: entering the entry text says once that the sides
// differ (the focus coming back from the message box is no new entry), F8 says why the entry
// cannot be saved instead of doing nothing, and the window closes, cancelling the new entry.
TEST_F(JournalWindowsTest, AnUnbalancedEntrySaysSoOnceAndTheWindowStillCloses)
{
    FocusTakingMessages boxes;
    Platform::MessageServiceScope scope(&boxes);
    const QString unbalanced = s("مجموع المدين لا يساوي مجموع الدائن");
    QPointer<TAcKaedF> window = show(new TAcKaedF);

    // F8 on a new entry without lines.
    press(Qt::Key_F6);
    press(Qt::Key_F8);
    QTest::qWait(50);
    EXPECT_EQ(boxes.shownTexts(), QStringList{s("لا يوجد أطراف في القيد")});
    boxes.clear();

    addLine(*window, 1101, 80, {});
    addLine(*window, 4101, {}, 70);
    window->DBEdit4->setFocus();
    QTest::qWait(100);
    EXPECT_EQ(boxes.shownTexts(), QStringList{unbalanced});
    EXPECT_FALSE(window->BSave->isEnabled());

    boxes.clear();
    press(Qt::Key_F8);
    QTest::qWait(100);
    EXPECT_EQ(boxes.shownTexts(), QStringList{unbalanced});
    EXPECT_EQ(count("AcTran"), 0);

    boxes.clear();
    window->close();
    QTest::qWait(100);
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(boxes.shownTexts(),
              QStringList{unbalanced + QLatin1Char('\n') + s("تم إلغاء القيد")});
    EXPECT_EQ(count("AcDaly"), 0);
    EXPECT_EQ(count("AcTran"), 0);
}

TEST_F(JournalWindowsTest, TheEntryWindowFromTheMenuAppliesTheJournalEntriesRights)
{
    Accounting::registerJournalWindows();
    addUser("7", {{1, Right::All}, {250, Right::Preview}});
    addUser("8", {{1, Right::All}, {250, Right::Edit}});
    // A valid entry and, the latest, a cancelled one.
    db().executeScript(s(
        "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Cur, Deleted) VALUES "
        "(1, 1, '2026-03-01', 250, 1, 0), (2, 2, '2026-03-02', 250, 1, 1);"
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1) VALUES "
        "(1, 1101, 1, 100), (1, 4101, 2, 100), (2, 1101, 1, 40), (2, 4101, 2, 40);"
        "UPDATE Facmast SET MS_LBAL = 100 WHERE MS_NUM = 1101;"
        "UPDATE Facmast SET MS_LBAL = -100 WHERE MS_NUM = 4101;"));
    const QString refusal = noRightsMessage();
    const struct
    {
        const char *name;
        const char *user;
        bool mayChange;
    } cases[] = {
        {"preview only", "7", false},
        {"edit", "8", true},
    };
    const Admin::MenuEntry *entry = Admin::findMenuEntry(s("N26"));
    ASSERT_NE(entry, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logInAs(c.user);
        dm->DocType = 1;   // what a bills window left behind
        m_messages.clear();
        int typeShown = 0;
        bool newEnabled = true;
        bool restoreEnabled = !c.mayChange;
        bool editEnabled = !c.mayChange;
        bool cancelEnabled = !c.mayChange;
        TestSupport::whenModal<TAcKaedF>([&](TAcKaedF &window) {
            typeShown = dm->DocType;
            newEnabled = window.BNew->isEnabled();
            restoreEnabled = window.BCancel->isEnabled();   // on the cancelled entry
            window.BFirst->click();
            editEnabled = window.BEdit->isEnabled();
            cancelEnabled = window.BDel->isEnabled();
            // The restore itself checks the right too.
            Platform::runReportingErrors([this] { dm->AcKaedMarkDeleted(2, false); });
            Platform::runReportingErrors([this] { dm->AcKaedMarkDeleted(2, true); });
            window.close();
        });
        ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
        EXPECT_EQ(typeShown, 250);
        EXPECT_EQ(dm->DocType, 1);
        EXPECT_FALSE(newEnabled);   // neither may add entries
        EXPECT_EQ(restoreEnabled, c.mayChange);
        EXPECT_EQ(editEnabled, c.mayChange);
        EXPECT_EQ(cancelEnabled, c.mayChange);
        EXPECT_EQ(m_messages.shownTexts().count(refusal), c.mayChange ? 0 : 2);
        EXPECT_TRUE(value("SELECT Deleted FROM AcDaly WHERE Dl_SerNo = 2").toBool());
        EXPECT_DOUBLE_EQ(balance(1101), 100);
    }
    logInAs("1");
}

TEST_F(JournalWindowsTest, TheEntriesButtonOfAMultipleEntryShowsItsEntries)
{
    Accounting::registerJournalWindows();
    // A multiple entry with a cancelled entry of a removed line and two valid ones.
    db().executeScript(s(
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name) "
        "VALUES (1, 249, 1, '2026-03-02', 1101, 'الصندوق');"
        "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_BlSerNo, Dl_Cur, Deleted) "
        "VALUES (5, 5, '2026-03-02', 249, 1, 1, 1), (6, 6, '2026-03-02', 249, 1, 1, 0), "
        "(7, 7, '2026-03-02', 249, 1, 1, 0);"
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1) VALUES "
        "(5, 2101, 1, 10), (5, 1101, 2, 10), (6, 2101, 1, 20), (6, 1101, 2, 20), "
        "(7, 4101, 2, 30), (7, 1101, 1, 30);"));
    auto *window = show(new TAcBankKaedF);
    ASSERT_EQ(dm->fbills.field(s("Bl_SerNo")).asLongLong(), 1);
    int tag = -1;
    qint64 shown = 0;
    QPointer<QTimer> watching = TestSupport::whenModal<TAcKaedF>([&](TAcKaedF &entries) {
        tag = entries.tag();
        shown = dm->AcDaly.field(s("Dl_SerNo")).asLongLong();
        entries.close();
    });
    window->BShowKaed->click();
    if (watching)
        watching->deleteLater();   // nothing was shown
    EXPECT_EQ(tag, 3);
    EXPECT_EQ(shown, 6);
    EXPECT_EQ(dm->DocType, 249);
    window->close();
}

// Whichever cell the last entry was left on, the entry shown next (after a save, a cancel or a
// move) is shown from its account numbers, not scrolled to the far columns of the grid.
TEST_F(JournalWindowsTest, AnEntryIsShownFromItsAccountColumn)
{
    auto *window = show(new TAcKaedF);
    Platform::DataGrid *grid = window->wwDBGrid1;
    for (int entry = 0; entry < 2; ++entry) {
        press(Qt::Key_F6);
        addLine(*window, 1101, 80, {});
        addLine(*window, 4101, {}, 80);
        window->DBEdit4->setFocus();
        QApplication::processEvents();
        press(Qt::Key_F8);
    }
    ASSERT_EQ(count("AcTran"), 4);

    const int accountColumn = grid->columnOfField(s("AcNum"));
    auto accountInSight = [&] {
        const QRect cell = grid->visualRect(grid->model()->index(0, accountColumn));
        return grid->viewport()->rect().contains(cell);
    };
    const struct
    {
        const char *name;
        std::function<void()> leave;
    } cases[] = {
        {"saved after a correction",
         [&] {
             press(Qt::Key_F7);
             grid->setFocus();
             grid->setCurrentField(s("TrNote"));
             QApplication::processEvents();
             window->DBEdit4->setFocus();
             QApplication::processEvents();
             press(Qt::Key_F8);
         }},
        {"moved to the entry before",
         [&] {
             grid->setCurrentField(s("TrNote"));
             QApplication::processEvents();
             press(Qt::Key_PageUp);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        QApplication::processEvents();
        EXPECT_EQ(grid->currentFieldName(), s("AcNum"));
        EXPECT_TRUE(accountInSight());
    }
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s(" | ")).toStdString();
    window->close();
}

// Enter on a button that has the focus presses it: the balanced entry, its text typed, is saved
// by Enter on Save, where leaving the text put the keyboard.
TEST_F(JournalWindowsTest, EnterPressesTheButtonThatHasTheFocus)
{
    auto *window = show(new TAcKaedF);
    press(Qt::Key_F6);
    addLine(*window, 1101, 80, {});
    addLine(*window, 4101, {}, 80);
    window->DBEdit4->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(window->DBEdit4, s("Rent"));
    press(Qt::Key_Return);
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), window->BSave);
    press(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(count("AcTran"), 2);
    EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly").toString(), s("Rent"));
    EXPECT_FALSE(window->BSave->isEnabled());

    // A button that is off takes Enter without doing anything, and the keyboard stays.
    window->BSave->setFocus();
    press(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(count("AcDaly"), 1);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s(" | ")).toStdString();
    window->close();
}

// Esc in the lines of a multiple entry being corrected, whether a cell is being typed or not:
// the line is stored as the window shows it, Save takes the keyboard, and the window stays; it
// never closes under the typed lines.
TEST_F(JournalWindowsTest, EscInAMultipleEntrysLinesStoresTheLineAndGoesToSave)
{
    db().executeScript(s(
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name) "
        "VALUES (1, 249, 1, '2026-03-02', 1101, 'الصندوق');"
        "INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next, Be_date, Be_Amnt1, Be_note, Be_Cur) "
        "VALUES (1, 2101, '2026-03-02', 150, 'تحصيل من زبون', 1);"));
    const struct
    {
        const char *name;
        const char *typed;   // into the debit cell before Esc, the editor left open
        double stored;
    } cases[] = {
        {"the grid itself", "", 150},
        {"a cell being typed", "275", 275},   // the same line's entry written again
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        QPointer<TAcBankKaedF> window = show(new TAcBankKaedF);
        press(Qt::Key_F7);
        Platform::DataGrid *grid = window->wwDBGrid1;
        grid->setFocus();
        dm->BlAcNext.first();
        grid->setCurrentField(s("Be_Amnt1"));
        QApplication::processEvents();
        if (*c.typed)
            typeIntoCell(grid, s(c.typed));
        press(Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_FALSE(dm->BrowseMode);
        EXPECT_EQ(QApplication::focusWidget(), window->Bsave);
        EXPECT_TRUE(window->Bsave->isEnabled());
        EXPECT_EQ(dm->BlAcNext.state(), Platform::DatasetState::Browse);
        EXPECT_DOUBLE_EQ(dm->BlAcNext.field(s("Be_Amnt1")).asFloat(), c.stored);
        EXPECT_TRUE(m_messages.shownTexts().isEmpty())
            << m_messages.shownTexts().join(s(" | ")).toStdString();
        press(Qt::Key_F8);
        QApplication::processEvents();
        EXPECT_TRUE(dm->BrowseMode);
        EXPECT_DOUBLE_EQ(value("SELECT Be_Amnt1 FROM FbExAcNext").toDouble(), c.stored);
        EXPECT_DOUBLE_EQ(value("SELECT sum(Tr_Amnt1) FROM AcTran WHERE Tr_type = 1").toDouble(),
                         c.stored);
        window->close();
        QApplication::processEvents();
    }
}

// Esc in a cell being typed in the lines of the manual and the multiple entries windows: the
// typed value is checked as leaving its cell checks it. Taken, it stays in the line with what
// its rule works out, and the keyboard goes on (to the entry text, to Save); refused, the
// rule's message is shown and the keyboard stays in the cell.
TEST_F(JournalWindowsTest, EscInACellBeingTypedChecksItAsLeavingTheCell)
{
    // A manual entry of a dollar purchase and a multiple entry of one line dated today, stored
    // anew for each case (closing a window saves what it holds).
    const auto storeEntries = [this] {
        db().executeScript(s("DELETE FROM AcTran; DELETE FROM AcDaly; DELETE FROM FbExAcNext;"
                             "DELETE FROM Fbills;"));
        db().executeScript(s(
            "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_note1, Dl_Cur) "
            "VALUES (1, 1, '2026-03-01', 250, 1, 'شراء بالدولار', 1);"
            "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, Tr_Cur) VALUES "
            "(1, 1101, 1, 300, 0, 1), (1, 3101, 2, 150, 100, 2);"
            "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name) "
            "VALUES (2, 249, 1, '2026-03-02', 1101, 'الصندوق');"));
        db().execute(s("INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next, Be_date, Be_Amnt1, "
                       "Be_note, Be_Cur) VALUES (2, 2101, :d, 150, 'تحصيل من زبون', 1)"),
                     {{s("d"), Platform::Clock::today().toString(Qt::ISODate)}});
    };
    const QString debitOrCredit = s("المبلغ إما مدين أو دائن ولا يجوز مدين ودائن معا");
    const struct
    {
        const char *name;
        bool manual;          // the manual entry window, else the multiple entries window
        int row;
        const char *column;   // typed into, its editor left open
        const char *typed;
        QStringList said;
        bool goesOn;          // the keyboard left the lines
        const char *field;    // of the line afterwards
        QVariant stored;
    } cases[] = {
        // The dollar line's local credit gives its dollar credit at the line's rate (1.5).
        {"manual, a local credit of a dollar line", true, 1, "AcLCrdAm", "300", {}, true,
         "AcFCrdAm", 200.0},
        {"manual, an account not in the chart", true, 0, "AcNum", "9999",
         {s("رقم الحساب غير مسجل")}, false, "AcNum", 9999.0},
        {"manual, a credit beside the debit", true, 0, "AcLCrdAm", "300", {debitOrCredit},
         false, "AcLDbtAm", 300.0},
        // The dollar account gives the line its currency and today's rate.
        {"multiple, a dollar account", false, 0, "Be_Next", "3101", {}, true, "Be_CurPrice",
         1.5},
        {"multiple, an account not in the chart", false, 0, "Be_Next", "9999",
         {s("رقم الحساب غير مسجل")}, false, "Be_Next", 9999.0},
        {"multiple, the common account", false, 0, "Be_Next", "1101",
         {s("رقم الحساب = رقم حساب الطرف الآخر للقيد")}, false, "Be_Next", QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeEntries();
        m_messages.clear();
        QPointer<Accounting::VoucherFrame> window;
        Platform::DataGrid *grid = nullptr;
        Platform::Dataset *lines = nullptr;
        QWidget *next = nullptr;
        if (c.manual) {
            auto *entry = show(new TAcKaedF);
            window = entry;
            grid = entry->wwDBGrid1;
            lines = &entry->lines().rows();
            next = entry->DBEdit4;
        } else {
            auto *multiple = show(new TAcBankKaedF);
            window = multiple;
            grid = multiple->wwDBGrid1;
            lines = &dm->BlAcNext;
            next = multiple->Bsave;
        }
        press(Qt::Key_F7);
        grid->setFocus();
        QApplication::processEvents();
        lines->setRecNo(c.row + 1);
        ASSERT_TRUE(grid->setCurrentField(s(c.column)));
        QApplication::processEvents();
        typeIntoCell(grid, s(c.typed));
        press(Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_FALSE(dm->BrowseMode);
        EXPECT_EQ(m_messages.shownTexts(), c.said);
        QWidget *focus = QApplication::focusWidget();
        if (c.goesOn) {
            EXPECT_EQ(focus, next);
        } else {
            EXPECT_TRUE(focus == grid || grid->isAncestorOf(focus));
            EXPECT_EQ(grid->currentFieldName(), s(c.column));
        }
        EXPECT_EQ(lines->currentRow(), c.row);
        const Platform::Field &field = lines->field(s(c.field));
        if (c.stored.isNull())
            EXPECT_TRUE(field.isNull()) << field.asString().toStdString();
        else
            EXPECT_DOUBLE_EQ(field.asFloat(), c.stored.toDouble());
        if (lines->isEditing())
            lines->cancel();
        window->close();
        QApplication::processEvents();
    }
}
