#include "widgetfixture.h"

#include "platform/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/textlimit.h"
#include "tests/support/gridcelllook.h"
#include "tests/support/windowfit.h"

#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>
#include <iterator>
#include <memory>

using namespace Platform;
using namespace WidgetTests;

class DataGridTest : public WidgetTest
{
protected:
    DataGridTest()
    {
        cards.addLookupField(s("CurName"), s("Cur"), &currencies, s("CurNo"), s("CurName"));
        cards.close();
        cards.open();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        grid->setDataset(&cards);
        grid->setColumns({s("Num"), s("Name"), s("Code"), s("Active"), s("Amount"),
                          s("CurName")});
        window.resize(760, 260);
        showActive(window);
        focus(grid);
    }

    QModelIndex cell(int row, const char *field) const
    {
        return grid->model()->index(row, grid->columnOfField(s(field)));
    }

    void clickTitle(const char *field)
    {
        QHeaderView *titles = grid->horizontalHeader();
        const int column = grid->columnOfField(s(field));
        const int x = titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2;
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(x, titles->height() / 2));
    }

    // The cards as stored, less new rows of earlier cases, and a new row after the last one,
    // the cursor on its name.
    void startNewRowAfterTheLast()
    {
        m_connection->execute(s("DELETE FROM Cards WHERE Num IS NULL"));
        cards.close();
        cards.open();
        cards.last();
        grid->setCurrentIndex(cell(2, "Name"));
        cards.append();
    }

    QStringList namesInOrder()
    {
        QStringList names;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            names.append(cell(row, "Name").data().toString());
        return names;
    }

    QWidget window;
    DataGrid *grid = new DataGrid;
};

TEST_F(DataGridTest, TitleClickSortsOnlyWhereTheWindowAskedForIt)
{
    QSignalSpy clicked(grid, &DataGrid::titleClicked);
    grid->setColumnVisible(s("Code"), false);
    cards.locate(s("Num"), 2);

    // Without a sort handler the rows keep their order (an entry's lines, for one).
    const QStringList entered = namesInOrder();
    clickTitle("Name");
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_TRUE(cards.indexFieldNames().isEmpty());
    EXPECT_EQ(namesInOrder(), entered);
    EXPECT_FALSE(grid->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(cards.field(s("Num")).asInt(), 2);

    grid->setSortHandler(&DataGrid::sortByField);

    clickTitle("Name");
    EXPECT_EQ(cards.indexFieldNames(), s("Name"));
    EXPECT_EQ(namesInOrder(), (QStringList{s("سارة"), s("علي"), s("عمر")}));
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), grid->columnOfField(s("Name")));
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    clickTitle("Name");
    EXPECT_EQ(cards.indexFieldNames(), s("Name DESC"));
    EXPECT_EQ(namesInOrder(), (QStringList{s("عمر"), s("علي"), s("سارة")}));
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The same record stays current, and the column settings survive the re-reading.
    EXPECT_EQ(cards.field(s("Num")).asInt(), 2);
    EXPECT_EQ(grid->currentIndex().row(), cards.currentRow());
    EXPECT_TRUE(grid->isColumnHidden(grid->columnOfField(s("Code"))));

    clickTitle("CurName");   // a lookup column: reported, not sorted
    EXPECT_EQ(cards.indexFieldNames(), s("Name DESC"));
    EXPECT_EQ(clicked.size(), 4);
    EXPECT_EQ(clicked.last().first().toString(), s("CurName"));

    QString handled;
    grid->setSortHandler([&handled](DataGrid &sorted, const QString &field) {
        handled = field;
        sorted.setSortIndicator(field, Qt::DescendingOrder);
    });
    clickTitle("Amount");
    EXPECT_EQ(handled, s("Amount"));
    EXPECT_EQ(cards.indexFieldNames(), s("Name DESC"));
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), grid->columnOfField(s("Amount")));
}

