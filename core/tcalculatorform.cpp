/*
 * Builds the calculator window and turns clicks and key presses into calls on the one
 * Core::Calculator, which holds all of the arithmetic state. Results come back through its
 * displayChanged signal, connected straight to the display label, so no key handler writes the
 * label. The hidden edit field holds the keyboard focus: its key presses are caught by eventFilter
 * and, like those that reach the window itself, are decided in handleKey. Copy and paste borrow
 * the same field for its clipboard functions. The constructor has to create that field and the key
 * row before the keys are built and the focus is set.
 */
#include "tcalculatorform.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

// A calculator key. Its caption ("M+", "1/x", "+/-") is always laid out left to right; the
// style would lay it out in the application's right-to-left direction ("+M").
class CalculatorKey : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    // Paints in two passes: the style draws the button with an empty caption, then the caption is
    // drawn over it with a forced direction.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // With the caption left in, the style would draw it too and the key would show two texts
        // on top of each other.
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        // The style no longer colours the caption, so the greyed text of a disabled key has to be
        // chosen here.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextForceLeftToRight, text());
    }
};

using Core::Calculator;
using Operation = Calculator::Operation;

// The key actions keep this reference for as long as their window lives, so the shared calculator
// has to outlast every window.
Calculator &calculator()
{
    return Calculator::shared();
}

} // namespace

TCalculatorForm::TCalculatorForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CalculatorForm"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("الحاسبة المكتبية "));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(6);

    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);
    QMenu *editMenu = m_menuBar->addMenu(QStringLiteral("تعديل"));
    editMenu->addAction(QStringLiteral("نسخ"), this, &TCalculatorForm::copyDisplay);
    editMenu->addAction(QStringLiteral("لصق"), this, &TCalculatorForm::pasteDisplay);

    m_display = new QLabel(this);
    m_display->setObjectName(QStringLiteral("DisplayLabel"));
    // Inside the right-to-left window the label would inherit that direction, and Qt would then
    // mirror AlignRight to the left edge. Left to right keeps the figure at the right edge.
    m_display->setLayoutDirection(Qt::LeftToRight);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFrameShape(QFrame::Panel);
    m_display->setFrameShadow(QFrame::Sunken);
    m_display->setMinimumHeight(34);
    m_display->setStyleSheet(QStringLiteral("background: white; padding: 2px 6px;"));
    QFont displayFont = m_display->font();
    displayFont.setPointSize(displayFont.pointSize() + 3);
    m_display->setFont(displayFont);
    layout->addWidget(m_display);

    // The edit field that takes the typed keys and carries copy and paste; never shown.
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setGeometry(0, 0, 0, 0);
    // The filter sees a key before the field does, so a key that handleKey consumes never becomes
    // text in the field.
    m_edit->installEventFilter(this);

    // Has to exist before buildStandardKeys, which appends its finished block to this row.
    m_keyBlocks = new QHBoxLayout;
    m_keyBlocks->setSpacing(10);
    layout->addLayout(m_keyBlocks);
    buildStandardKeys();

    // The signal only reports later changes, so a window opened while the calculator already shows
    // a figure must fetch that figure once by itself.
    m_display->setText(calculator().display());
    connect(&calculator(), &Calculator::displayChanged, m_display, &QLabel::setText);
    // One bell however many calculators are open.
    static const bool bellConnected = QObject::connect(&calculator(), &Calculator::beeped, qApp,
                                                       [] { QApplication::beep(); });
    // The static exists so that the connection is made once, on the first window. It is tied to
    // qApp, so closing that window does not end it.
    Q_UNUSED(bellConnected);
    // Comes after the display is connected, so that a change of the display made here reaches the
    // label.
    calculator().startWindow();
    // Giving the focus to the window passes it on to the edit field, where typed keys are caught.
    setFocusProxy(m_edit);
    m_edit->setFocus();
}

QString TCalculatorForm::displayText() const
{
    return m_display->text();
}

// QLineEdit::copy takes the selected text only, hence the selectAll. The text stays in the field
// afterwards, which is why pasteDisplay empties it first.
void TCalculatorForm::copyDisplay()
{
    m_edit->setText(m_display->text());
    m_edit->selectAll();
    m_edit->copy();
}

// QLineEdit::paste inserts into what is there: with "12" left by an earlier copy and "5" on the
// clipboard, the field would otherwise no longer hold just "5". The result reaches the label
// through the calculator, not from here.
void TCalculatorForm::pasteDisplay()
{
    m_edit->clear();
    m_edit->paste();
    calculator().paste(m_edit->text().trimmed());
}

// The grid must already be installed on a widget, as that widget becomes the key's parent. The
// action is copied into the click handler, so the caller may pass a temporary.
QPushButton *TCalculatorForm::addKey(QGridLayout *grid, const QString &name,
                                     const QString &caption, int row, int column,
                                     const std::function<void()> &action, int columnSpan)
{
    auto *key = new CalculatorKey(caption, grid->parentWidget());
    key->setObjectName(name);
    // A click must not take the focus from the edit field, or typed keys would stop arriving
    // there.
    key->setFocusPolicy(Qt::NoFocus);
    key->setAutoDefault(false);
    key->setMinimumSize(38, 30);
    key->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(key, &QPushButton::clicked, this, [action] { action(); });
    grid->addWidget(key, row, column, 1, columnSpan);
    return key;
}

