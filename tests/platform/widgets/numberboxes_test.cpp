#include "widgetfixture.h"

#include "platform/field.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"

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
            // The figure as it is held, as a box being typed into shows it.
            EXPECT_EQ(box->text(), box->hasFocus() ? field.editText() : field.displayText());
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
        {"1,200", 1200.0, nullptr},         // an amount typed as it shows
        {"1,234,567.25", 1234567.25, nullptr},
        {"١٬٢٠٠", 1200.0, nullptr},
        {"١٢،٥", 12.5, nullptr},            // the Arabic decimal key where nothing groups
        {"12,5", 10.5, "الفاصلة تفصل آلاف الرقم فقط"},   // refused, the value kept
        {"1,2345", 10.5, "الفاصلة تفصل آلاف الرقم فقط"},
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
        {"1,5", 15LL, nullptr},             // no grouping in a whole-number box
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
        {"Amount", "1,200", 1200.0, nullptr},
        {"Amount", "١٬٢٠٠", 1200.0, nullptr},
        {"Amount", "3,25", 10.5, "الفاصلة تفصل آلاف الرقم فقط"},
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
    focus(amount);   // the box edits the figure in its decimals, without the grouping
    EXPECT_EQ(amount->text(), s("100000000000000000.00"));
}

// A box or cell of a field shown in a few decimals keeps no more than it shows: the company's
// price decimals for a price, three for a quantity.
TEST_F(NumberBoxesTest, BoxesAndCellsKeepNoMoreDecimalsThanTheyShow)
{
    Field &price = cards.field(s("Amount"));
    for (const char *format : {"##,###,###,##0.00", "#####0.000"}) {
        SCOPED_TRACE(format);
        price.setDisplayFormat(s(format));
        const bool money = QByteArray(format).endsWith(".00");
        typeIntoBox(amount, {
            {"1,200", 1200.0, nullptr},
            {"١٬٢٠٠", 1200.0, nullptr},
            {"0.370", 0.37, nullptr},
            {"0.375", money ? QVariant(10.5) : QVariant(0.375),
             money ? "عدد المنازل العشرية في هذا الحقل 2 على الأكثر: 0.375" : nullptr},
            {"1.2345", 10.5, money ? "عدد المنازل العشرية في هذا الحقل 2 على الأكثر"
                                   : "عدد المنازل العشرية في هذا الحقل 3 على الأكثر"},
        });
    }
    // The same in a grid cell: the refusal keeps the cell's text to be corrected.
    price.setDisplayFormat(s("##,###,###,##0.00"));
    m_messages.clear();
    focus(grid);
    grid->setCurrentIndex(cell(0, "Amount"));
    type(grid, s("0"));
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
    type(editor, s(".375"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.lastText(), s("عدد المنازل العشرية في هذا الحقل 2 على الأكثر: 0.375"));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    cards.cancel();
    EXPECT_DOUBLE_EQ(cards.field(s("Amount")).asFloat(), 10.5);
}

// A box being typed into shows the figure to its field's decimals, not every digit the
// computation left; leaving it untouched keeps the figure whole.
TEST_F(NumberBoxesTest, EditedFiguresShowInTheFieldsDecimals)
{
    focus(name);
    cards.edit();
    cards.field(s("Amount")).setValue(100.0 / 3);
    cards.post();
    cards.field(s("Amount")).setDisplayFormat(s("#,##0.00"));
    amount->refresh();
    EXPECT_EQ(amount->text(), s("33.33"));
    focus(amount);
    EXPECT_EQ(amount->text(), s("33.33"));
    focus(name);
    EXPECT_DOUBLE_EQ(cards.field(s("Amount")).asFloat(), 100.0 / 3);
    focus(grid);
    grid->setCurrentIndex(cell(0, "Amount"));
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), s("33.33"));
    QTest::keyClick(editor, Qt::Key_Escape);
}

// In a right-to-left window a negative figure reads with its minus in front, in a box as in
// the grid: the box lays its figures out left to right, its text keeping the right edge.
TEST_F(NumberBoxesTest, NegativeFiguresKeepTheirMinusInFront)
{
    focus(name);
    cards.edit();
    cards.field(s("Amount")).setValue(-2561.28);
    cards.post();
    cards.field(s("Amount")).setDisplayFormat(s("##,###,###,##0.00"));
    amount->refresh();
    EXPECT_EQ(amount->text(), s("-2,561.28"));
    EXPECT_EQ(amount->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(amount->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_EQ(name->layoutDirection(), Qt::RightToLeft);   // a text box stays Arabic
    // The minus is drawn left of the digits.
    focus(amount);
    auto cursorAt = [this](int position) {
        amount->setCursorPosition(position);
        return amount->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    EXPECT_LT(cursorAt(0), cursorAt(1));
    // A label of the figure reads the same.
    auto *label = new DataLabel(&window);
    label->setDataField(&cards, s("Amount"));
    EXPECT_EQ(label->text(), s("-2,561.28"));
    EXPECT_EQ(label->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
    // Boxes and labels made before their window turns right to left read the same once it has.
    QWidget later;
    later.setLayoutDirection(Qt::LeftToRight);
    auto *earlyBox = new DataEdit(&later);
    earlyBox->setDataField(&cards, s("Amount"));
    auto *earlyLabel = new DataLabel(&later);
    earlyLabel->setDataField(&cards, s("Amount"));
    later.setLayoutDirection(Qt::RightToLeft);
    for (QWidget *early : {static_cast<QWidget *>(earlyBox), static_cast<QWidget *>(earlyLabel)})
        EXPECT_EQ(early->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(earlyBox->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight | Qt::AlignAbsolute);
}
