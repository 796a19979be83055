/*
 * Prints the item card and its list of incoming movements from real templates and checks the
 * resulting texts. SetUp stores one item with two purchases and one sale, places the finmast
 * dataset on it and opens the card's queries for the same item. Each test then binds those
 * datasets to a report, and printed turns its pages into name=text strings to search.
 */
#include "stockfixture.h"

#include "core/reportoptions.h"
#include "platform/report/preparedreport.h"
#include "platform/report/report.h"
#include "stock/itemcardqueries.h"

#include <memory>

// The item card's reports as the card prints them, on a small fixture.
class CardReportsTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        Platform::Report::setTemplateFolder(QStringLiteral(DAFATIR_SOURCE_DIR "/templates"));
        addItem(1, "بضاعة");
        // These stored figures have to agree with the lines below: 2 + 10 + 5 - 12 = 5 in stock,
        // purchases 10 x 4 + 5 x 6 = 70, sales 12 x 9 = 108.
        db().execute(s("UPDATE Finmast SET M_BBAL = 2, M_LBAL = 5, M_lprpr = 6, M_satot = 108, "
                       "M_putot = 70 WHERE M_NUM = 1"));
        addLine(addBill(3, 1, QDate(2026, 1, 5)), 1, 1, 10, 4);
        addLine(addBill(3, 2, QDate(2026, 2, 5)), 1, 1, 5, 6);
        addLine(addBill(1, 1, QDate(2026, 3, 5)), 1, 2, 12, 9);
        dm->finmast.open();
        // The card prints the current row, so the dataset must stand on the item first.
        dm->finmast.locate(s("M_NUM"), 1);
        m_queries = std::make_unique<Stock::ItemCardQueries>(db());
        m_queries->reopen(1);
    }

    // Prepares a report with the shared options and flattens the items of its pages into name=text
    // strings, which lets a test look for a value without knowing its position.
    QStringList printed(Platform::Report report)
    {
        Core::set_report_optn(report, dm1f->TGroupOptions);
        const Platform::PreparedReport pages = report.prepare();
        QStringList texts;
        for (int page = 0; page < pages.pageCount(); ++page)
            for (const Platform::ReportItem &item : pages.page(page).items)
                texts.append(item.name + QLatin1Char('=') + item.plainText());
        return texts;
    }

    std::unique_ptr<Stock::ItemCardQueries> m_queries;
};

TEST_F(CardReportsTest, TheCardAnalysesTheItemAtTheLastAndTheLeastPurchasePrice)
{
    Platform::Report card = Platform::Report::fromTemplate(s("InvMastCard"));
    // CurrentRow keeps the report on the located item instead of running through the dataset.
    card.setDataset(s("finmast"), &dm->finmast, Platform::ReportDatasetMode::CurrentRow);
    card.setDataset(s("QInvPrcs"), &m_queries->QInvPrcs,
                    Platform::ReportDatasetMode::CurrentRow);
    // Both analyses use the balance of 5, the opening 2 and the last or least price, so at price 4
    // purchases are 2 x 4 + 70 = 78.
    const QStringList texts = printed(card);
    // Last price 6: stock 30, purchases 2 x 6 + 70 = 82, total 30 + 108 = 138, profit 56.
    // Least price 4: stock 20, purchases 78, total 128, profit 50.
    for (const char *expected : {"A1v2=30.00", "A1v3=82.00", "A1v5=138.00", "A1v6=56.00",
                                 "A2v2=20.00", "A2v3=78.00", "A2v5=128.00", "A2v6=50.00",
                                 "R3a=4.00", "R4a=6.00"})
        EXPECT_TRUE(texts.contains(s(expected))) << expected;
}

TEST_F(CardReportsTest, MovementListsTotalTheirLines)
{
    Platform::Report incoming = Platform::Report::fromTemplate(s("InvWardList"));
    incoming.setDataset(s("QInvWared"), &m_queries->QInvWared);
    incoming.setVariable(s("acname"), s("بضاعة"));
    const QStringList texts = printed(incoming);
    // The two purchases add up to 10 + 5 pieces and 40 + 30 in amount; the sale must not appear
    // among them.
    EXPECT_TRUE(texts.contains(s("TotalQuantity=15")));
    EXPECT_TRUE(texts.contains(s("TotalAmount=70.00")));
    EXPECT_TRUE(texts.contains(s("Name=بضاعة")));
}
