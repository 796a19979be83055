#include "help/guidebook.h"
#include "help/helptopics.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The text a reader of the PDF gets (pdftotext), page by page.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The letters of a text without blanks and the invisible direction marks a PDF reader puts
// around a left-to-right part of a line (a hyphen, a number): what the reader reads.
QString letters(QString text)
{
    text.removeIf([](QChar c) {
        const char16_t code = c.unicode();
        return c.isSpace() || (code >= 0x200e && code <= 0x200f)
            || (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
    });
    return text;
}

class GuidePdf : public ::testing::TestWithParam<Help::Guide>
{
};

// The contents list every section in order, then the text has them again in the same order:
// each title, read as Arabic is read, is found after the one before it.
TEST_P(GuidePdf, HoldsEverySectionTitleInReadingOrder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const std::optional<Help::GuideBook> guide = Help::GuideBook::load(Help::guidePage(GetParam()));
    ASSERT_TRUE(guide);
    const QString pdf = Help::guidePdf(GetParam());
    ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    const QString text = letters(pdfText(pdf));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(letters(guide->title())));

    QStringList titles;
    for (const Help::GuideBook::Section &section : guide->sections())
        if (section.level == 2)
            titles.append(letters(section.title));
    ASSERT_FALSE(titles.isEmpty());
    qsizetype at = 0;
    for (const QStringList &pass : {titles, titles}) {
        for (const QString &title : pass) {
            SCOPED_TRACE(title.toStdString());
            const qsizetype found = text.indexOf(title, at);
            ASSERT_GE(found, 0) << "not found after the previous title";
            at = found + title.size();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Guides, GuidePdf,
                         ::testing::Values(Help::Guide::Steps, Help::Guide::UserManual));

TEST(GuideBook, PagesKeepTheTextOfTheGuideInOrder)
{
    const Help::GuideBook guide(
        QStringLiteral("<html><body><h1>دليل</h1><p>مقدمة</p>"
                       "<h2><a name=\"610\">الفواتير</a></h2><p>اضغط F8 للحفظ.</p>"
                       "<h2>بلا رابط</h2><ol><li>أولا</li><li>ثانيا</li></ol>"
                       "<h2><a name=\"810\">السندات</a></h2></body></html>"),
        QString());
    EXPECT_EQ(guide.title(), QStringLiteral("دليل"));
    ASSERT_EQ(guide.sections().size(), 2u);
    EXPECT_EQ(guide.sections()[0].anchor, QStringLiteral("610"));
    EXPECT_EQ(guide.sections()[0].title, QStringLiteral("الفواتير"));
    EXPECT_EQ(guide.sections()[1].anchor, QStringLiteral("810"));

    const QString text = guide.pages().text(QStringLiteral(" "), false);
    QStringList expected = {QStringLiteral("دليل"), QStringLiteral("المحتويات"),
                            QStringLiteral("الفواتير"), QStringLiteral("السندات"),
                            QStringLiteral("مقدمة"), QStringLiteral("الفواتير"),
                            QStringLiteral("اضغط F8 للحفظ."), QStringLiteral("1. أولا"),
                            QStringLiteral("2. ثانيا"), QStringLiteral("السندات")};
    qsizetype at = 0;
    for (const QString &part : expected) {
        SCOPED_TRACE(part.toStdString());
        const qsizetype found = text.indexOf(part, at);
        ASSERT_GE(found, 0) << text.toStdString();
        at = found + part.size();
    }
}

} // namespace
