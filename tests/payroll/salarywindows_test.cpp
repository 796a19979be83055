#include "payrollfixture.h"
#include "printedpages.h"
#include "tests/support/drawntext.h"
#include "tests/support/printedpdf.h"

#include "payroll/payrollprices.h"
#include "payroll/payrollwindows.h"
#include "payroll/salarycalculation.h"
#include "payroll/salaryslip.h"
#include "payroll/twfratb_dupl.h"
#include "payroll/twratb_change.h"
#include "payroll/twratballcalcf.h"
#include "payroll/twratbcalc.h"

#include "core/rateprompt.h"
#include "core/tfrmpreview.h"
#include "personnel/personnelwindows.h"
#include "personnel/twdaw_hol_tran.h"
#include "personnel/twdawam_mon.h"
#include "personnel/twmain.h"
#include "platform/keyboard.h"
#include "tests/support/realmessageboxes.h"
#include "platform/report/preparedreport.h"
#include "platform/typeddates.h"
#include "platform/typednumber.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dataedit.h"
#include "tests/core/businessfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/printedasshown.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>


using TestSupport::screenshot;
using TestSupport::whenModal;


// April 2024: a monthly employee (5) paid 3000 and a dollar one (6) paid 1000 at 3.5, with the
// income tax in dollars and a price for every day of the month.
class SalaryWindows : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        Payroll::registerPayrollWindows();
        addCurrency(2, "دولار");
        setExampleTax(2);
        Payroll::storePayrollPrice(db(), 2, QDate(2024, 4, 1), 3.5, Payroll::PriceSpan::WholeMonth);
        db().execute(s("INSERT INTO WPROJ (code, desc11, acnum) VALUES (1, 'الإدارة', 5101)"));
        addEmployee(5, "سالم عبد الله");
        addEmployee(6, "هاني يوسف");
        db().execute(s("UPDATE WORKER SET W_WRKPL = 1"));
        db().execute(s("UPDATE WORKER SET w_curcode = 2, w_salary = 1000 WHERE W_NUM = 6"));
        db().execute(s("UPDATE ratbconst SET dayofmonth = 30"));
    }

    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<Platform::FormWindow *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        Platform::setKeyboard(nullptr);
        PayrollTest::TearDown();
    }

    template<class W>
    W &showWindow(int rowClass = -1)
    {
        auto *window = new W;
        if (rowClass >= 0)
            window->template findChild<QLineEdit *>(s("DBEdit41"))->setProperty("Tag", rowClass);
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return *window;
    }

    // Types `text` into `box` and moves the focus on.
    void type(QLineEdit *box, const QString &text, QWidget *next)
    {
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box, text);
        next->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QApplication::processEvents();
    }

    Platform::RecordingKeyboard keyboard;
};

TEST_F(SalaryWindows, TheMenusOpenTheSalaryWindows)
{
    auto *main = new TWmain;
    Wmain = main;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    for (const char *entry : {"MonthlySalary", "WeeklySalary", "AllSalaries", "SalaryTransfer",
                              "SalaryChange"}) {
        SCOPED_TRACE(entry);
        ASSERT_NE(main->action(s(entry)), nullptr);
        EXPECT_TRUE(main->action(s(entry))->isEnabled());
    }
    const struct { const char *entry; const char *title; } modal[] = {
        {"MonthlySalary", "إحتساب الراتب الشهري"},
        {"AllSalaries", "إحتساب الرواتب لكل الموظفين"},
        {"SalaryChange", "تعديل الراتب"},
    };
    for (const auto &c : modal) {
        SCOPED_TRACE(c.entry);
        QString shown;
        auto timer = whenModal<Platform::FormWindow>([&shown](Platform::FormWindow &window) {
            shown = window.windowTitle();
            window.close();
        });
        main->runEntry(s(c.entry));
        delete timer.data();
        EXPECT_EQ(shown, s(c.title));
    }
    main->runEntry(s("SalaryTransfer"));
    QApplication::processEvents();
    bool transfer = false;
    for (QWidget *window : QApplication::topLevelWidgets())
        transfer = transfer || (qobject_cast<Twfratb_dupl *>(window) && window->isVisible());
    EXPECT_TRUE(transfer);
}

TEST_F(SalaryWindows, OneEmployeeIsCalculatedCorrectedSavedAndPrinted)
{
    Twratbcalc &window = showWindow<Twratbcalc>(0);
    window.BNewClick();
    window.DBEdit41->setText(s("4"));
    window.DBEdit40->setText(s("2024"));
    // A duplicate is checked before anything is written; the number stays to be corrected.
    type(window.DBEdit1, s("6"), window.DBEdit41);
    Platform::Dataset &row = workers->TWRATB;
    ASSERT_TRUE(row.isEditing()) << m_messages.shownTexts().join(s("|")).toStdString();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 0);
    EXPECT_DOUBLE_EQ(row.field(s("WR_BASAM2")).asFloat(), 1000);
    EXPECT_DOUBLE_EQ(row.field(s("WR_PAYAM")).asFloat(), 3500);
    EXPECT_EQ(window.WName->text(), s("هاني يوسف"));

    // A correction of the dollar basic amount: the local amount and the net follow.
    auto *basic2 = window.findChild<Platform::DataEdit *>(s("WR_BASAM2"));
    ASSERT_NE(basic2, nullptr);
    EXPECT_FALSE(basic2->Platform::DataControl::isReadOnly());
    EXPECT_TRUE(window.findChild<Platform::DataEdit *>(s("WR_BASAM"))
                    ->Platform::DataControl::isReadOnly());
    type(basic2, s("1100"), window.findChild<QWidget *>(s("WR_OVTAM2")));
    EXPECT_DOUBLE_EQ(row.field(s("WR_BASAM")).asFloat(), 3850);
    EXPECT_DOUBLE_EQ(row.field(s("WR_PAYAM2")).asFloat(), 1100);
    screenshot(window, "twratbcalc.png");

    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    window.findButton(s("BSave"))->click();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_NUM = 6 AND WR_PAYAM = 3850 "
                      "AND WR_PAYAM2 = 1100 AND WR_BASAM = 3850")), 1);

    // The same employee and month again: "تكرار .. الرقم مسجل", nothing started.
    window.BNewClick();
    window.DBEdit41->setText(s("4"));
    window.DBEdit40->setText(s("2024"));
    m_messages.clear();
    type(window.DBEdit1, s("6"), window.DBEdit41);
    EXPECT_EQ(m_messages.lastText(), s("تكرار .. الرقم مسجل"));
    EXPECT_FALSE(row.isEditing());
    window.BCancelClick();

    // The payslip in the second currency, read back from its PDF.
    row.locate(s("WR_NUM"), 6);
    Platform::Report slip = window.payslip();
    TFrmPreview::set_report_optn(slip, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = slip.prepare();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(s("payslip.pdf"));
    Platform::ReportExporter::toPdf(prepared, pdf);
    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!shots.isEmpty())
        Platform::ReportExporter::toImages(prepared, QDir(shots).filePath(s("payslip.png")), "PNG");
    const QString text = PrintedPages::pdfText(pdf);
    if (text.isEmpty())
        GTEST_SKIP() << "no pdftotext";
    EXPECT_TRUE(text.contains(s("هاني يوسف"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("1,100.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("الإدارة"))) << text.toStdString();

    // Through the CUPS queue (cups-pdf) when the machine has it, printed without preview.
    if (PrintedPages::cupsQueue().isEmpty())
        GTEST_SKIP() << "no CUPS queue";
    // A name no other run prints marks this job.
    const QString mark = TestSupport::printStamp(s("slip"));
    db().execute(s("UPDATE WRATB SET Wr_NAME = :m"), {{s("m"), mark}});
    row.requery();
    row.locate(s("WR_NUM"), 6);
    const auto before = TestSupport::pdfFiles();
    TFrmPreview preview;
    FrmPreview = &preview;
    dm->PrintDirect = true;
    EXPECT_TRUE(window.findButton(s("BPrint"))->isEnabled());
    m_messages.clear();
    window.findButton(s("BPrint"))->click();
    dm->PrintDirect = false;
    FrmPreview = nullptr;
    // The person is told what went to which printer.
    EXPECT_EQ(m_messages.lastText(),
              TFrmPreview::printedMessage(s("قسيمة راتب شهر"), 1,
                                          Platform::ReportPrinter::defaultPrinterName()));
    const QString printed = TestSupport::printedText(mark, before);
    ASSERT_TRUE(printed.contains(mark))
        << TestSupport::pdfFolders().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(printed.contains(s("صافي الراتب"))) << printed.toStdString();
}

// The one-employee window shows each value in its box beside its own caption: the tax flag as a
// read-only box ticked for a taxed employee (never "True" or "False"), the employee's hours a
// day, the week's last day of a weekly row; the second currency's captions follow the row, the
// dollar for an employee paid in local currency and his own currency for the other.
// F6 offers this month and year with the keyboard in the month: a month typed replaces the
// one offered. The month and the year are each checked as they are left, not only once the
// employee's number is typed; a refused one keeps the keyboard, its text selected.
TEST_F(SalaryWindows, TheMonthAndTheYearAreCheckedAsEachIsLeft)
{
    Twratbcalc &window = showWindow<Twratbcalc>(0);
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &window, Qt::Key_F6);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window.DBEdit41));
    QTest::keyClicks(window.DBEdit41, s("4"));
    EXPECT_EQ(window.DBEdit41->text(), s("4"));

    const struct { QLineEdit *box; const char *typed; bool accepted; } cases[] = {
        {window.DBEdit41, "13", false}, {window.DBEdit41, "0", false},
        {window.DBEdit41, "٤", true},   {window.DBEdit40, "24", false},
        {window.DBEdit40, "2024", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        m_messages.clear();
        c.box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        c.box->selectAll();
        TestSupport::typeText(c.box, s(c.typed));
        QTest::keyClick(c.box, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        if (c.accepted) {
            EXPECT_TRUE(m_messages.shownTexts().isEmpty())
                << m_messages.shownTexts().join(s("|")).toStdString();
            EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget *>(c.box));
        } else {
            EXPECT_EQ(m_messages.lastText(), s("الرجاء إدخال قيمة صحيحة"));
            EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(c.box));
            EXPECT_EQ(c.box->selectedText(), c.box->text());
        }
    }
    // Both taken: the employee's number starts the row of April 2024.
    m_messages.clear();
    type(window.DBEdit1, s("5"), window.DBEdit41);
    EXPECT_TRUE(workers->TWRATB.isEditing()) << m_messages.shownTexts().join(s("|")).toStdString();
    EXPECT_EQ(workers->TWRATB.field(s("WR_MON")).asInt(), 4);
    EXPECT_EQ(workers->TWRATB.field(s("WR_YEAR")).asInt(), 2024);
}

