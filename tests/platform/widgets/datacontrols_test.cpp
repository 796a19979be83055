#include "widgetfixture.h"

#include "platform/field.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/datacombobox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/readonlylook.h"

#include <QVBoxLayout>

#include <functional>

using namespace Platform;
using namespace WidgetTests;

class DataControlsTest : public WidgetTest
{
protected:
    DataControlsTest()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *widget : std::initializer_list<QWidget *>{name, code, active, codeList,
                                                               currency, date})
            layout->addWidget(widget);
        name->setDataField(&cards, s("Name"));
        code->setDataField(&cards, s("Code"));
        active->setDataField(&cards, s("Active"));
        codeList->setItems({s("A1"), s("B2"), s("C3")});
        codeList->setDataField(&cards, s("Code"));
        currency->setLookup(&currencies, s("CurNo"), s("CurName"));
        currency->setDataField(&cards, s("Cur"));
        date->setDataField(&cards, s("CDate"));
    }

    QString storedName(int num)
    {
        return m_connection->scalar(s("SELECT Name FROM Cards WHERE Num = :n"), {{s("n"), num}})
            .toString();
    }

    QWidget window;
    DataEdit *name = new DataEdit;
    DataEdit *code = new DataEdit;
    DataCheckBox *active = new DataCheckBox(s("فعال"));
    DataComboBox *codeList = new DataComboBox;
    DataLookupComboBox *currency = new DataLookupComboBox;
    DataDatePicker *date = new DataDatePicker;
};

TEST_F(DataControlsTest, FollowTheCurrentRowAndWriteBackWhatIsTyped)
{
    showActive(window);
    EXPECT_EQ(name->text(), s("علي"));
    EXPECT_EQ(currency->currentText(), s("دينار"));
    EXPECT_EQ(date->text(), s("05/01/2026"));
    EXPECT_TRUE(active->isChecked());

    cards.next();
    EXPECT_EQ(name->text(), s("سارة"));
    EXPECT_EQ(codeList->currentText(), s("B2"));
    EXPECT_EQ(currency->currentText(), s("دولار"));
    EXPECT_FALSE(active->isChecked());

    focus(name);
    name->selectAll();
    type(name, s("ليلى"));
    EXPECT_EQ(cards.state(), DatasetState::Edit);              // typing started editing
    EXPECT_EQ(cards.field(s("Name")).asString(), s("سارة"));   // written on leaving
    focus(code);
    EXPECT_EQ(cards.field(s("Name")).asString(), s("ليلى"));
    cards.post();
    EXPECT_EQ(storedName(2), s("ليلى"));
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

// A box the keyboard is brought into, by Tab or Enter or by the window itself (a new document's
// first field), takes what is typed in place of the value it shows; a click leaves the value to
// be typed into where the caret is.
TEST_F(DataControlsTest, ABoxTheKeyboardIsBroughtIntoTakesWhatIsTypedInPlaceOfItsValue)
{
    showActive(window);
    const struct
    {
        Qt::FocusReason reason;
        const char *typed;
    } cases[] = {{Qt::TabFocusReason, "Z9"},
                 {Qt::OtherFocusReason, "Z9"},
                 {Qt::MouseFocusReason, "A1Z9"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.reason));
        focus(name);
        code->setFocus(c.reason);
        QApplication::processEvents();
        ASSERT_TRUE(code->hasFocus());
        EXPECT_EQ(code->text(), s("A1"));
        type(code, s("Z9"));
        EXPECT_EQ(code->text(), s(c.typed));
        focus(name);
        cards.cancel();
    }
}

// An address longer than its box shows how it begins, on the right of an Arabic window, as the
// box is filled from the row; entering the box and leaving it keeps the typing where it was.
TEST_F(DataControlsTest, ALongTextShowsItsBeginning)
{
    window.setLayoutDirection(Qt::RightToLeft);
    name->setFixedWidth(60);
    showActive(window);
    code->setFocus();   // the name box is not the one being typed into
    m_connection->execute(s("UPDATE Cards SET Name = :n WHERE Num = 2"),
                          {{s("n"), s("شارع الملك فهد مكتب رقم ثلاثة")}});
    cards.requery();
    cards.first();
    cards.next();
    ASSERT_EQ(name->text(), s("شارع الملك فهد مكتب رقم ثلاثة"));
    EXPECT_EQ(name->cursorPosition(), 0);
    name->repaint();   // the box lays its text out as it paints it
    // The beginning of the text lies at the box's right edge, inside the box.
    const QRect start = name->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(start.center().x(), name->width() / 2);
    EXPECT_LE(start.center().x(), name->width());
}

