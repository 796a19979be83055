#include "widgetfixture.h"

#include "platform/field.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/datacombobox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/boxcaption.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/textlimit.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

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

// A text longer than its column is refused as it is typed or pasted, and the person is told
// once (a fast typist's further keys are refused without a message each); what fits is kept
// and written.
TEST_F(DataControlsTest, TextLongerThanItsColumnIsRefusedAsItIsTyped)
{
    showActive(window);
    focus(name);
    name->selectAll();
    type(name, s("اسم أطول من عشرة"));
    EXPECT_EQ(name->text(), s("اسم أطول م"));
    EXPECT_EQ(m_messages.shownTexts(), QStringList{TextLimit::refusal(QString(), 10)});
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(cards.field(s("Name")).asString(), s("اسم أطول م"));
    EXPECT_FALSE(name->hasPendingChange());

    // A paste that would pass the limit is refused whole; one that fits is taken.
    const struct { const char *pasted; const char *kept; bool refused; } pastes[] = {
        {"ABCDEF", "A1", true}, {"XYZ", "XYZ", false}};
    for (const auto &paste : pastes) {
        SCOPED_TRACE(paste.pasted);
        m_messages.clear();
        focus(code);
        code->selectAll();
        QApplication::clipboard()->setText(s(paste.pasted));
        QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(code->text(), s(paste.kept));
        EXPECT_EQ(m_messages.shown().size(), paste.refused ? 1 : 0);
        focus(name);
    }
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

// The caption a refusal names is the one a person reads beside the box, however its window
// lays the box out.
TEST(BoxCaptionTest, IsTheLabelReadBesideTheBox)
{
    const struct
    {
        const char *layout;
        std::function<QLineEdit *(QWidget &)> build;
        const char *caption;
    } cases[] = {
        {"a form's row", [](QWidget &window) {
             auto *form = new QFormLayout(&window);
             auto *box = new QLineEdit;
             form->addRow(s("رقم الهاتف"), new QLineEdit);
             form->addRow(s("الاسم :"), box);
             return box;
         }, "الاسم"},
        {"pairs in a grid", [](QWidget &window) {
             auto *grid = new QGridLayout(&window);
             auto *box = new QLineEdit;
             grid->addWidget(new QLabel(s("رقم الحساب")), 0, 0);
             grid->addWidget(new QLineEdit, 0, 1);
             grid->addWidget(new QLabel(s("الرقم الضريبي")), 0, 2);
             grid->addWidget(box, 0, 3);
             return box;
         }, "الرقم الضريبي"},
        {"a box paired with its name in a grid", [](QWidget &window) {
             auto *grid = new QGridLayout(&window);
             auto *box = new QLineEdit;
             auto *pair = new QHBoxLayout;
             pair->addWidget(box);
             pair->addWidget(new QLabel(s("اسم الحساب المرتبط")));
             grid->addWidget(new QLabel(s("الحساب المرتبط")), 0, 0);
             grid->addLayout(pair, 0, 1);
             return box;
         }, "الحساب المرتبط"},
        {"a panel without a caption in a form's row", [](QWidget &window) {
             auto *form = new QFormLayout(&window);
             auto *panel = new QWidget;
             auto *row = new QHBoxLayout(panel);
             auto *box = new QLineEdit;
             row->addWidget(new QLabel(QString()));
             row->addWidget(box);
             form->addRow(s("&العملة"), panel);
             return box;
         }, "العملة"},
        {"a label naming its buddy", [](QWidget &window) {
             auto *column = new QVBoxLayout(&window);
             auto *label = new QLabel(s("ملاحظات الصنف"));
             auto *box = new QLineEdit;
             column->addWidget(label);
             column->addWidget(new QLineEdit);
             column->addWidget(box);
             label->setBuddy(box);
             return box;
         }, "ملاحظات الصنف"},
        {"a group box of its own", [](QWidget &window) {
             auto *column = new QVBoxLayout(&window);
             auto *group = new QGroupBox(s("ملاحظات"));
             auto *inside = new QVBoxLayout(group);
             auto *box = new QLineEdit;
             inside->addWidget(box);
             column->addWidget(group);
             return box;
         }, "ملاحظات"},
        {"nothing beside it", [](QWidget &window) {
             auto *column = new QVBoxLayout(&window);
             auto *box = new QLineEdit;
             column->addWidget(box);
             return box;
         }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        QWidget window;
        QLineEdit *box = c.build(window);
        EXPECT_EQ(boxCaption(box), s(c.caption));
    }
}