TEST_F(SalaryWindows, ValuesStandBesideTheirOwnCaptions)
{
    db().execute(s("UPDATE CurTypes SET Cur_Desc = 'شيكل' WHERE Cur_Code = 1"));
    db().execute(s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, wr_curcode, "
                   "WR_IncTax, WR_RATBDAY, WR_RCRD1, WR_PAYAM) VALUES "
                   "(5, 'سالم عبد الله', 2024, 4, 0, 1, 1, 100, 17, 3000), "
                   "(6, 'هاني يوسف', 2024, 4, 0, 2, 0, 33.33, 0, 3500)"));
    Twratbcalc &window = showWindow<Twratbcalc>(0);
    Platform::Dataset &rows = workers->TWRATB;
    ASSERT_TRUE(rows.locate(s("WR_NUM"), 5));
    // The captions the row sets are laid out on the next turn of the event loop.
    QTest::qWait(20);
    screenshot(window, "twratbcalc_values.png");

    // A caption's value is the box next to it in reading order: on its left, right to left.
    const auto valueBeside = [&window](const char *caption) -> QWidget * {
        QLabel *label = nullptr;
        for (QLabel *candidate : window.findChildren<QLabel *>())
            if (candidate->text() == s(caption) && candidate->isVisible())
                label = candidate;
        if (!label)
            return nullptr;
        const QRect place(label->mapTo(&window, QPoint()), label->size());
        QWidget *nearest = nullptr;
        int gap = 1 << 20;
        for (QWidget *other : window.findChildren<QWidget *>()) {
            if (other == label || !other->isVisible() || other->window() != &window
                || (!qobject_cast<QLabel *>(other) && !qobject_cast<QLineEdit *>(other)))
                continue;
            const QRect box(other->mapTo(&window, QPoint()), other->size());
            if (box.right() >= place.left() || box.bottom() < place.top()
                || box.top() > place.bottom())
                continue;
            if (place.left() - box.right() < gap) {
                gap = place.left() - box.right();
                nearest = other;
            }
        }
        return nearest;
    };
    const struct { const char *caption; const char *value; } pairs[] = {
        {"الأجر اليومي", "WR_RATBDAY"},      {"ساعات العمل اليومية", "W_HRDAY"},
        {"قيد الاستحقاق", "WR_RCRD1"},      {"قيد التسديد", "WR_RCRD2"},
        {"رصيد القرض", "Edit1"},            {"رصيد حساب الموظف", "EmpAcBal"},
        {"المبلغ للدفع بالشيكل", "WR_PAYAM"},
    };
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.caption);
        QWidget *value = valueBeside(pair.caption);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->objectName(), s(pair.value));
    }
    EXPECT_EQ(window.findChild<QLabel *>(s("WR_RATBDAY"))->text(), s("100.00"));
    // An employee who owes his account reads his balance with its minus in front, as drawn.
    if (db().execute(s("UPDATE Facmast SET MS_LBAL = -2400 WHERE MS_NUM = 5")) == 0)
        db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_LBAL) VALUES (5, 'x', -2400)"));
    workers->TFacmast.requery();
    ASSERT_TRUE(rows.locate(s("WR_NUM"), 6));
    ASSERT_TRUE(rows.locate(s("WR_NUM"), 5));
    QTest::qWait(20);
    EXPECT_EQ(window.findChild<QLabel *>(s("EmpAcBal"))->text(), s("-2400"));
    EXPECT_EQ(TestSupport::minusDrawnAfterDigits(window), QStringList());
    screenshot(window, "twratbcalc_owing.png");
    {
        // What a figure drawn the wrong way reads as, beside the window's own.
        QLabel turned(QString(QChar(0x200F)) + s("-2400"), &window);
        turned.show();
        EXPECT_EQ(TestSupport::minusDrawnAfterDigits(turned), QStringList{s("2400-")});
    }
    EXPECT_EQ(window.findChild<QLabel *>(s("W_HRDAY"))->text(), s("08:00"));
    auto *taxed = window.findChild<QCheckBox *>(s("WR_IncTax"));
    ASSERT_NE(taxed, nullptr);
    EXPECT_EQ(taxed->text(), s("خاضع للضريبة"));
    EXPECT_TRUE(taxed->isChecked());
    taxed->click();
    EXPECT_TRUE(taxed->isChecked());
    for (QLabel *label : window.findChildren<QLabel *>())
        EXPECT_TRUE(label->text() != s("True") && label->text() != s("False"))
            << label->objectName().toStdString();

    // A local employee's second amounts are in the income tax's currency, the company's dollar.
    const struct { qint64 worker; const char *second; const char *pay; } currencies[] = {
        {5, "دولار", "بالدولار"},
        {6, "دولار", "بالـدولار"},
    };
    for (const auto &row : currencies) {
        SCOPED_TRACE(row.worker);
        ASSERT_TRUE(rows.locate(s("WR_NUM"), row.worker));
        QApplication::processEvents();
        for (QLabel *caption : window.findChildren<QLabel *>(s("SecondCaption")))
            EXPECT_EQ(caption->text(), s(row.second));
        EXPECT_EQ(window.findChild<QLabel *>(s("PayCaption2"))->text(), s(row.pay));
    }
    EXPECT_FALSE(window.findChild<QCheckBox *>(s("WR_IncTax"))->isChecked());
    EXPECT_FALSE(window.wwDBDateTimePicker2->isVisible());
}