// Lays the keys on a grid of five rows and six columns: three double-width keys on top, then
// memory keys in column 0, digits in columns 1 to 3 and operations in columns 4 and 5.
void TCalculatorForm::buildStandardKeys()
{
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("StandardPanel"));
    // Keys keep the usual calculator order in a right-to-left window.
    block->setLayoutDirection(Qt::LeftToRight);
    auto *grid = new QGridLayout(block);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);

    Calculator &c = calculator();
    addKey(grid, QStringLiteral("BackButton"), QStringLiteral("Back"), 0, 0,
           [&c] { c.back(); }, 2);
    addKey(grid, QStringLiteral("ClearButton"), QStringLiteral("CE"), 0, 2,
           [&c] { c.clearEntry(); }, 2);
    addKey(grid, QStringLiteral("ClearAllButton"), QStringLiteral("C"), 0, 4,
           [&c] { c.clearAll(); }, 2);

    addKey(grid, QStringLiteral("MemClearBtn"), QStringLiteral("MC"), 1, 0,
           [&c] { c.memoryClear(); });
    addKey(grid, QStringLiteral("MemButton"), QStringLiteral("MR"), 2, 0,
           [&c] { c.memoryRecall(); });
    addKey(grid, QStringLiteral("SpeedButton22"), QStringLiteral("MS"), 3, 0, [] {});
    addKey(grid, QStringLiteral("MemPlusBtn"), QStringLiteral("M+"), 4, 0,
           [&c] { c.memoryPlus(); });

    static const char *const digitNames[10] = {
        "ZeroButton", "OneButton", "TwoButton", "ThreeButton", "FourButton",
        "FiveButton", "SixButton", "SevenButton", "EightButton", "NineButton"};
    for (int d = 1; d <= 9; ++d) {
        // Rows count downwards while digits rise upwards: 1 gives row 3, column 1; 6 gives row 3 -
        // 5 / 3 = 2, column 1 + 5 % 3 = 3; 7 gives row 1, column 1.
        const int row = 3 - (d - 1) / 3;
        const int column = 1 + (d - 1) % 3;
        addKey(grid, QLatin1String(digitNames[d]), QString::number(d), row, column,
               [&c, d] { c.digit(d); });
    }
    addKey(grid, QLatin1String(digitNames[0]), QStringLiteral("0"), 4, 1, [&c] { c.digit(0); });
    addKey(grid, QStringLiteral("SignButton"), QStringLiteral("+/-"), 4, 2,
           [&c] { c.changeSign(); });
    addKey(grid, QStringLiteral("CommaButton"), QStringLiteral("."), 4, 3,
           [&c] { c.decimalPoint(); });

    // Makes a click action for one operation, held by value so that each key keeps its own. Clicks
    // leave the second argument of binaryOperation at its default, while handleKey passes true.
    auto binary = [&c](Operation operation) {
        return [&c, operation] { c.binaryOperation(operation); };
    };
    addKey(grid, QStringLiteral("DivideButton"), QStringLiteral("/"), 1, 4,
           binary(Operation::Divide));
    addKey(grid, QStringLiteral("MultiplyButton"), QStringLiteral("*"), 2, 4,
           binary(Operation::Multiply));
    addKey(grid, QStringLiteral("MinusButton"), QStringLiteral("-"), 3, 4,
           binary(Operation::Minus));
    addKey(grid, QStringLiteral("PlusButton"), QStringLiteral("+"), 4, 4,
           binary(Operation::Plus));
    addKey(grid, QStringLiteral("EqualButton"), QStringLiteral("="), 4, 5,
           binary(Operation::Equal));

    addKey(grid, QStringLiteral("RootButton"), QStringLiteral("Sqrt"), 1, 5,
           [&c] { c.oneNumberOperation(Operation::Root); });
    addKey(grid, QStringLiteral("PercentButton"), QStringLiteral("%"), 2, 5,
           [&c] { c.percent(); });
    addKey(grid, QStringLiteral("AdverseButton"), QStringLiteral("1/x"), 3, 5,
           [&c] { c.oneNumberOperation(Operation::Adverse); });

    m_keyBlocks->addWidget(block);
}

// Returning true stops the event before the edit field sees it; a key that handleKey refuses goes
// on to the field as usual.
bool TCalculatorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void TCalculatorForm::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

// Returns true when the key is used up, whether it did something or was dropped, and false when
// normal Qt handling should go on. The tests run in order, so digits and Enter count from the main
// keyboard and the pad alike.
bool TCalculatorForm::handleKey(QKeyEvent *event)
{
    Calculator &c = calculator();
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        c.digit(key - Qt::Key_0);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        c.binaryOperation(Operation::Equal, true);
        return true;
    }
    // Operators and the decimal key act from the numeric pad only: a "+" from the main row passes
    // this block and is dropped at the end.
    if (keypad) {
        switch (key) {
        case Qt::Key_Plus:
            c.binaryOperation(Operation::Plus, true);
            return true;
        case Qt::Key_Minus:
            c.binaryOperation(Operation::Minus, true);
            return true;
        case Qt::Key_Asterisk:
            c.binaryOperation(Operation::Multiply, true);
            return true;
        case Qt::Key_Slash:
            c.binaryOperation(Operation::Divide, true);
            return true;
        case Qt::Key_Period:
        case Qt::Key_Comma:
        case Qt::Key_Delete:    // the pad's decimal key with Num Lock off
            c.decimalPoint();
            return true;
        default:
            break;
        }
    }
    // With Ctrl held this is the copy shortcut, so it falls through to the test below that leaves
    // it to the edit field.
    if (key == Qt::Key_C && !(event->modifiers() & Qt::ControlModifier)) {
        c.clearEntry();
        return true;
    }
    if (key == Qt::Key_Backspace) {
        c.back();
        return true;
    }
    // Tab must go on to move the focus, and Ctrl combinations must stay usable as shortcuts.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab
        || (event->modifiers() & Qt::ControlModifier))
        return false;
    // Any other typed character is dropped.
    return !event->text().isEmpty();
}
