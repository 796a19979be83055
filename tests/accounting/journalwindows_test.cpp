#include "journalfixture.h"

#include "accounting/entryindex.h"
#include "accounting/journalwindows.h"
#include "accounting/kaedtemp.h"
#include "accounting/multipleentry.h"
#include "accounting/tacbankkaedf.h"
#include "accounting/tackaedf.h"
#include "accounting/tackaedlistf.h"
#include "admin/menuwindows.h"
#include "core/reportoptions.h"
#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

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

    // Types into the focused cell of a grid: the first key opens the editor.
    void typeIntoGrid(Platform::DataGrid *grid, const QString &text)
    {
        QTest::keyClicks(grid, text.left(1));
        QWidget *editor = QApplication::focusWidget();
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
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
    EXPECT_EQ(window->BLock->text(), s("Lock"));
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