// The local amounts of the one-employee window are captioned by the company's own local
// currency, and so is the net pay in it; in a company whose income tax is in the local currency
// too, so are a local employee's second amounts.
TEST_F(SalaryWindows, TheLocalAmountsAreCaptionedByTheCompanysCurrency)
{
    const struct { const char *currency; const char *pay; } companies[] = {
        {"عملة محلية", "المبلغ للدفع عملة محلية"},
        {"شيكل", "المبلغ للدفع بالشيكل"},
        {"الدينار", "المبلغ للدفع بالدينار"},
    };
    for (const auto &company : companies) {
        SCOPED_TRACE(company.currency);
        db().execute(s("UPDATE CurTypes SET Cur_Desc = :n WHERE Cur_Code = 1"),
                     {{s("n"), s(company.currency)}});
        QPointer<Twratbcalc> window = &showWindow<Twratbcalc>(0);
        const QList<QLabel *> captions = window->findChildren<QLabel *>(s("LocalCaption"));
        EXPECT_EQ(captions.size(), 3);
        for (QLabel *caption : captions)
            EXPECT_EQ(caption->text(), s(company.currency));
        EXPECT_EQ(window->findChild<QLabel *>(s("PayCaption"))->text(), s(company.pay));
        // With the income tax in the local currency too, a local employee's second amounts are
        // in it: no currency the company does not have is named.
        db().execute(s("UPDATE WTAX2 SET cur_code = 1"));
        window->close();
        delete window.data();
        window = &showWindow<Twratbcalc>(0);
        for (QLabel *caption : window->findChildren<QLabel *>(s("SecondCaption")))
            EXPECT_EQ(caption->text(), s(company.currency));
        EXPECT_FALSE(window->findChild<QLabel *>(s("PayCaption2"))->text().contains(s("دولار")));
        db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
        for (QLabel *label : window->findChildren<QLabel *>())
            EXPECT_FALSE(label->isVisible() && label->text().contains(s("شيكل"))
                         && company.currency != std::string("شيكل"))
                << label->objectName().toStdString();
        window->close();
        delete window.data();
    }
}

// The payslip reads like the one-employee window it is printed from: the daily wage, each
// amount, the totals and the net pay as the window's boxes show them (a decimal point, thousands
// grouped), drawn in the faces the window draws them in.
TEST_F(SalaryWindows, ThePrintedPayslipReadsLikeTheWindow)
{
    db().execute(s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, wr_curcode, "
                   "WR_RATBDAY, WR_BASAM, WR_OVTAM, WR_TAXAM, WR_ADDTOT, WR_MINTOT, WR_PAYAM) "
                   "VALUES (5, 'سالم عبد الله', 2024, 4, 0, 1, 128.33, 3850, 250.5, 1234.56, "
                   "4100.5, 1234.56, 2866)"));
    Twratbcalc &window = showWindow<Twratbcalc>(0);
    ASSERT_TRUE(workers->TWRATB.locate(s("WR_NUM"), 5));
    QTest::qWait(20);
    std::vector<TestSupport::ShownText> shown;
    for (const char *field : {"WR_RATBDAY", "WR_BASAM", "WR_OVTAM", "WR_TAXAM", "WR_ADDTOT",
                              "WR_MINTOT", "WR_PAYAM"}) {
        QWidget *box = window.findChild<QWidget *>(s(field));
        ASSERT_NE(box, nullptr) << field;
        const auto *label = qobject_cast<QLabel *>(box);
        const auto *edit = qobject_cast<QLineEdit *>(box);
        ASSERT_TRUE(label || edit) << field;
        shown.push_back({(label ? label->text() : edit->text()).trimmed(), box});
    }
    QStringList texts;
    for (const TestSupport::ShownText &text : shown)
        texts << text.text;
    EXPECT_EQ(texts, (QStringList{s("128.33"), s("3,850.00"), s("250.50"), s("1,234.56"),
                                  s("4,100.50"), s("1,234.56"), s("2,866.00")}))
        << texts.join(s(" | ")).toStdString();

    Platform::Report slip = window.payslip();
    TFrmPreview::set_report_optn(slip, dm1f->TGroupOptions);
    const Platform::ReportPage page = slip.prepare().page(0);
    TestSupport::expectPrintedAsShown(page, shown);
    TestSupport::expectEveryTextFits(page);
}

// The hours of a period are decimal hours: 10 h 25 min of absence is 10.41666... The window's
// box and the payslip (local and second currency) show them to the hundredth, whole.
TEST_F(SalaryWindows, TheHoursOfThePeriodShowAndPrintToTheHundredth)
{
    for (const int employee : {5, 6})
        db().execute(s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, wr_curcode, "
                       "WR_OVTHR, WR_ABSHR, WR_PAYAM) VALUES (:n, 'ب', 2024, 4, 0, :c, 1.5, :a, 100)"),
                     {{s("n"), employee}, {s("c"), employee == 5 ? 1 : 2},
                      {s("a"), 10 + 25.0 / 60}});
    Twratbcalc &window = showWindow<Twratbcalc>(0);
    for (const int employee : {5, 6}) {
        SCOPED_TRACE(employee);
        ASSERT_TRUE(workers->TWRATB.locate(s("WR_NUM"), employee));
        QTest::qWait(20);
        auto *absence = window.findChild<QLabel *>(s("WR_ABSHR"));
        ASSERT_NE(absence, nullptr);
        EXPECT_EQ(absence->text().trimmed(), s("10.42"));
        EXPECT_FALSE(TestSupport::labelCutShort(*absence));
        EXPECT_EQ(window.findChild<QLabel *>(s("WR_OVTHR"))->text().trimmed(), s("1.50"));
        Platform::Report slip = window.payslip();
        TFrmPreview::set_report_optn(slip, dm1f->TGroupOptions);
        const Platform::PreparedReport pages = slip.prepare();
        EXPECT_TRUE(pages.find(s("1.50 / 10.42")).has_value()) << pages.text().toStdString();
        EXPECT_FALSE(pages.text().contains(s("41666"))) << pages.text().toStdString();
    }
}