TEST_F(DataGridTest, ColumnExitRuleCanRefuseAndChooseTheColumn)
{
    grid->setColumnExitRule([this](const QString &field) {
        if (field == s("Code") && cards.field(s("Code")).asString().isEmpty())
            return ColumnExit::refuse(s("يجب إدخال الرمز"), s("Name"));
        return ColumnExit::allow();
    });
    auto leaveCode = [this](const std::function<void()> &move) {
        grid->setCurrentIndex(cell(0, "Code"));
        m_messages.clear();
        move();
    };
    struct Move
    {
        const char *name;
        std::function<void()> act;
    };
    const Move moves[] = {
        {"Tab", [this] { QTest::keyClick(grid, Qt::Key_Tab); }},
        {"arrow", [this] { QTest::keyClick(grid, Qt::Key_Left); }},
        {"Enter", [this] { QTest::keyClick(grid, Qt::Key_Return); }},
        {"click", [this] {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(cell(1, "Amount")).center());
         }},
    };

    for (const Move &move : moves) {
        SCOPED_TRACE(move.name);
        cards.first();
        leaveCode(move.act);
        EXPECT_TRUE(m_messages.shown().isEmpty());
        EXPECT_NE(grid->currentFieldName(), s("Code"));
    }

    cards.first();
    cards.edit();
    cards.field(s("Code")).setValue(QString());
    for (const Move &move : moves) {
        SCOPED_TRACE(move.name);
        leaveCode(move.act);
        EXPECT_EQ(m_messages.shownTexts(), QStringList{s("يجب إدخال الرمز")});
        EXPECT_EQ(grid->currentFieldName(), s("Name"));
        EXPECT_EQ(grid->currentIndex().row(), 0);
        EXPECT_EQ(cards.currentRow(), 0);
    }

    // Moving down the same column is not leaving it.
    leaveCode([this] { QTest::keyClick(grid, Qt::Key_Down); });
    EXPECT_TRUE(m_messages.shown().isEmpty());
    EXPECT_EQ(cards.currentRow(), 1);
}

// A click on the cell the cursor is on still opens its editor, once the double-click time has
// passed, holding the cell's text; on a check box it toggles the box and opens nothing.
TEST_F(DataGridTest, AClickOnTheCurrentCellOpensItsEditorOrTogglesItsBox)
{
    const auto clickCurrent = [this](const char *field) {
        grid->setCurrentIndex(cell(0, field));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(cell(0, field)).center());
    };
    clickCurrent("Name");
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), s("علي"));
    QTest::keyClick(editor, Qt::Key_Escape);

    clickCurrent("Active");
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(cell(0, "Active").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

TEST_F(DataGridTest, EnterWritesAndMovesToTheNextEditableCell)
{
    grid->setColumnReadOnly(s("Num"));
    grid->setColumnVisible(s("Code"), false);
    grid->setColumnReadOnly(s("CurName"));
    QSignalSpy pastLast(grid, &DataGrid::pastLastRow);

    grid->setCurrentIndex(cell(0, "Name"));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentFieldName(), s("Active"));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentFieldName(), s("Amount"));

    QTest::keyClick(grid, '1');   // typing opens the editor
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
    QTest::keyClick(editor, '2');
    EXPECT_EQ(cards.state(), DatasetState::Edit);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), cell(1, "Name"));
    EXPECT_EQ(cards.currentRow(), 1);
    EXPECT_EQ(m_connection->scalar(s("SELECT Amount FROM Cards WHERE Num = 1")).toDouble(), 12.0);

    grid->setCurrentIndex(cell(2, "Amount"));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(pastLast.size(), 1);
    EXPECT_EQ(grid->currentIndex(), cell(2, "Amount"));
}

TEST_F(DataGridTest, LeavingANewRowDropsItUntouchedAndKeepsWhatWasTyped)
{
    struct Case
    {
        const char *name;
        const char *typed;   // into Name of the new row; nothing: left untouched
        std::function<void()> leave;
        int rowsAfter;
        int rowAfter;
    };
    const Case cases[] = {
        {"untouched, Up", nullptr, [this] { QTest::keyClick(grid, Qt::Key_Up); }, 3, 2},
        {"typed, Up", "ليلى", [this] {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
         }, 4, 2},
        {"untouched, click on the first row", nullptr, [this] {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(cell(0, "Name")).center());
         }, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startNewRowAfterTheLast();
        ASSERT_EQ(grid->currentIndex(), cell(3, "Name"));
        if (c.typed) {
            QTest::keyClick(grid, Qt::Key_F2);
            type(QApplication::focusWidget(), s(c.typed));
        }
        c.leave();
        QApplication::processEvents();
        EXPECT_EQ(cards.state(), DatasetState::Browse);
        EXPECT_EQ(grid->model()->rowCount(), c.rowsAfter);
        EXPECT_EQ(m_connection->scalar(s("SELECT count(*) FROM Cards")).toInt(), c.rowsAfter);
        EXPECT_EQ(cards.currentRow(), c.rowAfter);
        EXPECT_EQ(grid->currentIndex().row(), c.rowAfter);
        if (c.typed) {
            const QString sql = s("SELECT Name FROM Cards WHERE Num IS NULL");
            EXPECT_EQ(m_connection->scalar(sql).toString(), s(c.typed));
        }
    }
}