TEST_F(DataControlsTest, PickingControlsWriteAtOnce)
{
    showActive(window);
    cards.next();   // Sara: not active, code B2, currency 2

    // Right to left: the box is at the right end.
    QTest::mouseClick(active, Qt::LeftButton, {},
                      QPoint(active->width() - 10, active->height() / 2));
    EXPECT_EQ(cards.state(), DatasetState::Edit);
    EXPECT_TRUE(cards.field(s("Active")).asBool());

    focus(codeList);
    QTest::keyClick(codeList, Qt::Key_Down);
    EXPECT_EQ(cards.field(s("Code")).asString(), s("C3"));
    EXPECT_EQ(code->text(), s("C3"));   // the other control of the field follows

    focus(currency);
    QTest::keyClick(currency, Qt::Key_Up);
    EXPECT_EQ(cards.field(s("Cur")).asInt(), 1);

    cards.cancel();
    EXPECT_FALSE(active->isChecked());
    EXPECT_EQ(codeList->currentText(), s("B2"));
    EXPECT_EQ(currency->currentText(), s("دولار"));
}

TEST_F(DataControlsTest, ReadOnlyByOwnWindowOrFieldSettingAndPaintedSo)
{
    Dataset query(m_connection.get());
    query.setSql(s("SELECT Name FROM Cards"));
    query.open();

    struct Case
    {
        const char *name;
        std::function<void(DataEdit &)> setUp;
        bool readOnly;
    };
    const Case cases[] = {
        {"editable", [](DataEdit &) {}, false},
        {"own setting", [](DataEdit &edit) { edit.setReadOnly(true); }, true},
        {"window setting", [](DataEdit &edit) { edit.setWindowReadOnly(true); }, true},
        {"field read-only",
         [this](DataEdit &edit) {
             cards.field(s("Name")).setReadOnly(true);
             edit.updateReadOnly();
         },
         true},
        {"query result", [&query](DataEdit &edit) { edit.setDataField(&query, s("Name")); }, true},
        {"unbound", [](DataEdit &edit) { edit.setDataField(nullptr, QString()); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataEdit edit;
        edit.setDataField(&cards, s("Name"));
        c.setUp(edit);
        EXPECT_EQ(edit.isReadOnly(), c.readOnly);
        EXPECT_EQ(edit.QLineEdit::isReadOnly(), c.readOnly);
        EXPECT_EQ(edit.palette().color(QPalette::Base),
                  c.readOnly ? QApplication::palette().color(QPalette::ToolTipBase)
                             : QColor(Qt::white));
        // A read-only field is read, not greyed out, even while it is disabled for browsing.
        EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Text),
                  QApplication::palette().color(c.readOnly ? QPalette::Active
                                                           : QPalette::Disabled,
                                                QPalette::Text));
        cards.field(s("Name")).setReadOnly(false);
    }

    // Browsing and editing again, as the button engine switches them.
    name->setWindowReadOnly(true);
    codeList->setWindowReadOnly(true);
    EXPECT_EQ(codeList->palette().color(QPalette::Button), readOnlyColor());
    showActive(window);
    focus(codeList);
    QTest::keyClick(codeList, Qt::Key_Down);
    EXPECT_EQ(cards.state(), DatasetState::Browse);
    name->setWindowReadOnly(false);
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(DataControlsTest, OverLongTextIsRefusedShownAndReverted)
{
    showActive(window);
    focus(name);
    name->selectAll();
    type(name, s("اسم أطول من عشرة"));
    QTest::keyClick(name, Qt::Key_Return);

    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(s("النص أطول")))
        << m_messages.lastText().toStdString();
    EXPECT_EQ(name->text(), s("علي"));
    EXPECT_EQ(cards.field(s("Name")).asString(), s("علي"));
    EXPECT_FALSE(name->hasPendingChange());
}

TEST_F(DataControlsTest, LatinFieldsSwitchTheKeyboardOnEntryAndExit)
{
    code->setLatinInput(true);
    code->setLatinCapsLock(true);
    showActive(window);

    focus(code);
    EXPECT_EQ(keyboard.layout(), Keyboard::Layout::Latin);
    EXPECT_TRUE(keyboard.capsLock());
    focus(name);
    EXPECT_EQ(keyboard.layout(), Keyboard::Layout::Arabic);
    EXPECT_FALSE(keyboard.capsLock());
}