// The payslip in the local and in a second currency of an employee of a 50-letter name whose
// amounts pass a million: every caption, the name and each amount print whole on one page, each
// amount on one line.
TEST_F(SalaryWindows, ThePayslipPrintsALongNameAndLargeAmountsWhole)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    QString amounts;
    QString columns;
    for (const char *column : {"WR_BASAM", "WR_BADAM", "WR_OVTAM", "WR_MAKAM", "WR_ADDTOT",
                               "WR_TAXAM", "WR_ABSAM", "WR_LATAM", "WR_GARAM", "WR_MINTOT",
                               "WR_SALAM", "WR_PAYAM"}) {
        columns += s(", ") + s(column) + s(", ") + s(column) + s("2");
        amounts += s(", 1234567.89, 1234567.89");
    }
    const QString insert = s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, "
                             "wr_curcode, wr_CurPrice, WR_RATBDAY, WR_RATBDAY2")
        + columns + s(") VALUES (:n, :name, 2024, 4, 0, :c, 1.5, 41152.26, 41152.26") + amounts
        + s(")");
    db().execute(insert, {{s("n"), 5}, {s("name"), name}, {s("c"), 1}});
    db().execute(insert, {{s("n"), 6}, {s("name"), name}, {s("c"), 2}});
    Twratbcalc &window = showWindow<Twratbcalc>(0);
    for (const auto &[employee, layout] : {std::pair{5, "frWratb"}, {6, "frWratb2"}}) {
        SCOPED_TRACE(layout);
        ASSERT_TRUE(workers->TWRATB.locate(s("WR_NUM"), employee));
        QTest::qWait(20);
        Platform::Report slip = window.payslip();
        EXPECT_EQ(slip.name(), s(layout));
        TFrmPreview::set_report_optn(slip, dm1f->TGroupOptions);
        TestSupport::expectPrintedWhole(slip, name, {"1,234,567.89", "41,152.26"},
                                        s("whole-") + s(layout) + s(".pdf"));
    }
}

// A dollar employee's payslip prints his daily wage in dollars, the wage the one-employee window
// shows (3500 / 30 = 116.67) over the rate: 33.33, whether his row came from the one-employee
// window or from the all-employees run.
TEST_F(SalaryWindows, ASecondCurrencyPayslipPrintsTheDailyWage)
{
    workers->TWORKER.open();
    workers->MonthWorkDays = 30;
    for (const bool oneEmployee : {true, false}) {
        SCOPED_TRACE(oneEmployee ? "one employee" : "all employees");
        db().execute(s("DELETE FROM WRATB"));
        workers->TWRATB.open();
        workers->TWRATB.requery();
        const Payroll::SalaryPeriod april = Payroll::SalaryPeriod::ofMonth(2024, 4);
        if (oneEmployee) {
            ASSERT_EQ(Payroll::startSalaryRow(*workers, 6, april), Payroll::RowStart::Started);
            Payroll::calculateSalaryRow(*workers, Payroll::Calculation::OneEmployee);
            Payroll::saveSalaryRow(*workers, false);
        } else {
            const Payroll::SalaryRun run =
                Payroll::calculateAllSalaries(*workers, april, 0, 0, 3.5);
            ASSERT_TRUE(run.refused.isEmpty()) << run.refused.join(s("\n")).toStdString();
        }
        EXPECT_DOUBLE_EQ(number(s("SELECT WR_RATBDAY FROM WRATB WHERE WR_NUM = 6")), 116.67);
        EXPECT_DOUBLE_EQ(number(s("SELECT WR_RATBDAY2 FROM WRATB WHERE WR_NUM = 6")), 33.33);
        Payroll::SalarySlip slip(*workers);
        Platform::Report report =
            slip.report(count(s("SELECT WR_SERNO FROM WRATB WHERE WR_NUM = 6")));
        EXPECT_EQ(report.name(), s("frWratb2"));
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        const Platform::ReportPage page = report.prepare().page(0);
        QString wage;
        for (const Platform::ReportItem &item : page.items)
            if (item.name == s("V5a"))
                wage = item.text;
        // The figure as printed, without the marks that keep it left to right.
        wage.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
        EXPECT_EQ(wage.trimmed(), s("33.33"));
    }
}

TEST_F(SalaryWindows, AWeeklyRowShowsItsWeeksFirstAndLastDay)
{
    Twratbcalc &window = showWindow<Twratbcalc>(1);
    ASSERT_TRUE(window.wwDBDateTimePicker2->isVisible());
    // As the person picks it.
    window.wwDBDateTimePicker1->setDate(QDate(2024, 4, 6));
    EXPECT_EQ(window.wwDBDateTimePicker2->dateValue(), QDate(2024, 4, 12));
    EXPECT_TRUE(window.findChild<QLabel *>(s("WeekEndCaption"))->isVisible());
    EXPECT_EQ(window.findChild<QLabel *>(s("WeekEndCaption"))->text(), s("إلى تاريخ "));
}

// F6 in the weekly window puts the keyboard in the week's first day: the day typed (day first,
// Latin or Arabic-Indic digits) gives the last day, the week number and the year at once, and
// Enter goes on to the employee, whose row takes that week.
TEST_F(SalaryWindows, TheWeeksFirstDayIsTypedAndTheRowTakesItsWeek)
{
    for (const char *typed : {"06042024", "06/04/2024", "٠٦/٠٤/٢٠٢٤"}) {
        SCOPED_TRACE(typed);
        m_messages.clear();
        auto *window = &showWindow<Twratbcalc>(1);
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, Qt::Key_F6);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(),
                  static_cast<QWidget *>(window->wwDBDateTimePicker1));
        TestSupport::typeText(window->wwDBDateTimePicker1, s(typed));
        QTest::keyClick(window->wwDBDateTimePicker1, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(window->wwDBDateTimePicker1->dateValue(), QDate(2024, 4, 6));
        EXPECT_EQ(window->wwDBDateTimePicker2->dateValue(), QDate(2024, 4, 12));
        EXPECT_EQ(window->DBEdit41->text(), s("15"));
        EXPECT_EQ(window->DBEdit40->text(), s("2024"));
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBEdit1));
        TestSupport::typeText(window->DBEdit1, s("5"));
        QTest::keyClick(window->DBEdit1, Qt::Key_Return);
        QApplication::processEvents();
        Platform::Dataset &row = workers->TWRATB;
        ASSERT_TRUE(row.isEditing()) << m_messages.shownTexts().join(s("|")).toStdString();
        EXPECT_EQ(row.field(s("WR_BgDate")).asDate(), QDate(2024, 4, 6));
        EXPECT_EQ(row.field(s("WR_UpDate")).asDate(), QDate(2024, 4, 12));
        EXPECT_EQ(row.field(s("WR_MON")).asInt(), 15);
        EXPECT_EQ(row.field(s("WR_YEAR")).asInt(), 2024);
        EXPECT_EQ(row.field(s("WR_Class")).asInt(), 1);
        window->BCancelClick();
        delete window;
    }
}

TEST_F(SalaryWindows, ClosingSavesAndCancelDrops)
{
    Twratbcalc &window = showWindow<Twratbcalc>(0);
    window.BNewClick();
    window.DBEdit41->setText(s("4"));
    window.DBEdit40->setText(s("2024"));
    type(window.DBEdit1, s("5"), window.DBEdit41);
    ASSERT_TRUE(workers->TWRATB.isEditing());
    window.BCancelClick();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 0);

    window.BNewClick();
    window.DBEdit41->setText(s("4"));
    window.DBEdit40->setText(s("2024"));
    type(window.DBEdit1, s("5"), window.DBEdit41);
    // A typed tax, left by closing: the close finishes the field and keeps the tax.
    auto *tax = window.findChild<QLineEdit *>(s("WR_TAXAM"));
    type(tax, s("100"), window.findChild<QWidget *>(s("WR_SALAM")));
    window.close();
    EXPECT_TRUE(m_messages.shownTexts().contains(s("سيتم حفظ البيانات ")));
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_TAXAM = 100 AND WR_PAYAM = 2900")), 1);
}