// A click on another row's other column from a new row: the rule of the column left (here one
// that refuses an empty name, as a lines grid refuses a line without its item) is not asked for
// a row nobody typed into, which is dropped; a row typed into is still held by it.
TEST_F(DataGridTest, AClickAwayFromAnUntouchedNewRowAsksNoColumnRule)
{
    int asked = 0;
    grid->setColumnExitRule([this, &asked](const QString &field) {
        if (field != s("Name"))
            return ColumnExit::allow();
        ++asked;
        if (cards.field(s("Name")).asString().isEmpty())
            return ColumnExit::refuse(s("يجب إدخال الاسم"), s("Name"));
        return ColumnExit::allow();
    });
    const struct
    {
        const char *name;
        const char *typed;   // into Code of the new row; nothing: left untouched
        int askedAfter;
        int rowsAfter;
        int rowAfter;
        const char *fieldAfter;
    } cases[] = {
        {"untouched", nullptr, 0, 3, 0, "Amount"},
        {"typed", "X9", 1, 4, 3, "Name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startNewRowAfterTheLast();
        if (c.typed) {
            cards.field(s("Code")).setValue(s(c.typed));
        }
        ASSERT_EQ(grid->currentIndex(), cell(3, "Name"));
        asked = 0;
        m_messages.clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(cell(0, "Amount")).center());
        QApplication::processEvents();
        EXPECT_EQ(asked, c.askedAfter);
        EXPECT_EQ(m_messages.shown().isEmpty(), c.askedAfter == 0);
        EXPECT_EQ(grid->model()->rowCount(), c.rowsAfter);
        EXPECT_EQ(cards.currentRow(), c.rowAfter);
        EXPECT_EQ(grid->currentIndex().row(), c.rowAfter);
        EXPECT_EQ(grid->currentFieldName(), s(c.fieldAfter));
        if (cards.isEditing())
            cards.cancel();
    }
}

