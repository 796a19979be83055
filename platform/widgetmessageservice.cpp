#include "widgetmessageservice.h"

#include "aftertransactions.h"
#include "keyboardholder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>

#include <algorithm>

namespace Platform {

namespace {

// Buttons carry their caption alone (a style's icon beside an Arabic caption pushes the caption
// out of the button) and are wide enough for it; the box is wide enough for its title, which
// the window manager draws in its own, larger, letters beside its own buttons.
void fitToCaptions(QMessageBox &box)
{
    const auto buttons = box.buttons();
    for (QAbstractButton *button : buttons) {
        button->setIcon(QIcon());
        button->setMinimumWidth(
            std::max(button->sizeHint().width(),
                     button->fontMetrics().horizontalAdvance(button->text()) + 32));
    }
    // The title as the window manager gets it: Qt adds the program's name to it.
    QString title = box.windowTitle();
    if (const QString program = QApplication::applicationDisplayName();
        !program.isEmpty() && title != program)
        title += QStringLiteral(" — ") + program;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title) * 5 / 4 + 140;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// A text taller than the screen (a long report of a run) would push the buttons below the
// screen's edge: such a text scrolls in a box as tall as the screen allows, the buttons under it.
void scrollTallText(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen)
        return;
    // Room for the title bar, the box's margins and its row of buttons.
    constexpr int reserved = 170;
    const int room = screen->availableGeometry().height() - reserved;
    const QFontMetrics metrics = label->fontMetrics();
    const int width =
        std::min(screen->availableGeometry().width() * 2 / 3,
                 metrics.boundingRect(QRect(), Qt::AlignRight, label->text()).width() + 8);
    const int textHeight = metrics
                               .boundingRect(QRect(0, 0, std::max(width, 1), 0),
                                             Qt::TextWordWrap | Qt::AlignRight, label->text())
                               .height();
    if (textHeight <= room)
        return;
    const int index = grid->indexOf(label);
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(label);
    auto *scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("MessageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    scroll->setWidget(label);
    scroll->setMinimumWidth(width + scroll->verticalScrollBar()->sizeHint().width());
    scroll->setFixedHeight(room);
    grid->addWidget(scroll, row, column, rowSpan, columnSpan);
}

// The window a message belongs over: the modal window open (a log-in asked from another
// window, a dialog), else the active one. A message parented to the window below a modal one
// would be drawn under it, out of sight, while it holds the keyboard.
QWidget *messageParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

void WidgetMessageService::showMessage(const QString &text)
{
    // Read once the save in progress has ended: the file is not kept locked while it is read.
    afterOpenTransactions([text] { showMessageNow(text); });
}

void WidgetMessageService::showMessageNow(const QString &text)
{
    QMessageBox box(messageParent());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setLayoutDirection(Qt::RightToLeft);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("موافق"));
    fitToCaptions(box);
    scrollTallText(box);
    const KeyboardHolder keyboard;
    box.exec();
    keyboard.giveBack(&box);
}

MessageService::Answer WidgetMessageService::ask(const Message &message)
{
    QMessageBox box(messageParent());
    box.setWindowTitle(message.title.isEmpty() ? QApplication::applicationDisplayName()
                                               : message.title);
    box.setLayoutDirection(Qt::RightToLeft);
    box.setText(message.text);
    switch (message.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
    }
    struct Choice { QMessageBox::StandardButton button; Answer answer; QString caption; };
    QList<Choice> choices;
    switch (message.buttons) {
    case Buttons::Ok:
        choices = {{QMessageBox::Ok, Answer::Ok, QStringLiteral("موافق")}};
        break;
    case Buttons::OkCancel:
        choices = {{QMessageBox::Ok, Answer::Ok, QStringLiteral("موافق")},
                   {QMessageBox::Cancel, Answer::Cancel, QStringLiteral("إلغاء")}};
        break;
    case Buttons::YesNo:
        choices = {{QMessageBox::Yes, Answer::Yes, QStringLiteral("نعم")},
                   {QMessageBox::No, Answer::No, QStringLiteral("لا")}};
        break;
    case Buttons::YesNoCancel:
        choices = {{QMessageBox::Yes, Answer::Yes, QStringLiteral("نعم")},
                   {QMessageBox::No, Answer::No, QStringLiteral("لا")},
                   {QMessageBox::Cancel, Answer::Cancel, QStringLiteral("إلغاء")}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice &choice : choices)
        buttons |= choice.button;
    box.setStandardButtons(buttons);
    for (const Choice &choice : choices) {
        box.button(choice.button)->setText(choice.caption);
        if (choice.answer == message.defaultAnswer)
            box.setDefaultButton(choice.button);
    }
    fitToCaptions(box);
    scrollTallText(box);
    const KeyboardHolder keyboard;
    const int result = box.exec();
    keyboard.giveBack(&box);
    for (const Choice &choice : choices)
        if (result == choice.button)
            return choice.answer;
    // Closing the box answers as its escape button would: No, Cancel or OK.
    return message.buttons == Buttons::Ok || message.buttons == Buttons::OkCancel
        ? (message.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel)
        : (message.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
}

} // namespace Platform