TEST_F(SalaryWindows, TheAttendanceGridOpensTheEmployeesMonth)
{
    auto *grid = new TWdawam_mon;
    grid->show();
    grid->Edit1->setText(s("5"));
    ASSERT_TRUE(grid->numberLeft());
    grid->wwDBDateTimePicker1->setDateValue(QDate(2024, 4, 1));
    grid->firstDayLeft();
    ASSERT_TRUE(grid->fill());
    db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_Class, WR_PAYAM) "
                   "VALUES (5, 2024, 4, 0, 1234)"));
    QPushButton *salary = qobject_cast<QPushButton *>(grid->findButton(s("BitBtn5")));
    ASSERT_NE(salary, nullptr);
    EXPECT_TRUE(salary->isEnabled());
    bool shown = false;
    auto timer = whenModal<Twratbcalc>([&shown, this](Twratbcalc &window) {
        shown = workers->TWRATB.field(s("WR_PAYAM")).asFloat() == 1234
            && window.DBEdit1->text() == s("5");
        window.close();
    });
    if (salary->isEnabled())
        salary->click();
    delete timer.data();
    EXPECT_TRUE(shown);
}

// A day of the month grid typed from 0:00 to 0:00 and answered Yes, its leave type chosen in the
// absence dialog by keys, is one unpaid leave day: the month's salary deducts it.
TEST_F(SalaryWindows, AZeroDayOfTheMonthGridMovedToLeaveIsDeductedFromTheSalary)
{
    db().execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) "
                   "VALUES (1, 'بدون راتب', 2)"));
    TWdawam_mon &grid = showWindow<TWdawam_mon>();
    TestSupport::typeKeys(s("5\r"));
    grid.wwDBDateTimePicker1->setDate(QDate(2024, 4, 1));   // as picked in the calendar
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, grid.findButton(s("BitBtn1")), 6))
        << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Return);
    Platform::Dataset &month = workers->Qwdawam_mon;
    ASSERT_EQ(month.recordCount(), 30);

    Platform::DataGrid &days = *grid.DBGrid1;
    month.setRecNo(3);
    days.setCurrentIndex(days.model()->index(2, days.columnOfField(s("WD_BGTMH"))));
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    auto dialog = whenModal<Twdaw_hol_tran>([](Twdaw_hol_tran &open) {
        EXPECT_TRUE(TestSupport::waitForKeyboardIn(&open)) << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Down);     // "بدون راتب"
        TestSupport::pressKey(Qt::Key_Return);   // on to "تسجيل"
        TestSupport::pressKey(Qt::Key_Return);
        if (open.isVisible())
            open.reject();
    });
    TestSupport::typeKeys(s("00:00\r00:00\r"));
    TestSupport::pressKey(Qt::Key_Down);
    delete dialog.data();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_NUM = 5 AND WH_TYPE = 1 "
                      "AND WH_BGDT = '2024-04-03' AND WH_UPDT = '2024-04-03' AND WH_DAYS = 1")),
              1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5")), 29);
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(grid.isVisible());

    workers->TWRATB.open();
    workers->TWORKER.open();
    workers->MonthWorkDays = 30;
    ASSERT_EQ(Payroll::startSalaryRow(*workers, 5, Payroll::SalaryPeriod::ofMonth(2024, 4)),
              Payroll::RowStart::Started);
    Payroll::calculateSalaryRow(*workers, Payroll::Calculation::OneEmployee);
    Payroll::saveSalaryRow(*workers, false);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_NUM = 5 AND WR_DAYS = 29 "
                      "AND wr_holdaycount = 1 AND WR_UnPHolAm = 100 AND WR_PAYAM = 2900")),
              1)
        << db().scalar(s("SELECT WR_DAYS || ' ' || wr_holdaycount || ' ' || WR_UnPHolAm || ' ' "
                         "|| WR_PAYAM FROM WRATB WHERE WR_NUM = 5")).toString().toStdString();
}

TEST_F(SalaryWindows, AllEmployeesAskTheRateFirstAndReport)
{
    db().execute(s("DELETE FROM CurPrice"));
    ScriptedRates rates;
    Core::RatePrompt *previous = Core::setRatePrompt(&rates);
    // A daily wage kept as the salary over the month's days shows to the cent in the list.
    db().execute(s("UPDATE WORKER SET W_RATBDY = 1000.0 / 30"));
    TWRatbAllCalcF &window = showWindow<TWRatbAllCalcF>();
    Platform::DataGrid &list = *window.wwDBGrid19;
    const int wage = list.columnOfField(s("W_RATBDY"));
    ASSERT_GE(wage, 0);
    EXPECT_EQ(list.model()->index(0, wage).data().toString(), s("33.33"));
    window.wwDBDateTimePicker1->setDateValue(QDate(2024, 4, 1));
    window.setFirstDay(window.wwDBDateTimePicker1->dateValue());
    EXPECT_EQ(window.LastDay->text(), s("30/04/2024"));
    EXPECT_EQ(window.Edit1->text(), s("2"));
    // No rate given: nothing is calculated.
    EXPECT_THROW(window.start(), Platform::RuleError);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 0);
    rates.answer = 3.5;
    const Payroll::SalaryRun run = window.start();
    EXPECT_EQ(run.made, 2);
    EXPECT_EQ(rates.asked, 2);
    EXPECT_TRUE(m_messages.lastText().startsWith(s("تم إحتساب رواتب : 2")));
    screenshot(window, "twratballcalcf.png");
    Core::setRatePrompt(previous);
}

// The first day typed and Enter: the keyboard is on "إبدأ إحتساب الراتب", the list between
// passed over, and Enter there runs the month; Shift+Tab still goes back through the list, and
// Tab from the first day goes on through the count and the list.
TEST_F(SalaryWindows, AllEmployeesRunFromTheFirstDayByEnter)
{
    ScriptedRates rates;
    rates.answer = 3.5;
    Core::RatePrompt *previous = Core::setRatePrompt(&rates);
    TWRatbAllCalcF &window = showWindow<TWRatbAllCalcF>();
    QAbstractButton *start = window.findButton(s("Button1"));
    window.wwDBDateTimePicker1->setFocus(Qt::TabFocusReason);
    TestSupport::pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.Edit1) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Tab);
    EXPECT_TRUE(TestSupport::focusIsIn(window.wwDBGrid19)) << TestSupport::focusName();
    window.wwDBDateTimePicker1->setFocus(Qt::BacktabFocusReason);
    TestSupport::typeKeys(s("01042024\r"));
    EXPECT_EQ(window.LastDay->text(), s("30/04/2024"));
    ASSERT_TRUE(TestSupport::focusIsIn(start)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Backtab);
    EXPECT_TRUE(TestSupport::focusIsIn(window.wwDBGrid19)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Tab);
    ASSERT_TRUE(TestSupport::focusIsIn(start)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_MON = 4 AND WR_YEAR = 2024")), 2);
    Core::setRatePrompt(previous);
}