TEST_F(DataGridTest, ShowsFieldsThroughTitlesFormatsCheckBoxesAndColours)
{
    cards.field(s("Amount")).setDisplayLabel(s("المبلغ~بالدينار"));
    cards.field(s("Amount")).setDisplayFormat(s("#,##0.00"));
    grid->setColumnTitle(s("Name"), s("الاسم"));
    grid->setCellStyler([](const GridCell &cell, CellStyle &style) {
        if (cell.value(s("Active")).toBool())
            style.background = QColor(Qt::yellow);        // the whole row
        if (cell.fieldName == s("Amount") && cell.value().toDouble() > 5)
            style.foreground = QColor(Qt::red);
    });
    cards.requery();

    QAbstractItemModel *model = grid->model();
    const int amount = grid->columnOfField(s("Amount"));
    EXPECT_EQ(model->headerData(amount, Qt::Horizontal).toString(), s("المبلغ\nبالدينار"));
    EXPECT_EQ(model->headerData(grid->columnOfField(s("Name")), Qt::Horizontal).toString(),
              s("الاسم"));
    const QHeaderView *titles = grid->horizontalHeader();
    EXPECT_GE(titles->height(), 2 * titles->fontMetrics().height());
    EXPECT_EQ(cell(0, "Amount").data().toString(), s("10.50"));
    EXPECT_EQ(cell(0, "CurName").data().toString(), s("دينار"));
    EXPECT_EQ(cell(0, "Active").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    grid->setCurrentIndex(cell(2, "Num"));
    const QImage shot = grid->viewport()->grab().toImage();
    auto colourAt = [&](int row, const char *field) {
        const QRect rect = grid->visualRect(cell(row, field));
        return shot.pixelColor(rect.topLeft() + QPoint(3, 3) * shot.devicePixelRatio());
    };
    EXPECT_EQ(colourAt(0, "Name"), QColor(Qt::yellow));
    EXPECT_EQ(colourAt(1, "Name"), QColor(Qt::white));

    grid->setWindowReadOnly(true);
    EXPECT_EQ(grid->palette().color(QPalette::Base), readOnlyColor());
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(cell(0, "Name").flags() & Qt::ItemIsEditable);
}

// A width the window asks for holds however narrow, also after the rows are read again; a
// column nobody sized keeps room for its title.
TEST_F(DataGridTest, AskedColumnWidthsHoldAndUnsizedColumnsFitTheirTitles)
{
    const struct { const char *field; int width; } asked[] = {
        {"Num", 40}, {"Active", 24}, {"Amount", 300}};
    for (const auto &a : asked)
        grid->setColumnWidth(s(a.field), a.width);
    grid->setColumnTitle(s("Code"), s("رمز الحساب في الدليل"));
    cards.requery();

    const QHeaderView *titles = grid->horizontalHeader();
    for (const auto &a : asked)
        EXPECT_EQ(titles->sectionSize(grid->columnOfField(s(a.field))), a.width) << a.field;
    const int code = grid->columnOfField(s("Code"));
    EXPECT_GE(titles->sectionSize(code),
              titles->fontMetrics().horizontalAdvance(s("رمز الحساب في الدليل")));

    // Asked before the grid has its rows.
    DataGrid other;
    other.setColumnWidth(s("Num"), 40);
    other.setDataset(&cards);
    other.setColumns({s("Num"), s("Name")});
    EXPECT_EQ(other.horizontalHeader()->sectionSize(other.columnOfField(s("Num"))), 40);
}

// A date column asked narrower than a date still shows its dates whole; other columns keep the
// width asked.
TEST_F(DataGridTest, ADateColumnShowsItsWholeDateHoweverNarrowItIsAsked)
{
    grid->setColumns({s("Num"), s("CDate"), s("Name")});
    for (const bool beforeRows : {true, false}) {
        SCOPED_TRACE(beforeRows ? "asked, then the rows read" : "asked on the rows");
        grid->setColumnWidth(s("CDate"), 40);
        grid->setColumnWidth(s("Name"), 40);
        if (beforeRows)
            cards.requery();
        const QHeaderView *titles = grid->horizontalHeader();
        const QString date = cell(0, "CDate").data().toString();
        ASSERT_EQ(date.size(), 10) << date.toStdString();
        EXPECT_GT(titles->sectionSize(grid->columnOfField(s("CDate"))),
                  grid->fontMetrics().horizontalAdvance(date) + 8);
        EXPECT_EQ(titles->sectionSize(grid->columnOfField(s("Name"))), 40);
    }
}

// Whether the leftmost ink of `cell` (a cell's picture, dark text on a light ground) is a minus
// sign: in its first columns ink only around the middle height of the text, not at its top or
// bottom as a digit has.
static bool startsWithMinus(const QImage &cell)
{
    const auto dark = [&](int x, int y) { return qGray(cell.pixel(x, y)) < 140; };
    int first = -1;
    int top = cell.height();
    int bottom = -1;
    for (int x = 2; x < cell.width() - 2; ++x)
        for (int y = 2; y < cell.height() - 2; ++y)
            if (dark(x, y)) {
                first = first < 0 ? x : first;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (first < 0)
        return false;
    const int quarter = (bottom - top) / 4;
    for (int x = first; x <= first + 1; ++x)
        for (int y = 2; y < cell.height() - 2; ++y)
            if (dark(x, y) && (y < top + quarter || y > bottom - quarter))
                return false;
    return true;
}

// In the right-to-left grid a negative number reads left to right with its minus sign in front,
// whether its column is typed (a table's REAL) or not (a query's expressions, as the report
// windows' scratch tables and sums have).
TEST_F(DataGridTest, ANegativeNumberKeepsItsMinusSignInFront)
{
    exec(s("UPDATE Cards SET Amount = -12.5 WHERE Num = 1"));
    Dataset shown(m_connection.get());
    shown.setSql(s("SELECT Num, Amount, printf('%.2f', Amount) AS Printed, Amount * 1 AS Computed, "
                   "Name FROM Cards ORDER BY Num"));
    shown.open();
    EXPECT_NE(shown.field(s("Computed")).type(), FieldType::Float);
    grid->setDataset(&shown);
    grid->setColumns({s("Num"), s("Amount"), s("Printed"), s("Computed"), s("Name")});
    for (const char *field : {"Amount", "Printed", "Computed"})
        grid->setColumnWidth(s(field), 120);
    grid->setCurrentIndex(cell(2, "Num"));
    QApplication::processEvents();
    const QImage shot = grid->viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (const char *field : {"Amount", "Printed", "Computed"}) {
        SCOPED_TRACE(field);
        EXPECT_TRUE(cell(0, field).data().toString().startsWith(QLatin1Char('-')));
        const QRect rect = grid->visualRect(cell(0, field));
        const QImage picture = shot.copy(QRect(rect.topLeft() * ratio, rect.size() * ratio));
        EXPECT_TRUE(startsWithMinus(picture));
    }
}

// A path reads left to right in the right-to-left grid, as a number does, where the column's
// alignment puts it: drawn right to left "/tmp/data" shows as "tmp/data/". Texts that only hold
// a slash, Latin or Arabic, keep the grid's direction.
TEST_F(DataGridTest, APathReadsLeftToRight)
{
    const struct
    {
        const char *text;
        bool leftToRight;
    } cases[] = {
        {"/tmp/walke-data", true}, {"/home/النور/1.db", true}, {"C:\\DafatirDB", true},
        {"d:/data", true}, {"~/data", true}, {"\\\\server\\data", true},
        {"شركة النور", false}, {"تحويل 1/2 للمخزن", false}, {"Main store", false},
        {"a/b", false}, {"C:", false},
    };
    QString sql;
    for (int row = 0; row < int(std::size(cases)); ++row)
        sql += (row ? s(" UNION ALL ") : QString())
            + s("SELECT %1 AS Num, '%2' AS Shown").arg(row).arg(s(cases[row].text));
    Dataset shown(m_connection.get());
    shown.setSql(sql + s(" ORDER BY Num"));
    shown.open();
    grid->setDataset(&shown);
    grid->setColumns({s("Num"), s("Shown")});
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].text);
        const QStyleOptionViewItem look = TestSupport::gridCellLook(*grid, cell(row, "Shown"));
        ASSERT_EQ(look.text, s(cases[row].text));
        EXPECT_EQ(look.direction, cases[row].leftToRight ? Qt::LeftToRight : Qt::RightToLeft);
        // Still at the right edge, where the column's texts start.
        EXPECT_TRUE(QStyle::visualAlignment(look.direction, look.displayAlignment)
                    & Qt::AlignRight);
    }
}

