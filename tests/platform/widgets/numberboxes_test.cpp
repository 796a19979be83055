#include "widgetfixture.h"

#include "platform/field.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"

#include <QLineEdit>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Platform;
using namespace WidgetTests;

// Amounts and numbers typed into the boxes and grid cells of a right-to-left window, on a Latin
// or an Arabic keyboard.
class NumberBoxesTest : public WidgetTest
{
protected:
    NumberBoxesTest()
    {
        window.setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *widget : std::initializer_list<QWidget *>{amount, number, name, grid})
            layout->addWidget(widget);
        amount->setDataField(&cards, s("Amount"));
        number->setDataField(&cards, s("Num"));
        name->setDataField(&cards, s("Name"));
        grid->setDataset(&cards);
        grid->setColumns({s("Name"), s("Num"), s("Amount")});
        window.resize(640, 400);
        showActive(window);
    }

    struct Typing
    {
        const char *typed;
        QVariant stored;         // what the field holds afterwards
        const char *message;     // the start of the refusal shown, or none
    };

    // Types each case over the whole text of `box` on the first card, presses Enter and checks
    // what the field holds and what was said.
    void typeIntoBox(DataEdit *box, std::initializer_list<Typing> cases)
    {
        for (const Typing &c : cases) {
            SCOPED_TRACE(c.typed);
            cards.cancel();
            cards.first();
            m_messages.clear();
            focus(box);
            box->selectAll();
            type(box, s(c.typed));
            QTest::keyClick(box, Qt::Key_Return);
            const Field &field = cards.field(box->fieldName());
            EXPECT_EQ(field.value(), c.stored);
            if (c.message) {
                ASSERT_EQ(m_messages.shown().size(), 1);
                EXPECT_TRUE(m_messages.lastText().startsWith(s(c.message)))
                    << m_messages.lastText().toStdString();
            } else {
                EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
            }
            EXPECT_EQ(box->text(), field.displayText());   // the figure as it is held
        }
    }

    QModelIndex cell(int row, const char *field) const
    {
        return grid->model()->index(row, grid->columnOfField(s(field)));
    }

    QWidget window;
    DataEdit *amount = new DataEdit;
    DataEdit *number = new DataEdit;
    DataEdit *name = new DataEdit;
    DataGrid *grid = new DataGrid;
};

TEST_F(NumberBoxesTest, AmountBoxTakesDigitsOfEitherKeyboardAndOneDecimalMark)
{
    typeIntoBox(amount, {
        {"1250.75", 1250.75, nullptr},
        {"١٢٥٠٫٧٥", 1250.75, nullptr},
        {"۱۲۵۰٫۷۵", 1250.75, nullptr},
        {"12,5", 12.5, nullptr},            // the comma marks the decimals
        {"12,5,3", 12.53, nullptr},         // a second mark is not taken
        {"١٢،٥", 12.5, nullptr},
        {"-50", -50.0, nullptr},            // negatives allowed: the field's own rules decide
        {"5-0", 50.0, nullptr},             // a minus goes only in front
        {"12a٥", 125.0, nullptr},           // a letter is not taken
        {"99999999999999999", 10.5, "الرقم أطول مما يمكن حفظه"},
    });
}

TEST_F(NumberBoxesTest, NumberBoxOfAWholeNumberFieldRefusesDecimals)
{
    typeIntoBox(number, {
        {"٤٢", 42LL, nullptr},
        {"1.5", 15LL, nullptr},
        {"1,5", 15LL, nullptr},
        {"-3", -3LL, nullptr},
        {"99999999999999999999", 1LL, "الرقم أطول مما يمكن حفظه"},
    });
}

TEST_F(NumberBoxesTest, BoxWithoutNegativesRefusesTheMinusVisibly)
{
    amount->setInputFilter(numberKeysFilter(NumberKeys::Decimal));
    focus(amount);
    amount->selectAll();
    type(amount, s("-"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), s("لا يقبل هذا الحقل هذا الحرف"));
    EXPECT_EQ(amount->text(), s("10.5"));   // nothing taken: the selection stays
    type(amount, s("٥٠"));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(cards.field(s("Amount")).asFloat(), 50.0);

    // Without the window's filter the field's own keys come back.
    amount->setInputFilter({});
    amount->selectAll();
    type(amount, s("-٥"));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(cards.field(s("Amount")).asFloat(), -5.0);
    // A text box takes every key.
    focus(name);
    name->selectAll();
    type(name, s("ب٥-,"));
    EXPECT_EQ(name->text(), s("ب٥-,"));
}

TEST_F(NumberBoxesTest, GridNumberCellsTakeWhatTheBoxesTake)
{
    const struct
    {
        const char *field;
        const char *typed;   // the first key opens the cell's editor over its text
        QVariant stored;     // in the database, after Enter and the row's posting
        const char *message;
    } cases[] = {
        {"Amount", "١٢٫٥", 12.5, nullptr},
        {"Amount", "-7", -7.0, nullptr},          // the minus replaces the selected figure
        {"Amount", "3,25", 3.25, nullptr},
        {"Amount", "1e5", 15.0, nullptr},
        {"Amount", "99999999999999999", 10.5, "الرقم أطول مما يمكن حفظه"},
        {"Num", "٧", 7LL, nullptr},
        {"Num", "2.5", 25LL, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        m_messages.clear();
        cards.close();
        m_connection->execute(s("UPDATE Cards SET Num = 1, Amount = 10.5 WHERE SerNo = 1"));
        cards.open();
        focus(grid);
        grid->setCurrentIndex(cell(0, c.field));
        const QString typed = s(c.typed);
        type(grid, typed.left(1));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
        type(editor, typed.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        if (c.message) {
            ASSERT_EQ(m_messages.shown().size(), 1);
            EXPECT_TRUE(m_messages.lastText().startsWith(s(c.message)));
            EXPECT_EQ(QApplication::focusWidget(), editor);   // the text stays to be corrected
            QTest::keyClick(editor, Qt::Key_Escape);
            cards.cancel();
        } else {
            EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
            if (cards.isEditing())
                cards.post();   // Enter stayed on the row
        }
        const QString sql = s("SELECT %1 FROM Cards WHERE SerNo = 1").arg(s(c.field));
        EXPECT_EQ(m_connection->scalar(sql), c.stored);
    }
}

TEST_F(NumberBoxesTest, LargeAmountsShowAsPlainFiguresAndAreEditedSo)
{
    focus(name);
    cards.edit();
    cards.field(s("Amount")).setValue(1e17);
    cards.post();
    EXPECT_EQ(amount->text(), s("100000000000000000"));
    EXPECT_EQ(cell(0, "Amount").data().toString(), s("100000000000000000"));

    cards.field(s("Amount")).setDisplayFormat(s("#,##0.00"));
    amount->refresh();
    EXPECT_EQ(amount->text(), s("100,000,000,000,000,000.00"));
    EXPECT_EQ(cell(0, "Amount").data().toString(), s("100,000,000,000,000,000.00"));
    focus(amount);   // the box edits the plain figure, without the grouping
    EXPECT_EQ(amount->text(), s("100000000000000000"));
}
