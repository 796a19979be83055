/*
 * Checks employee identity cards from the photograph on disk to the images in the printed PDF. The
 * fixture writes three employees, a job and two coloured JPEG files under a temporary data root,
 * and the tests read them through IdentityCards or the Tw_karneah window. Reports taken from the
 * window are prepared, exported and listed with the pdfimages tool, so a photograph counts only
 * when it is embedded in the PDF. The data root is a setting of the whole process, so it has to be
 * put back after each test.
 */
#include "payrollfixture.h"

#include "payroll/identitycards.h"
#include "payroll/payrollwindows.h"
#include "payroll/tw_karneah.h"
#include "tests/support/windowtesting.h"

#include "admin/richtextbox.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/paths.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/report/richtext.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>

// Employees 1 (a red photograph), 2 (a blue one) and 3 (none), under a data root of their own.
class IdentityCardsTest : public PayrollTest
{
protected:
    // Order matters here: the data root is switched before the image paths are built from it, and
    // the employees are added before the UPDATE statements fill their fields.
    void SetUp() override
    {
        PayrollTest::SetUp();
        // Read after the base SetUp, so the value kept is the root that the base fixture leaves in
        // place.
        m_root = Platform::Paths::dataRoot();
        Platform::Paths::setDataRoot(m_folder.filePath(s("DafatirDB")));
        dm1f->CurGroupCode = s("1");
        db().execute(s("INSERT INTO WJOB (code, desc11) VALUES (4, 'محاسب')"));
        addEmployee(1, "سالم عبد الله");
        addEmployee(2, "هاني يوسف");
        addEmployee(3, "منى خليل");
        // Without a WHERE all three employees get the same job and address. The identity number is
        // a 9 put before the employee number, so employee 2 gets 92.
        db().execute(s("UPDATE WORKER SET W_JOB = 4, W_IDNO = '9' || W_NUM, W_ADDRS = 'غزة'"));
        db().execute(s("UPDATE WORKER SET w_pic = '1.jpg' WHERE W_NUM = 1"));
        db().execute(s("UPDATE WORKER SET w_pic = '2.jpg' WHERE W_NUM = 2"));
        // A name with no file behind it is a different case from an empty name; the first test
        // expects no photograph for either.
        db().execute(s("UPDATE WORKER SET w_pic = 'missing.jpg' WHERE W_NUM = 3"));
        // The folder is the data root, then company code 1, then AccImages. QImage does not create
        // folders, so saving below would fail without this.
        QDir().mkpath(Platform::Paths::dataRoot() + s("/1/AccImages"));
        for (const auto &[name, colour] : {std::pair{"1.jpg", Qt::red}, {"2.jpg", Qt::blue}}) {
            QImage picture(60, 80, QImage::Format_RGB32);
            picture.fill(colour);
            picture.save(Platform::Paths::dataRoot() + s("/1/AccImages/") + s(name), "JPEG");
        }
    }

    // The windows go first, because they work on the data modules of the base fixture.
    void TearDown() override
    {
        // topLevelWidgets returns a list of its own, so deleting a window inside the loop does not
        // disturb the iteration.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<Tw_karneah *>(window))
                delete window;
        Platform::Paths::setDataRoot(m_root);
        PayrollTest::TearDown();
    }

    // The pictures pdfimages finds in the printed cards, -1 without pdfimages.
    int picturesIn(Platform::Report &report)
    {
        const QString pdfimages = QStandardPaths::findExecutable(s("pdfimages"));
        if (pdfimages.isEmpty())
            return -1;
        // The company's options are applied before prepare, because the PDF and the PNG images are
        // both made from the prepared pages.
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        const Platform::PreparedReport prepared = report.prepare();
        const QString pdf = m_folder.filePath(s("cards.pdf"));
        Platform::ReportExporter::toPdf(prepared, pdf);
        const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
        if (!shots.isEmpty())
            Platform::ReportExporter::toImages(prepared, QDir(shots).filePath(s("frwkarneeh.png")),
                                               "PNG");
        QProcess process;
        process.start(pdfimages, {s("-list"), pdf});
        // The output is read after the tool has ended, or after 30 seconds at most, so that the
        // list is not cut short.
        process.waitForFinished(30000);
        const QStringList lines =
            QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        int pictures = 0;
        // The third column of the list is the type. Counting only "image" leaves out the heading,
        // the dashes and any soft masks, and value(2) gives an empty string on a short line.
        for (const QString &line : lines)
            if (line.simplified().split(QLatin1Char(' ')).value(2) == s("image"))
                ++pictures;
        return pictures;
    }

    QTemporaryDir m_folder;
    QString m_root;
};