// With an entry field the cursor starts a row at it: when the keyboard brings the focus into an
// editable grid and on every move to a row whose entry is empty; a click goes to the cell
// clicked, a row with its entry keeps the column, a read-only grid keeps its cursor; a row the
// grid hides is passed for the next one.
TEST_F(DataGridTest, AnEntryFieldStartsTheRowsThatHaveNone)
{
    auto *other = new QLineEdit(&window);
    window.layout()->addWidget(other);
    grid->setEntryField(s("Num"));
    struct Case
    {
        const char *name;
        bool readOnly;
        std::function<void()> act;
        int row;
        const char *field;
    };
    const Case cases[] = {
        {"Tab into the grid", false, [this] { grid->setFocus(Qt::TabFocusReason); }, 1, "Num"},
        {"a click into the grid", false,
         [this] {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(cell(0, "Amount")).center());
         },
         0, "Amount"},
        {"down to a row with its entry", false,
         [this] {
             focus(grid);
             grid->setCurrentIndex(cell(1, "Amount"));
             QTest::keyClick(grid, Qt::Key_Down);
         },
         2, "Amount"},
        {"a new row", false, [this] { cards.append(); }, 3, "Num"},
        {"Tab into a read-only grid", true, [this] { grid->setFocus(Qt::TabFocusReason); }, 1,
         "Amount"},
        {"Tab into the grid on a row it hides", false,
         [this] {
             grid->setRowHidden(1, true);
             grid->setFocus(Qt::TabFocusReason);
         },
         2, "Num"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cards.cancel();
        grid->setRowHidden(1, false);
        grid->setReadOnly(c.readOnly);
        grid->setCurrentIndex(cell(1, "Amount"));
        focus(other);
        c.act();
        QApplication::processEvents();
        EXPECT_EQ(grid->currentIndex(), cell(c.row, c.field));
    }
}

// A grid told to keep rows in sight holds them however its window is laid out: beside controls
// that want the height, in a window made as small as it goes, with two-line titles and a
// horizontal scroll bar; a grid told nothing may be squeezed to a sliver.
TEST_F(DataGridTest, KeepsTheRowsItIsToldToKeepInSight)
{
    for (const int rows : {0, DataGrid::LeastListRows, 3}) {
        SCOPED_TRACE(rows);
        QWidget squeezed;
        auto *layout = new QVBoxLayout(&squeezed);
        auto *panel = new QWidget(&squeezed);
        panel->setMinimumHeight(300);
        layout->addWidget(panel, 5);
        auto *list = new DataGrid(&squeezed);
        list->setDataset(&cards);
        list->setColumnTitle(s("Name"), s("اسم~البطاقة"));
        list->setColumnWidth(s("Name"), 900);   // wider than the window: a scroll bar
        list->setLeastVisibleRows(rows);
        layout->addWidget(list, 1);
        squeezed.resize(400, 10);
        squeezed.show();
        QApplication::processEvents();
        squeezed.resize(squeezed.minimumSizeHint());
        QApplication::processEvents();
        const int inSight = list->viewport()->height() / list->verticalHeader()->defaultSectionSize();
        EXPECT_EQ(list->leastVisibleRows(), rows);
        if (rows > 0)
            EXPECT_GE(inSight, rows);
        else
            EXPECT_LT(inSight, DataGrid::LeastListRows);
    }
}