// The month run from "إبدأ إحتساب الراتب" by Enter reports in a message box; once the box is
// closed (by Enter, as the person does) the keyboard is on the button again, in the active
// window, the button showing its focus frame: so too after the refusal of a run with no rate
// for the income tax's currency, the button pressed by Space.
TEST_F(SalaryWindows, AllEmployeesGiveTheKeyboardBackToTheButtonAfterTheMessage)
{
    // No price of the income tax's currency kept: the run asks it.
    db().execute(s("DELETE FROM CurPrice"));
    ScriptedRates rates;
    Core::RatePrompt *previous = Core::setRatePrompt(&rates);
    TWRatbAllCalcF &window = showWindow<TWRatbAllCalcF>();
    auto *start = qobject_cast<QPushButton *>(window.findButton(s("Button1")));
    ASSERT_NE(start, nullptr);
    TestSupport::RealMessageBoxes boxes;
    const QStringList &shown = boxes.shown();
    const struct { const char *name; double rate; Qt::Key key; const char *message; } cases[] = {
        {"no rate", 0, Qt::Key_Space, "خطأ : لا يوجد سعر لعملة ضريبة الدخل"},
        {"the run", 3.5, Qt::Key_Return, "تم إحتساب رواتب : 2"},
    };
    for (const auto &one : cases) {
        SCOPED_TRACE(one.name);
        rates.answer = one.rate;
        boxes.clear();
        window.wwDBDateTimePicker1->setFocus(Qt::BacktabFocusReason);
        TestSupport::typeKeys(s("01042024\r"));
        ASSERT_TRUE(TestSupport::focusIsIn(start)) << TestSupport::focusName();
        TestSupport::pressKey(one.key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty()
                                              && !QApplication::activeModalWidget(); }, 3000));
        for (int i = 0; i < 10; ++i)
            QTest::qWait(5);
        ASSERT_EQ(shown.size(), 1) << shown.join(s(" | ")).toStdString();
        EXPECT_TRUE(shown.front().startsWith(s(one.message))) << shown.front().toStdString();
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_EQ(QApplication::focusWidget(), start) << TestSupport::focusName();
        EXPECT_TRUE(start->hasFocus());
        // The focus frame drawn: the button paints otherwise than without the keyboard.
        const QImage focused = start->grab().toImage();
        window.wwDBDateTimePicker1->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        EXPECT_NE(start->grab().toImage(), focused);
    }
    boxes.stop();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_MON = 4 AND WR_YEAR = 2024")), 2);
    Core::setRatePrompt(previous);
}

// Choosing the weekly kind shows its note without the window growing or shrinking: it keeps the
// size it came up with, fits the screen with its buttons in reach and its list showing eight
// rows, the note whole; and so again back on the monthly kind.
TEST_F(SalaryWindows, AllEmployeesKeepTheirSizeWithTheWeeklyNote)
{
    TWRatbAllCalcF &window = showWindow<TWRatbAllCalcF>();
    QApplication::processEvents();
    const QSize shown = window.size();
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    QLabel *note = nullptr;
    for (QLabel *label : window.findChildren<QLabel *>())
        if (label->text().startsWith(s("ملاحظة : سيتم إستثناء الرواتب الشهرية")))
            note = label;
    ASSERT_NE(note, nullptr);
    for (QRadioButton *kind : {window.RadioButton2, window.RadioButton1}) {
        SCOPED_TRACE(kind->text().toStdString());
        kind->setFocus(Qt::TabFocusReason);
        QTest::keyClick(kind, Qt::Key_Space);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(note->isVisible(), kind == window.RadioButton2);
        EXPECT_EQ(window.size(), shown);
        EXPECT_EQ(window.minimumSizeHint().expandedTo(window.minimumSize()), least);
        TestSupport::expectWindowFits(window, window.wwDBGrid19);
        EXPECT_EQ(TestSupport::labelsCutShort(window).join(s(", ")).toStdString(), "");
    }
}

// A weekly run leaves the monthly employees out and says so: they are not reported as rows
// recorded before.
TEST_F(SalaryWindows, AWeeklyRunReportsTheMonthlyEmployeesItLeavesOut)
{
    db().execute(s("UPDATE WORKER SET W_RATBTP = 2, W_RATBDY = 120 WHERE W_NUM = 6"));
    TWRatbAllCalcF &window = showWindow<TWRatbAllCalcF>();
    window.RadioButton2->click();
    window.wwDBDateTimePicker1->setDateValue(QDate(2024, 4, 6));
    window.setFirstDay(window.wwDBDateTimePicker1->dateValue());
    EXPECT_EQ(window.LastDay->text(), s("12/04/2024"));
    const Payroll::SalaryRun run = window.start();
    EXPECT_EQ(run.made, 1);
    EXPECT_EQ(run.monthlyLeftOut, 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_NUM = 6 AND WR_CLASS = 1 "
                      "AND WR_MON = 15")), 1);
    EXPECT_EQ(m_messages.lastText(),
              s("تم إحتساب رواتب : 1\nلم يتم إحتسابها (مسجلة مسبقاً) : 0\n"
                "رواتب شهرية مستثناة من الإحتساب الإسبوعي : 1"));
}

// An employee settled at the end of March: the month's window refuses him when his number is
// left and says why, the all-employees run leaves him out and says why; the other is paid.
TEST_F(SalaryWindows, BothCalculationsSayWhyASettledEmployeeIsNotPaid)
{
    db().execute(s("INSERT INTO WLAWRD (WA_NUM, WA_DATE) VALUES (5, '2024-03-31')"));
    const QString why = s("5 سالم عبد الله : انتهت خدمته بمكافأة نهاية الخدمة بتاريخ 31/03/2024");

    Twratbcalc &window = showWindow<Twratbcalc>(0);
    TestSupport::pressKey(Qt::Key_F6);
    ASSERT_TRUE(TestSupport::focusIsIn(window.DBEdit41)) << TestSupport::focusName();
    TestSupport::typeKeys(s("4\r2024\r5\r"));
    EXPECT_TRUE(m_messages.lastText().startsWith(s("الموظف ") + why))
        << m_messages.shownTexts().join(s("|")).toStdString();
    EXPECT_TRUE(TestSupport::focusIsIn(window.DBEdit1)) << TestSupport::focusName();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 0);
    window.close();

    TWRatbAllCalcF &all = showWindow<TWRatbAllCalcF>();
    all.wwDBDateTimePicker1->setDateValue(QDate(2024, 4, 1));
    all.setFirstDay(all.wwDBDateTimePicker1->dateValue());
    const Payroll::SalaryRun run = all.start();
    EXPECT_EQ(run.made, 1);
    const QString report = m_messages.lastText();
    EXPECT_TRUE(report.contains(s("انتهت خدمتهم قبل الفترة ولم يحتسب لهم راتب : 1\n") + why))
        << report.toStdString();
    EXPECT_TRUE(report.contains(s("«ملف الموظفين»")));
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_NUM = 5")), 0);
}

TEST_F(SalaryWindows, MonthTransferAndSalaryChangeWindows)
{
    db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_Class, wr_curcode, WR_BASAM, "
                   "WR_BASAM2, WR_PAYAM, WR_PAYAM2) VALUES (5, 2024, 3, 0, 1, 3500, 1000, 3500, "
                   "1000), (6, 2024, 3, 0, 2, 3500, 1000, 3500, 1000)"));
    Twfratb_dupl &transfer = showWindow<Twfratb_dupl>();
    transfer.medit1->setText(s("3"));
    transfer.yedit1->setText(s("2024"));
    transfer.refreshEmployees();
    EXPECT_EQ(transfer.wwDBGrid2->rowCount(), 2);
    transfer.wwDBGrid2->item(1, 0)->setCheckState(Qt::Checked);
    transfer.medit2->setText(s("4"));
    transfer.yedit2->setText(s("2024"));
    EXPECT_TRUE(transfer.findButton(s("BitBtn3"))->isEnabled());
    screenshot(transfer, "twfratb_dupl.png");
    transfer.BitBtn3Click();
    EXPECT_EQ(m_messages.lastText(), s("تم تحديث  : 1صفوف"));
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_MON = 4 AND WR_NUM = 6 "
                      "AND WR_BASAM = 3500 AND wr_CurPrice = 3.5")), 1);
    transfer.close();

    for (int d = 0; d < 5; ++d)
        db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_RATBDY) "
                       "VALUES (5, :d, '08:00:00', '16:00:00', 100)"),
                     {{s("d"), QDate(2024, 3, 29).addDays(d)}});
    Twratb_change &change = showWindow<Twratb_change>();
    change.EditNum->setText(s("5"));
    ASSERT_TRUE(change.numberLeft());
    EXPECT_EQ(change.FromDate->text(), s("01/04/2024"));
    EXPECT_EQ(change.NewSalary->text(), s("3000.00"));
    change.NewSalary->setText(s("3300"));
    change.NewDaily->setText(s("110"));
    screenshot(change, "twratb_change.png");
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    change.saveClick();
    EXPECT_EQ(m_messages.lastText(), s("تم التعديل..."));
    EXPECT_DOUBLE_EQ(number(s("SELECT w_salary FROM WORKER WHERE W_NUM = 5")), 3300);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_DATE >= '2024-04-01' "
                      "AND WD_RATBDY = 110")), 2);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_RATBDY = 100")), 3);
}