TEST_F(IdentityCardsTest, PhotographsFromTheCompanyFolder)
{
    Payroll::IdentityCards cards(*workers, s("1"));
    EXPECT_FALSE(cards.photoFile(s("1.jpg")).isEmpty());
    EXPECT_TRUE(cards.photoFile(s("missing.jpg")).isEmpty());
    EXPECT_TRUE(cards.photoFile(QString()).isEmpty());
    cards.open();
    // The employee whose file is missing is still listed. The job name is found through WJOB,
    // since WORKER holds only code 4.
    EXPECT_EQ(cards.frworker.recordCount(), 3);
    EXPECT_EQ(cards.frworker.field(s("w_job_name")).asString(), s("محاسب"));
}

TEST_F(IdentityCardsTest, OneCardAndAllWithTheirOwnPhotographs)
{
    workers->TWORKER.open();
    auto *window = new Tw_karneah;
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->WName->text(), s("سالم عبد الله"));
    EXPECT_FALSE(window->Image1->pixmap().isNull());
    // BLast goes to employee 3 and BPrior back to employee 2, the current employee for both
    // reports below.
    window->findChild<QPushButton *>(s("BLast"))->click();
    EXPECT_EQ(window->WName->text(), s("منى خليل"));
    EXPECT_TRUE(window->Image1->pixmap().isNull());   // the file is missing
    window->findChild<QPushButton *>(s("BPrior"))->click();

    // One card: employee 2 only, with his photograph.
    Platform::Report one = window->cardReport(false);
    EXPECT_EQ(window->cards().cardRows.recordCount(), 1);
    const int onePicture = picturesIn(one);
    // All: three cards, two photographs (each its own), the list still on employee 2.
    Platform::Report all = window->cardReport(true);
    EXPECT_EQ(window->cards().cardRows.recordCount(), 3);
    const int allPictures = picturesIn(all);
    // Three cards were built in cardRows, yet the list behind the window must not have moved.
    EXPECT_EQ(window->cards().frworker.field(s("W_NUM")).asInt(), 2);
    // The shared employee table was neither filtered nor closed.
    EXPECT_TRUE(workers->TWORKER.isActive());
    EXPECT_TRUE(workers->TWORKER.filter().isEmpty());
    EXPECT_EQ(workers->TWORKER.recordCount(), 3);
    // The skip comes this late so that the checks above, which do not need pdfimages, run on every
    // machine.
    if (onePicture < 0)
        GTEST_SKIP() << "no pdfimages";
    EXPECT_EQ(onePicture, 1);
    EXPECT_EQ(allPictures, 2);
}

// The card headers are edited in the window: a double click opens the editor, and what it
// accepts is stored in the company's options at once, so the next card prints it.
TEST_F(IdentityCardsTest, TheCardHeadersAreEditedInTheWindowAndStoredAtOnce)
{
    workers->TWORKER.open();
    auto *window = new Tw_karneah;
    window->show();
    QApplication::processEvents();
    ASSERT_TRUE(window->Rich1 && window->Rich2);
    EXPECT_EQ(window->Rich1->layoutDirection(), Qt::LeftToRight);
    const struct
    {
        Admin::RichTextBox *box;
        const char *field;
        const char *text;
    } headers[] = {{window->Rich2, "kar_ahead", "شركة النور للتجارة العامة"},
                   {window->Rich1, "kar_ehead", "Al-Nour General Trading"}};
    for (const auto &header : headers) {
        SCOPED_TRACE(header.field);
        // The modal editor holds up the double click until it closes, so the handler that fills it
        // in and presses OK has to be waiting beforehand.
        QPointer<QTimer> watch = TestSupport::whenModal<QDialog>([&](QDialog &editor) {
            auto *text = editor.findChild<QTextEdit *>(s("RichEdit1"));
            ASSERT_TRUE(text);
            text->setHtml(s("<p align=\"center\"><b>") + s(header.text) + s("</b></p>"));
            editor.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        // A scroll area receives its mouse events on the viewport, so the click is sent there and
        // not to the box.
        QTest::mouseDClick(header.box->viewport(), Qt::LeftButton, {},
                           header.box->viewport()->rect().center());
        // The pointer is null if the timer is already gone, and deleting null does nothing. A
        // timer still waiting must not outlive this pass, because its handler refers to header.
        delete watch;
        EXPECT_FALSE(dm1f->TGroupOptions.isEditing());
        // Reading the stored field back as plain text proves that the header reached the database
        // and did not just stay in the box.
        EXPECT_EQ(Platform::RichText::toPlainText(
                      db().scalar(s("SELECT ") + s(header.field) + s(" FROM GroupOptions"))),
                  s(header.text));
    }
    Platform::Report card = window->cardReport(false);
    TFrmPreview::set_report_optn(card, dm1f->TGroupOptions);
    const QString printed = card.prepare().text();
    for (const auto &header : headers)
        EXPECT_TRUE(printed.contains(s(header.text))) << printed.toStdString();
    TestSupport::screenshot(*window, "tw_karneah.png");
}