// A grid that takes new rows (the detail rows of a card): each key that asks for one adds a row
// at the end with the cursor on its first editable cell; a new row nobody typed into takes no
// second one, and what is typed next goes into the new row and is stored as the row is left.
TEST_F(DataGridTest, AGridThatTakesNewRowsAddsOneByTheKeyboard)
{
    grid->setAddsRows(true);
    grid->setColumnReadOnly(s("Num"));   // the first editable cell is the name
    grid->setColumnReadOnly(s("CurName"));
    const struct
    {
        const char *name;
        const char *from;   // the cell of the last row the key is pressed on
        Qt::Key key;
    } cases[] = {
        {"Insert", "Amount", Qt::Key_Insert},
        {"Down on the last row", "Code", Qt::Key_Down},
        {"Enter past the last editable cell", "Amount", Qt::Key_Return},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_connection->execute(s("DELETE FROM Cards WHERE Num IS NULL"));
        cards.close();
        cards.open();
        focus(grid);
        grid->setCurrentIndex(cell(2, c.from));
        QTest::keyClick(grid, c.key);
        EXPECT_EQ(grid->model()->rowCount(), 4);
        EXPECT_EQ(cards.state(), DatasetState::Insert);
        EXPECT_EQ(grid->currentIndex(), cell(3, "Name"));
        QTest::keyClick(grid, c.key == Qt::Key_Return ? Qt::Key_Insert : c.key);
        EXPECT_EQ(grid->model()->rowCount(), 4) << "a second row under an untouched one";
        EXPECT_EQ(grid->currentIndex(), cell(3, "Name"));

        type(grid, s("ل"));   // the first key opens the cell
        type(QApplication::focusWidget(), s("يلى"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QApplication::processEvents();
        EXPECT_EQ(m_connection->scalar(s("SELECT Name FROM Cards WHERE Num IS NULL")).toString(),
                  s("ليلى"));
        EXPECT_EQ(m_connection->scalar(s("SELECT count(*) FROM Cards")).toInt(), 4);
    }
}

// A grid without rows takes its first one from the key typed into it, the key included; a click
// adds none, and a grid that does not take rows, or is read-only, adds none by any key.
TEST_F(DataGridTest, AGridWithoutRowsTakesItsFirstRowFromTheKeyTyped)
{
    m_connection->execute(s("DELETE FROM Cards"));
    cards.close();
    cards.open();
    ASSERT_EQ(grid->model()->rowCount(), 0);
    const struct
    {
        const char *name;
        bool adds;
        bool readOnly;
    } refusing[] = {{"not taking rows", false, false}, {"read-only", true, true}};
    for (const auto &c : refusing) {
        SCOPED_TRACE(c.name);
        grid->setAddsRows(c.adds);
        grid->setReadOnly(c.readOnly);
        for (const Qt::Key key : {Qt::Key_7, Qt::Key_Return, Qt::Key_Down, Qt::Key_Insert})
            QTest::keyClick(grid, key);
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_EQ(cards.state(), DatasetState::Browse);
    }
    grid->setAddsRows(true);
    grid->setReadOnly(false);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), 0) << "a click makes no row";

    focus(grid);
    QTest::keyClicks(grid, s("7"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
    QTest::keyClicks(editor, s("4"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), cell(0, "Name"));
    QTest::keyClick(grid, Qt::Key_Down);   // the row is stored, the next one started
    EXPECT_EQ(m_connection->scalar(s("SELECT Num FROM Cards")).toInt(), 74);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex(), cell(1, "Num"));
}

// A grid with the keyboard shows it however it got it, with rows to read or none, and one
// without a row to type into lets Tab, Shift+Tab and Enter go on: Enter first offers the window
// its row (a window adding its lines there keeps the keyboard on the row it adds).
TEST_F(DataGridTest, AGridWithoutRowsShowsTheKeyboardAndLetsItGoOn)
{
    auto *before = new QLineEdit;
    auto *after = new QLineEdit;
    auto *layout = static_cast<QVBoxLayout *>(window.layout());
    layout->insertWidget(0, before);
    layout->addWidget(after);
    QWidget::setTabOrder(before, grid);
    QWidget::setTabOrder(grid, after);
    const auto marked = [this, after] {
        focus(grid);
        const QImage with = grid->grab().toImage();
        focus(after);
        return grid->grab().toImage() != with;
    };
    grid->setReadOnly(true);
    EXPECT_TRUE(marked()) << "a read-only grid with rows";
    grid->setReadOnly(false);
    m_connection->execute(s("DELETE FROM Cards"));
    cards.close();
    cards.open();
    ASSERT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(marked()) << "a grid without rows";

    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QLineEdit *reached;
    } keys[] = {{Qt::Key_Tab, Qt::NoModifier, after},
                {Qt::Key_Backtab, Qt::ShiftModifier, before},
                {Qt::Key_Return, Qt::NoModifier, after}};
    for (const auto &key : keys) {
        SCOPED_TRACE(QKeySequence(key.key).toString().toStdString());
        focus(grid);
        QTest::keyClick(grid, key.key, key.modifiers);
        QApplication::processEvents();
        EXPECT_TRUE(key.reached->hasFocus());
    }
    const QMetaObject::Connection adding =
        QObject::connect(grid, &DataGrid::pastLastRow, &cards, [this] { cards.append(); });
    focus(grid);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->model()->rowCount(), 1);
    QObject::disconnect(adding);
    cards.cancel();
}