// The salary change by keys: a date box left empty is refused in words and keeps the keyboard;
// an employee without attendance to re-price is refused once with the keyboard back in the
// number, the date box it passes on the way not answering with a refusal of its own.
TEST_F(SalaryWindows, TheSalaryChangeRefusesOnceAndKeepsTheKeyboardInTheBoxRefused)
{
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_RATBDY) "
                   "VALUES (5, '2024-04-01', '08:00:00', '16:00:00', 100)"));
    Twratb_change &change = showWindow<Twratb_change>();
    ASSERT_EQ(QApplication::focusWidget(), change.EditNum);
    m_messages.clear();
    TestSupport::typeKeys(s("5"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, change.FromDate, 10))
        << TestSupport::focusName();
    EXPECT_TRUE(m_messages.shownTexts().isEmpty());
    change.FromDate->clear();
    TestSupport::pressKey(Qt::Key_Tab);
    EXPECT_EQ(m_messages.shownTexts(), QStringList{s("يجب تسجيل التاريخ")});
    EXPECT_EQ(QApplication::focusWidget(), change.FromDate) << TestSupport::focusName();

    TestSupport::typeKeys(s("02/04/2024"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Backtab, change.EditNum, 10,
                                               Qt::ShiftModifier))
        << TestSupport::focusName();
    m_messages.clear();
    change.EditNum->selectAll();
    TestSupport::typeKeys(s("6"));
    TestSupport::pressKey(Qt::Key_Tab);
    EXPECT_EQ(m_messages.shownTexts(),
              QStringList{s("لا يوجد دوام للموظف غير محتسب له الراتب الشهري")});
    EXPECT_EQ(QApplication::focusWidget(), change.EditNum) << TestSupport::focusName();
}

// Employee `number`, paid by the day (100), with attendance from 29 March to 2 April 2024 and
// the salary rows `rows` (an SQL insert of his, :n, or none).
void addDaysAroundApril(Platform::Connection &db, qint64 number, const char *rows)
{
    const Platform::Params employee{{QStringLiteral("n"), number}};
    db.execute(QStringLiteral("UPDATE WORKER SET W_RATBTP = 2 WHERE W_NUM = :n"), employee);
    for (int d = 0; d < 5; ++d)
        db.execute(QStringLiteral("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, "
                                  "WD_RATBDY) VALUES (:n, :d, '08:00:00', '16:00:00', 100)"),
                   {{QStringLiteral("n"), number}, {QStringLiteral("d"), QDate(2024, 3, 29).addDays(d)}});
    if (rows)
        db.execute(QString::fromUtf8(rows), employee);
}

const char marchCalculated[] =
    "INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_Class) VALUES (:n, 2024, 3, 0)";

// The salary change by keys, as a person accepts the day it proposes: the first day no salary
// has covered is proposed, leaving it says nothing, and F8 saves from it.
TEST_F(SalaryWindows, TheSalaryChangeSavesFromTheDayItProposes)
{
    const struct {
        const char *what;
        qint64 number;
        const char *rows;
        const char *proposed;
        int repriced;
    } cases[] = {
        {"March calculated", 7, marchCalculated, "01/04/2024", 2},
        {"a week calculated up to 30 March", 8,
         "INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_Class, WR_BgDate, WR_UpDate) "
         "VALUES (:n, 2024, 13, 1, '2024-03-24', '2024-03-30')",
         "31/03/2024", 3},
        {"no salary calculated yet", 9, nullptr, "29/03/2024", 5},
    };
    for (const auto &c : cases) {
        addEmployee(c.number, "موظف");
        addDaysAroundApril(db(), c.number, c.rows);
    }
    Twratb_change &change = showWindow<Twratb_change>();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Platform::Params employee{{s("n"), c.number}};
        ASSERT_EQ(QApplication::focusWidget(), change.EditNum) << TestSupport::focusName();
        m_messages.clear();
        change.EditNum->selectAll();
        TestSupport::typeKeys(QString::number(c.number));
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, change.NewSalary, 5))
            << TestSupport::focusName();
        change.NewSalary->selectAll();
        TestSupport::typeKeys(s("3300"));
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, change.NewDaily, 5));
        change.NewDaily->selectAll();
        TestSupport::typeKeys(s("110"));
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, change.FromDate, 5));
        EXPECT_EQ(change.FromDate->text(), s(c.proposed));
        TestSupport::pressKey(Qt::Key_Tab);
        EXPECT_TRUE(m_messages.shownTexts().isEmpty())
            << m_messages.shownTexts().join(s("|")).toStdString();
        TestSupport::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), change.FromDate) << TestSupport::focusName();
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        TestSupport::pressKey(Qt::Key_F8);
        EXPECT_EQ(m_messages.shownTexts(),
                  (QStringList{s("هل تريد حفظ هذا التعديل ؟؟"), s("تم التعديل...")}));
        EXPECT_DOUBLE_EQ(number(s("SELECT w_salary FROM WORKER WHERE W_NUM = :n"), employee), 3300);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = :n AND WD_RATBDY = 110 "
                          "AND WD_DATE >= :d"),
                        {{s("n"), c.number},
                         {s("d"), QDate::fromString(s(c.proposed), s("dd/MM/yyyy"))}}),
                  c.repriced);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = :n AND WD_RATBDY = 100"),
                        employee),
                  5 - c.repriced);
    }
}

