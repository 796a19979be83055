/*
 * Tests two services of the accounting data module: sorting grids by a click on a column title,
 * and dropping a working table by name. A click goes through the grid's sort handler to
 * WwDbgridSort, which sorts the dataset, and then to WwDbgridTitImg, which tells the handler which
 * arrow to show. Sort field, direction and order clause belong to the one module object, so a
 * click in one grid affects what the next click in another does. The handlers reach that object
 * through the global DmAc, which the fixture sets for each test.
 */
#include "accounting/tdmac.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/dataset.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/companytest.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TDmAcTest : public TestSupport::CompanyTest
{
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        ASSERT_TRUE(open());
        dmAc = std::make_unique<TDmAc>(*dm1f);
        // The grid handlers use this global pointer, so it must refer to the fixture's object
        // before a title is clicked.
        DmAc = dmAc.get();
    }

    void TearDown() override
    {
        // Released first, because it was built on dm1f, which belongs to the company fixture.
        dmAc.reset();
        CompanyTest::TearDown();
    }

    Platform::Connection &company() { return dm1f->ADOAccnt; }

    std::unique_ptr<TDmAc> dmAc;
};

TEST_F(TDmAcTest, TitleClicksSortEveryGridByOneSharedState)
{
    company().executeScript(s(
        "CREATE TABLE Lines (Id INTEGER PRIMARY KEY, Name TEXT(20), Amount REAL, Cur INTEGER);"
        "CREATE TABLE Curs (CurNo INTEGER PRIMARY KEY, CurName TEXT(20));"
        "INSERT INTO Lines (Name, Amount, Cur) VALUES ('ب', 30, 1), ('أ', 10, 2), ('ج', 20, 1);"
        "INSERT INTO Curs VALUES (1, 'دينار'), (2, 'دولار');"));
    Platform::Dataset curs(&company());
    curs.setTableName(s("Curs"));
    curs.open();
    Platform::Dataset lines(&company());
    lines.setTableName(s("Lines"));
    // CurName is not stored in Lines: it is looked up in curs where CurNo equals the row's Cur.
    lines.addLookupField(s("CurName"), s("Cur"), &curs, s("CurNo"), s("CurName"));
    lines.open();
    Platform::Dataset otherLines(&company());
    otherLines.setTableName(s("Lines"));
    otherLines.open();

    // Declared after the datasets, so the window and the grids its layout gives it are destroyed
    // before the data they show.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    Platform::DataGrid *grids[] = {new Platform::DataGrid, new Platform::DataGrid};
    grids[0]->setDataset(&lines);
    grids[1]->setDataset(&otherLines);
    for (Platform::DataGrid *grid : grids) {
        layout->addWidget(grid);
        grid->setSortHandler([](Platform::DataGrid &sorted, const QString &field) {
            DmAc->WwDbgridSort(*sorted.dataset(), field);
            // No value means that the module is not sorted on this field, and the grid's arrow is
            // then left alone.
            if (const auto order = DmAc->WwDbgridTitImg(field))
                sorted.setSortIndicator(field, *order);
        });
    }
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto clickTitle = [](Platform::DataGrid *grid, const char *field) {
        QHeaderView *titles = grid->horizontalHeader();
        const int column = grid->columnOfField(s(field));
        // The middle of the title, in the header's viewport coordinates, avoids the edges where a
        // press would resize the column.
        const int x = titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2;
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(x, titles->height() / 2));
    };
    // Lists a field in the dataset's present order and leaves the dataset behind its last row.
    auto column = [](Platform::Dataset &rows, const char *field) {
        QStringList values;
        for (rows.first(); !rows.eof(); rows.next())
            values.append(rows.field(s(field)).asString());
        return values;
    };

    struct Click
    {
        int grid;
        const char *field;
        const char *order;
        const char *indexFields;
        QStringList names;
        Qt::SortOrder arrow;
    };
    // The direction turns over at each click, so the rows depend on their order. Click three sorts
    // the other grid descending and leaves lines at "Amount ASC"; click four turns the arrow but
    // keeps the order clause of click three.
    const Click clicks[] = {
        // The first click after start sorts descending, the next ascending, whatever grid.
        {0, "Name", " Order by \"Name\" DESC", "Name DESC", {s("ج"), s("ب"), s("أ")},
         Qt::DescendingOrder},
        {0, "Amount", " Order by \"Amount\" ASC", "Amount ASC", {s("أ"), s("ج"), s("ب")},
         Qt::AscendingOrder},
        {1, "Amount", " Order by \"Amount\" DESC", "Amount ASC", {s("أ"), s("ج"), s("ب")},
         Qt::DescendingOrder},
        // A lookup column moves the arrow but neither sorts nor enters the order clause.
        {0, "CurName", " Order by \"Amount\" DESC", "Amount ASC", {s("أ"), s("ج"), s("ب")},
         Qt::AscendingOrder},
    };
    for (const Click &click : clicks) {
        SCOPED_TRACE(std::to_string(click.grid) + click.field);
        clickTitle(grids[click.grid], click.field);
        EXPECT_EQ(dmAc->SortOrderSql, s(click.order));
        // The index is read from lines even when the click was in the other grid, which shows that
        // only the clicked dataset is sorted.
        EXPECT_EQ(lines.indexFieldNames(), s(click.indexFields));
        EXPECT_EQ(column(lines, "Name"), click.names);
        EXPECT_EQ(dmAc->SortField, s(click.field));
        EXPECT_EQ(dmAc->WwDbgridTitImg(s(click.field)), click.arrow);
        EXPECT_EQ(grids[click.grid]->sortIndicatorField(), s(click.field));
        // Id is not clicked in this test, so it must not get an arrow.
        EXPECT_FALSE(dmAc->WwDbgridTitImg(s("Id")).has_value());
    }
    // The descending order from the third click has survived the fourth, which was made in the
    // first grid.
    EXPECT_EQ(column(otherLines, "Amount"), (QStringList{s("30"), s("20"), s("10")}));
}

TEST_F(TDmAcTest, RemoveAcFinalTempDropsOnlyATableOfExactlyThatName)
{
    // One table is ordinary and one temporary, since the drop has to work for both.
    company().executeScript(s("CREATE TABLE \"1KdTmp\" (AcNum REAL);"
                              "CREATE TEMP TABLE \"1AcKaedL\" (Dl_rcrd INTEGER);"));
    struct Case
    {
        const char *name;
        QStringList left;
    };
    // Each case starts from what the last one left. SQLite itself ignores case in table names, so
    // "1kdtmp" would match in a plain DROP; here it must remove nothing, and a missing name must
    // do no harm.
    const Case cases[] = {
        {"1kdtmp", {s("1AcKaedL"), s("1KdTmp")}},
        {"Missing", {s("1AcKaedL"), s("1KdTmp")}},
        {"1KdTmp", {s("1AcKaedL")}},
        {"1AcKaedL", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dmAc->RemoveAcFinalTemp(s(c.name));
        QStringList left;
        // Only names beginning with 1 are compared, which keeps the company's other tables out of
        // the result.
        for (const QString &table : company().tables())
            if (table.startsWith(QLatin1Char('1')))
                left.append(table);
        // Sorted so that the comparison does not depend on the order in which the connection lists
        // its tables.
        left.sort();
        EXPECT_EQ(left, c.left);
    }
}