// The window comes back to the grid with the keyboard: when the grid had it as the window lost
// it (a message or a search opened over it), that is no entry; when the grid was clicked
// meanwhile, another window having the keyboard (X11 without a window manager activates the
// window only then), it is, as a click on the grid of the active window is. So it is when the
// box left for the grid opens a window as it hears it was left (a search), the grid's focus-in
// not come yet: entered once, after the box's work, whether the window comes back after it (as
// under X11) or while the box is still at work.
namespace {

// Runs `act` as `watched` hears an event of `type`, before `watched` handles it.
class OnEvent : public QObject
{
public:
    OnEvent(QObject *watched, QEvent::Type type, std::function<void()> act)
        : m_type(type)
        , m_act(std::move(act))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_act();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_act;
};

} // namespace

TEST_F(DataGridTest, AGridClickedWhileItsWindowWasNotActiveIsEnteredWhenItIs)
{
    auto *other = new QLineEdit;
    window.layout()->addWidget(other);
    QSignalSpy entries(grid, &DataGrid::entered);
    enum class Way { HadIt, Clicked, OnItsWay, OnItsWayBackAtOnce };
    const struct
    {
        const char *name;
        Way way;
        int entries;
    } cases[] = {{"the grid had the keyboard", Way::HadIt, 0},
                 {"the grid was clicked", Way::Clicked, 1},
                 {"the keyboard was on its way to the grid", Way::OnItsWay, 1},
                 {"on its way, the window back at once", Way::OnItsWayBackAtOnce, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        focus(c.way == Way::HadIt ? static_cast<QWidget *>(grid) : other);
        entries.clear();
        // The box's exit opens another window as it hears it was left: the window loses the
        // keyboard there (and is given it back at once offscreen).
        const bool onItsWay = c.way == Way::OnItsWay || c.way == Way::OnItsWayBackAtOnce;
        int entriesAtWork = -1;
        std::unique_ptr<OnEvent> exit;
        if (onItsWay)
            exit = std::make_unique<OnEvent>(other, QEvent::FocusOut, [&] {
                QApplication::setActiveWindow(nullptr);
                if (c.way == Way::OnItsWayBackAtOnce)
                    QApplication::setActiveWindow(&window);
                entriesAtWork = int(entries.count());
            });
        if (onItsWay) {
            grid->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(entriesAtWork, 0) << "entered before the box's work was done";
        } else {
            QApplication::setActiveWindow(nullptr);
        }
        QApplication::processEvents();
        if (c.way == Way::Clicked)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        ASSERT_TRUE(grid->hasFocus());
        EXPECT_EQ(entries.count(), c.entries);
    }
}

// A grid told to keep its columns whole is at least as wide as they are, with its row titles,
// frame and scroll bar, and follows a column made wider.
TEST_F(DataGridTest, AGridKeepingItsColumnsWholeIsAsWideAsThey)
{
    auto columnsWidth = [this] {
        return grid->horizontalHeader()->length() + grid->verticalHeader()->width()
            + 2 * grid->frameWidth();
    };
    grid->setColumnWidth(s("Name"), 600);
    EXPECT_LT(grid->minimumSizeHint().width(), columnsWidth());
    grid->setKeepsColumnsWhole(true);
    EXPECT_GE(grid->minimumSizeHint().width(), columnsWidth());
    grid->setColumnWidth(s("Name"), 700);
    EXPECT_GE(grid->minimumSizeHint().width(), columnsWidth());
    window.resize(window.minimumSizeHint());
    QApplication::processEvents();
    EXPECT_EQ(TestSupport::columnsCutShort(*grid).join(s(", ")).toStdString(), "");
}

// A grid keeping its columns whole up to the screen makes its window as wide as its columns
// need, and no wider than the screen: columns beyond it are then reached by a sideways scroll.
TEST_F(DataGridTest, AGridKeepingItsColumnsWholeUpToTheScreenStopsAtTheScreen)
{
    grid->setKeepsColumnsWholeUpToScreen(true);
    grid->setColumnWidth(s("Name"), 600);
    window.resize(window.minimumSizeHint());
    QApplication::processEvents();
    EXPECT_EQ(TestSupport::gridPartsCutShort(*grid, false).join(s(", ")).toStdString(), "");

    const int screen = window.screen()->availableGeometry().width();
    grid->setColumnWidth(s("Name"), screen);
    grid->setColumnWidth(s("Code"), screen / 2);
    EXPECT_LE(window.minimumSizeHint().width(), screen);
    window.resize(window.minimumSizeHint());
    QApplication::processEvents();
    EXPECT_GT(grid->horizontalHeader()->length(), grid->viewport()->width());
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// A grid whose columns are whole at its least width shows no sideways scroll bar, so its least
// height holds only its rows; one whose columns run past the screen keeps its rows in sight
// under the scroll bar it then shows.
TEST_F(DataGridTest, TheRowsKeptInSightTakeNoRoomForAScrollBarThatCannotShow)
{
    grid->setKeepsColumnsWholeUpToScreen(true);
    grid->setLeastVisibleRows(3);
    const int screen = window.screen()->availableGeometry().width();
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wider than the screen" : "whole");
        grid->setColumnWidth(s("Name"), wide ? screen : 300);
        window.resize(window.minimumSizeHint());
        QApplication::processEvents();
        const int rowsAndTitles = 2 * grid->frameWidth() + grid->horizontalHeader()->height()
            + 3 * grid->verticalHeader()->defaultSectionSize();
        EXPECT_EQ(grid->horizontalScrollBar()->isVisible(), wide);
        EXPECT_GE(grid->viewport()->height(), 3 * grid->verticalHeader()->defaultSectionSize());
        if (!wide) {
            EXPECT_EQ(grid->minimumSizeHint().height(), rowsAndTitles);
        }
    }
}

// The window check names a figure or text its column cuts short, and a title wider than its
// column less the title bar's margins; a column wide enough for both passes.
TEST_F(DataGridTest, TheWindowCheckNamesTextsAndTitlesCutShort)
{
    const int name = grid->columnOfField(s("Name"));
    const QString title = grid->model()->headerData(name, Qt::Horizontal).toString();
    QString longest;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QString text = grid->model()->index(row, name).data().toString();
        if (text.size() > longest.size())
            longest = text;
    }
    ASSERT_FALSE(longest.isEmpty());
    const QFontMetrics metrics(grid->font());
    grid->setColumnWidth(s("Name"), metrics.horizontalAdvance(longest) + 40);
    grid->horizontalHeader()->resizeSection(
        name, std::max(grid->columnWidth(name),
                       grid->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 40));
    QApplication::processEvents();
    EXPECT_FALSE(TestSupport::cellsCutShort(*grid).join(s(", ")).contains(longest));
    EXPECT_FALSE(TestSupport::titlesCutShort(*grid).contains(title));

    grid->horizontalHeader()->resizeSection(name, metrics.horizontalAdvance(longest) / 2);
    QApplication::processEvents();
    EXPECT_TRUE(TestSupport::cellsCutShort(*grid).contains(title + s(": ") + longest));
    grid->horizontalHeader()->resizeSection(
        name, grid->horizontalHeader()->fontMetrics().horizontalAdvance(title));
    QApplication::processEvents();
    EXPECT_TRUE(TestSupport::titlesCutShort(*grid).contains(title))
        << "the title bar's margins leave the title no room";
}

// A text cell takes no more than its column holds, refused as it is typed by the column's
// title.
TEST_F(DataGridTest, TypingRefusesWhatTheColumnCannotHold)
{
    grid->setColumnTitle(s("Name"), s("اسم~البطاقة"));
    grid->setCurrentIndex(cell(0, "Name"));
    QTest::keyClicks(grid, s("a"));
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
    static_cast<QLineEdit *>(editor)->selectAll();
    QTest::keyClicks(editor, s("abcdefghijkl"));
    EXPECT_EQ(m_messages.shownTexts(), QStringList{TextLimit::refusal(s("اسم البطاقة"), 10)});
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(cards.currentRow(), 0);
    EXPECT_EQ(cards.field(s("Name")).asString(), s("abcdefghij"));
}