// The re-pricing date typed day first, with or without separators, in Latin or Arabic-Indic
// digits: a day of the calculated month is refused in the window's words and keeps the keyboard,
// also when saved straight from the box, and nothing is written; a later day is taken. An
// employee whose days are all calculated is shown the first day after them, not a day the
// window refuses.
TEST_F(SalaryWindows, TheSalaryChangeDateIsTypedDayFirstAndRefusedInACalculatedMonth)
{
    addDaysAroundApril(db(), 5, marchCalculated);
    db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_Class) VALUES (6, 2024, 3, 0)"));
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_RATBDY) "
                   "VALUES (6, '2024-03-29', '08:00:00', '16:00:00', 100)"));
    Twratb_change &change = showWindow<Twratb_change>();
    m_messages.clear();
    TestSupport::typeKeys(s("6\t"));
    EXPECT_EQ(m_messages.shownTexts(),
              QStringList{s("لا يوجد دوام للموظف غير محتسب له الراتب الشهري")});
    EXPECT_EQ(change.FromDate->text(), s("01/04/2024"));

    change.EditNum->selectAll();
    TestSupport::typeKeys(s("5"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, change.FromDate, 10))
        << TestSupport::focusName();
    const QString tooEarly = s("التاريخ أقل من اول تاريخ غير محتسب");
    const struct {
        const char *typed;
        bool taken;
    } dates[] = {
        {"31/03/2024", false}, {"31032024", false}, {"٣١/٠٣/٢٠٢٤", false}, {"15/3/24", false},
        {"01/04/2024", true},  {"02042024", true},  {"٠٢/٠٤/٢٠٢٤", true},  {"2/4/24", true},
    };
    for (const auto &date : dates) {
        SCOPED_TRACE(date.typed);
        ASSERT_EQ(QApplication::focusWidget(), change.FromDate) << TestSupport::focusName();
        m_messages.clear();
        change.FromDate->selectAll();
        TestSupport::typeKeys(s(date.typed));
        TestSupport::pressKey(Qt::Key_Tab);
        EXPECT_EQ(m_messages.shownTexts(), date.taken ? QStringList() : QStringList{tooEarly});
        EXPECT_EQ(QApplication::focusWidget() == change.FromDate, !date.taken)
            << TestSupport::focusName();
        if (date.taken)
            TestSupport::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    }

    // Not a date at all: the date reader's reason.
    m_messages.clear();
    change.FromDate->selectAll();
    TestSupport::typeKeys(s("31/04/2024\t"));
    EXPECT_EQ(m_messages.shownTexts(), QStringList{Platform::typedDateRefusal(s("31/04/2024"))});
    EXPECT_EQ(QApplication::focusWidget(), change.FromDate) << TestSupport::focusName();

    // Saved from the box, by F8 or by the mouse, a day of March is refused once, before the
    // question.
    QPushButton *save = change.findChild<QPushButton *>(s("BSave"));
    ASSERT_TRUE(save && save->isEnabled());
    for (const bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "mouse" : "F8");
        change.FromDate->selectAll();
        TestSupport::typeKeys(s("31/03/2024"));
        m_messages.clear();
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        if (byMouse)
            QTest::mouseClick(save, Qt::LeftButton);
        else
            TestSupport::pressKey(Qt::Key_F8);
        TestSupport::settle();
        EXPECT_EQ(m_messages.shownTexts(), QStringList{tooEarly});
        EXPECT_EQ(QApplication::focusWidget(), change.FromDate) << TestSupport::focusName();
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5 AND WD_RATBDY = 100")), 5);
        EXPECT_DOUBLE_EQ(number(s("SELECT w_salary FROM WORKER WHERE W_NUM = 5")), 3000);
    }

    change.NewDaily->setFocus();
    change.NewDaily->selectAll();
    TestSupport::typeKeys(s("110\t"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, change.FromDate, 5));
    change.FromDate->selectAll();
    TestSupport::typeKeys(s("٠٢/٠٤/٢٠٢٤"));
    m_messages.clear();
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    TestSupport::pressKey(Qt::Key_F8);
    EXPECT_EQ(m_messages.lastText(), s("تم التعديل..."));
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5 AND WD_RATBDY = 110")), 1);
}

// A salary typed with a decimal comma is refused with the number reader's reason, before the
// question and on the box, and the employee keeps his salary: it was read as 0 and then
// refused as a missing salary.
TEST_F(SalaryWindows, ASalaryChangeTypedWithADecimalCommaIsRefusedForWhatItIs)
{
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_RATBDY) "
                   "VALUES (5, '2024-04-01', '08:00:00', '16:00:00', 100)"));
    Twratb_change &change = showWindow<Twratb_change>();
    change.EditNum->setText(s("5"));
    ASSERT_TRUE(change.numberLeft());
    change.NewSalary->setFocus();
    change.NewSalary->selectAll();
    TestSupport::typeText(change.NewSalary, s("3300,5"));
    ASSERT_EQ(change.NewSalary->text(), s("3300,5"));
    m_messages.clear();
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    QPushButton *save = change.findChild<QPushButton *>(s("BSave"));
    ASSERT_TRUE(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.lastText(),
              Platform::numberRefusal(Platform::NumberReading::MisplacedComma, s("3300,5")));
    EXPECT_TRUE(change.NewSalary->hasFocus());
    EXPECT_DOUBLE_EQ(number(s("SELECT w_salary FROM WORKER WHERE W_NUM = 5")), 3000);
}

TEST_F(SalaryWindows, TheListsUnderTheRowFollowItsEmployeeAndPeriod)
{
    // April: two attendance days of employee 5, one with an absence amount, one in May; a paid
    // leave in April and an unpaid one.
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_OVTMHR, WD_ABSHR, WD_OTAM, WD_ABSAM) "
                   "VALUES (5, '2024-04-02', '01:30:00', '00:00:00', 30, 0), "
                   "(5, '2024-04-03', '00:00:00', '02:00:00', 0, 25), "
                   "(5, '2024-05-02', '00:00:00', '01:00:00', 0, 10), "
                   "(6, '2024-04-02', '00:00:00', '03:00:00', 0, 40)"));
    db().execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) VALUES (1, 'سنوية', 1), "
                   "(2, 'بدون راتب', 2)"));
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) VALUES "
                   "(5, 1, '2024-04-10', '2024-04-11', 2), (5, 2, '2024-04-15', '2024-04-15', 1)"));
    db().execute(s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, WR_PAYAM) "
                   "VALUES (5, 'سالم عبد الله', 2024, 4, 0, 3000)"));
    Twratbcalc &window = showWindow<Twratbcalc>(0);
    Platform::Dataset *sums = window.DBGrid1->dataset();
    ASSERT_TRUE(sums && sums->isActive());
    EXPECT_EQ(sums->field(s("DaysCount")).asInt(), 2);
    EXPECT_DOUBLE_EQ(sums->field(s("OvtSum")).asFloat(), 1.5);
    EXPECT_DOUBLE_EQ(sums->field(s("AbsSum")).asFloat(), 2);
    EXPECT_DOUBLE_EQ(sums->field(s("AbsAmSum")).asFloat(), 25);
    ASSERT_EQ(window.DBGrid2->dataset()->recordCount(), 1);
    EXPECT_EQ(window.DBGrid2->dataset()->field(s("WD_DATE")).asDate(), QDate(2024, 4, 3));
    ASSERT_EQ(window.DBGrid3->dataset()->recordCount(), 1);
    EXPECT_EQ(window.DBGrid3->dataset()->field(s("wht_desc")).asString(), s("سنوية"));
    if (auto *pages = window.findChild<QTabWidget *>(s("PageControl1"))) {
        pages->setCurrentIndex(1);
        screenshot(window, "twratbcalc-lists.png");
        pages->setCurrentIndex(0);
    }
    screenshot(window, "twratbcalc.png");
}

// One employee's salary by keys alone: F6 offers the month with the keyboard in it, the month,
// the year and the number are typed with Enter, F8 asks and saves, "F10" on its button (the
// print button taken with Enter) shows the payslip's preview, Esc leaves the preview with the
// keyboard back in the window, and Esc closes the window.
TEST_F(SalaryWindows, OneSalaryIsSavedAndItsPayslipPreviewedByKeysAlone)
{
    Twratbcalc &window = showWindow<Twratbcalc>(0);
    QPointer<Twratbcalc> guard(&window);
    TestSupport::pressKey(Qt::Key_F6);
    ASSERT_TRUE(TestSupport::focusIsIn(window.DBEdit41)) << TestSupport::focusName();
    TestSupport::typeKeys(s("4\r2024\r6\r"));
    ASSERT_TRUE(workers->TWRATB.isEditing()) << m_messages.shownTexts().join(s("|")).toStdString();
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    TestSupport::pressKey(Qt::Key_F8);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_NUM = 6")), 1)
        << m_messages.shownTexts().join(s("|")).toStdString();

    TFrmPreview preview;
    FrmPreview = &preview;
    QPointer<QWidget> keyboardBack;
    bool previewHadKeyboard = false;
    bool previewClosed = false;
    TestSupport::whenModal<TFrmPreview>([&](TFrmPreview &shown) {
        previewHadKeyboard = TestSupport::waitForKeyboardIn(&shown);
        previewClosed = TestSupport::escapeCloses(shown);
    });
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.findButton(s("BPrint"))))
        << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Return);
    FrmPreview = nullptr;
    EXPECT_TRUE(previewHadKeyboard);
    EXPECT_TRUE(previewClosed);
    EXPECT_TRUE(TestSupport::waitForKeyboardIn(&window)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}
