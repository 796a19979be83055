#include "formwindow.h"
#include "pagekeys.h"

#include "datacontrol.h"
#include "datagrid.h"
#include "leavetobutton.h"
#include "windowroom.h"

#include "platform/dataset.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <typeinfo>

namespace Platform {

namespace {

// The one key map of the data-entry windows.
struct KeyButton
{
    int key;
    const char *button;
};

constexpr KeyButton keyButtons[] = {
    {Qt::Key_F6, "BNew"},      {Qt::Key_F7, "BEdit"},    {Qt::Key_F8, "BSave"},
    {Qt::Key_F9, "BFind"},     {Qt::Key_F10, "BPrint"},  {Qt::Key_Delete, "BDel"},
    {Qt::Key_Home, "BFirst"},  {Qt::Key_End, "BLast"},   {Qt::Key_PageUp, "BPrior"},
    {Qt::Key_PageDown, "BNext"},
};

// The grid holding `widget` (the grid itself or a cell's editor), if any.
const QAbstractItemView *gridOf(const QWidget *widget)
{
    for (; widget && !widget->isWindow(); widget = widget->parentWidget())
        if (const auto *grid = qobject_cast<const QAbstractItemView *>(widget))
            return grid;
    return nullptr;
}

bool isInGrid(const QWidget *widget)
{
    return gridOf(widget) != nullptr;
}

// Esc cancels a cell's edit or the row being typed in a grid that takes edits (also while the
// window only browses it); a grid that is only read (a list, a report, rows of a query) has
// nothing to cancel, and Esc there is the window's.
bool gridKeepsEscape(const QWidget *widget)
{
    const QAbstractItemView *grid = gridOf(widget);
    if (!grid)
        return false;
    if (widget != grid && widget != grid->viewport())
        return true;   // a cell's editor has the keyboard
    if (const auto *dataGrid = qobject_cast<const DataGrid *>(grid)) {
        const Dataset *rows = dataGrid->dataset();
        return !dataGrid->readOnlySetting() && !(rows && rows->isQuery());
    }
    return grid->editTriggers() != QAbstractItemView::NoEditTriggers;
}

// A line edit, a date or number box, or a line edit inside one, that can be typed into.
bool isEditableLine(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    return false;
}

bool isEditableMultiLine(const QWidget *widget)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    return false;
}

// A box that only shows a value: a read-only line, date, number or text box.
bool isShowOnly(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return spin->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return rich->isReadOnly();
    return false;
}

// A choice of a group whose chosen button is another: the group is entered on its chosen
// button, and the arrow keys move among its choices.
bool isOtherChoiceOfGroup(const QWidget *widget)
{
    const auto *radio = qobject_cast<const QRadioButton *>(widget);
    if (!radio || !radio->autoExclusive() || radio->isChecked() || !radio->parentWidget())
        return false;
    const auto siblings = radio->parentWidget()->findChildren<QRadioButton *>(
        QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(siblings.begin(), siblings.end(), [radio](const QRadioButton *other) {
        return other != radio && other->autoExclusive() && other->isChecked()
            && other->isEnabled() && other->isVisible();
    });
}

// The page control whose page Ctrl+PageDown and its kin turn: the one holding `focus`, or else
// the window's first shown page control with more than one page to choose from.
QTabWidget *pagesToTurn(const QWidget *focus, const QWidget *window)
{
    auto turnable = [window](const QTabWidget *pages) {
        if (!pages->isVisible() || !pages->isEnabled() || pages->window() != window)
            return false;
        int shown = 0;
        for (int index = 0; index < pages->count(); ++index)
            if (pages->isTabVisible(index) && pages->isTabEnabled(index))
                ++shown;
        return shown > 1;
    };
    for (const QWidget *widget = focus; widget && widget != window;
         widget = widget->parentWidget())
        if (auto *pages = qobject_cast<QTabWidget *>(const_cast<QWidget *>(widget));
            pages && turnable(pages))
            return pages;
    const auto all = window->findChildren<QTabWidget *>();
    for (QTabWidget *pages : all)
        if (turnable(pages))
            return pages;
    return nullptr;
}

// Whether the grid holding `focus` keeps Tab for its cells, so that Ctrl+Tab leaves it rather than
// turn the pages: a grid being typed into with a row to type in. A grid only read (a list, a
// report) leaves Tab to the window, and Ctrl+Tab there turns the pages as from any control.
bool gridKeepsTab(const QWidget *focus)
{
    const QAbstractItemView *grid = gridOf(focus);
    if (!grid)
        return false;
    if (focus != grid && focus != grid->viewport())
        return true;   // a cell's editor has the keyboard
    if (const auto *dataGrid = qobject_cast<const DataGrid *>(grid))
        return !dataGrid->isReadOnly() && dataGrid->model()
            && dataGrid->model()->rowCount() > 0;
    return grid->editTriggers() != QAbstractItemView::NoEditTriggers;
}

// The first control of `page` that Tab reaches, if any.
QWidget *firstControlOf(QWidget *page)
{
    for (QWidget *widget = page->nextInFocusChain(); widget && widget != page;
         widget = widget->nextInFocusChain()) {
        if (!page->isAncestorOf(widget))
            continue;
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible()
            && widget->isEnabled() && !widget->focusProxy())
            return widget;
    }
    return nullptr;
}

// Shows the next (or the previous) page of `pages` that can be chosen, from the last back to the
// first, and gives the keyboard to its first control. A page with no control of its own, or whose
// first control is a grid, leaves it to the page tabs, as a click on the tab does: a grid is
// entered only by the person (Tab), since entering one may have its window store the record.
void turnPage(QTabWidget *pages, bool forward)
{
    const int count = pages->count();
    int index = pages->currentIndex();
    for (int step = 0; step < count; ++step) {
        index = (index + (forward ? 1 : -1) + count) % count;
        if (pages->isTabVisible(index) && pages->isTabEnabled(index))
            break;
    }
    // The tabs have the keyboard while the page changes: a control on the page going out of
    // sight would otherwise hand it to the next control of the window, a grid perhaps.
    pages->tabBar()->setFocus(Qt::TabFocusReason);
    pages->setCurrentIndex(index);
    QWidget *page = pages->currentWidget();
    if (QWidget *first = page ? firstControlOf(page) : nullptr; first && !gridOf(first))
        first->setFocus(Qt::TabFocusReason);
}

// Seen first of the application's filters: a control this window also filters directly (its
// eventFilter installed on the control) would see each of its events twice, once through the
// application and once through the control, and run its exit rules twice. Its events reach the
// window once, through the application.
class FilterOnce : public QObject
{
public:
    explicit FilterOnce(QObject *window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        // The application's own filters are the ones the window is seen through.
        if (watched != m_window && watched != QCoreApplication::instance())
            watched->removeEventFilter(m_window);
        return false;
    }

private:
    QObject *m_window;
};

// Input and focus events, the only ones a window's key preview is told of: the events of
// building and tearing down (children added, polished and removed, layouts, deletion) reach it
// never, so a window's filter cannot run on controls it has not made yet or is destroying.
bool isPreviewedEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Resize:
        return true;
    default:
        return false;
    }
}

} // namespace

// The window's filter on the application. It keeps the window's own book of windows shown over
// it and of its first exposure, and passes the input and focus events of the window's own
// controls (its children, and the popups they open) to the window's eventFilter while the window
// is shown (after its construction, before its destruction).
class FormWindow::KeyPreview : public QObject
{
public:
    explicit KeyPreview(FormWindow *window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return m_window->previewEvent(watched, event);
    }

private:
    FormWindow *m_window;
};

namespace {

// The drop-down lists of `window` whose width was left to Qt (the width of their entries when
// first shown) follow their entries from now on: a list filled as its window shows, or later,
// is as wide as its longest entry, and the window's least size takes that in. A list given a
// width rule of its own (a number of characters, the entries' width throughout) keeps it.
void fitListsToEntries(QWidget &window)
{
    bool widened = false;
    const auto lists = window.findChildren<QComboBox *>();
    for (QComboBox *list : lists) {
        if (list->window() != window.window()
            || list->sizeAdjustPolicy() != QComboBox::AdjustToContentsOnFirstShow)
            continue;
        fitListToEntries(list);
        widened = true;
    }
    if (widened && window.layout())
        window.layout()->activate();
}

} // namespace

FormWindow::FormWindow(QWidget *parent)
    : QDialog(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    // A window sized for a small screen may be enlarged to the whole screen.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Seen before the focused control, as a key preview: the window's keys must win over the
    // controls' own use of them.
    m_preview = new KeyPreview(this);
    qApp->installEventFilter(m_preview);
    qApp->installEventFilter(new FilterOnce(this));
}

FormWindow::~FormWindow()
{
    // Before the window's children are destroyed: their last events reach no window filter.
    m_previewOn = false;
    qApp->removeEventFilter(m_preview);
}

int FormWindow::showModal()
{
    return exec();
}

QPushButton *FormWindow::addButton(const char *name, const char *caption, const char *hint,
                                   QWidget *parent)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent ? parent : this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    if (hint)
        button->setToolTip(QString::fromUtf8(hint));
    // The style's least width for a button with a caption is wider than short Arabic captions
    // need.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 20);
    return button;
}

QLayout *FormWindow::buttonLines(const QList<QPushButton *> &buttons, int width)
{
    constexpr int spacing = 6;
    int total = 0;
    // Buttons may shrink to their least width before the row wraps.
    for (const QPushButton *button : buttons)
        total += (button->minimumWidth() > 0 ? button->minimumWidth() : button->sizeHint().width())
            + spacing;
    const int lineCount = std::max<int>(1, (total + width - 1) / std::max(width, 1));
    const int perLine = int((buttons.size() + lineCount - 1) / lineCount);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(spacing);
    QHBoxLayout *line = nullptr;
    for (int i = 0; i < buttons.size(); ++i) {
        if (i % std::max(perLine, 1) == 0) {
            if (line)
                line->addStretch();
            line = new QHBoxLayout;
            line->setSpacing(spacing);
            line->addStretch();
            lines->addLayout(line);
        }
        line->addWidget(buttons.at(i));
    }
    if (line)
        line->addStretch();
    return lines;
}

QAbstractButton *FormWindow::findButton(const QString &name) const
{
    const auto buttons = findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons)
        if (button->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return button;
    return nullptr;
}

bool FormWindow::clickButton(const QString &name)
{
    QAbstractButton *button = findButton(name);
    if (!button || !button->isEnabled())
        return false;
    if (!commitEdits())
        return false;
    button->click();
    return true;
}

bool FormWindow::commitEdits()
{
    for (QWidget *widget = QApplication::focusWidget(); widget && widget != this;
         widget = widget->parentWidget()) {
        if (auto *control = dynamic_cast<DataControl *>(widget))
            return control->commit();
        if (auto *grid = qobject_cast<DataGrid *>(widget))
            return grid->commitEditor();
    }
    return true;
}

void FormWindow::keepKeyboardAfterRefusal(QWidget *box)
{
    if (!box || !box->isVisible())
        return;
    if (!box->hasFocus())
        box->setFocus(Qt::OtherFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->selectAll();
}

void FormWindow::setDataControlsReadOnly(bool readOnly)
{
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (auto *control = dynamic_cast<DataControl *>(widget))
            control->setWindowReadOnly(readOnly);
        else if (auto *grid = qobject_cast<DataGrid *>(widget))
            grid->setWindowReadOnly(readOnly);
    }
}

bool FormWindow::isFocusGoingToAbandon() const
{
    // Another window (or a popup) taking the focus has already become the active one when the
    // field hears it lost the focus; a window being closed is no longer visible.
    if (isPassingOverToButton() || !isVisible() || QApplication::activeWindow() != window()
        || QApplication::activePopupWidget())
        return true;
    // The application's focus widget is already the new one when the old one hears it left.
    const QWidget *next = QApplication::focusWidget();
    return next && (next == findButton(QStringLiteral("BCancel"))
                    || next == findButton(QStringLiteral("BClose")));
}

void FormWindow::windowShownOrHidden(QWidget *other, bool shown)
{
    if (other == this || other->windowType() == Qt::Popup || other->windowType() == Qt::ToolTip)
        return;
    if (shown) {
        if (QApplication::activeWindow() != window() || !isVisible())
            return;
        m_openedOver = other;
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->window() != window())
            focus = nullptr;
        m_focusBeforeOpen = focus;
        // A cell's editor closed meanwhile leaves the focus to its grid.
        m_gridBeforeOpen = nullptr;
        for (QWidget *widget = focus; widget && widget != window(); widget = widget->parentWidget())
            if (auto *grid = qobject_cast<QAbstractItemView *>(widget))
                m_gridBeforeOpen = grid;
        return;
    }
    if (other != m_openedOver)
        return;
    m_openedOver = nullptr;
    // Only the keyboard of the window closing comes back here, not one the person gave to
    // a third window meanwhile.
    QWidget *active = QApplication::activeWindow();
    if (!isVisible() || (active && active != other && active != window()))
        return;
    // Without a window manager nothing else would give this window the keyboard again.
    QWidget *focus = m_focusBeforeOpen && m_focusBeforeOpen->isVisible()
        ? m_focusBeforeOpen.data() : m_gridBeforeOpen.data();
    if (focus && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
    activateWindow();
}

bool FormWindow::event(QEvent *event)
{
    // The key preview runs from the window's showing (it is built by then) until it is hidden
    // or about to be deleted.
    if (event->type() == QEvent::Show) {
        m_previewOn = true;
    } else if (event->type() == QEvent::DeferredDelete) {
        m_previewOn = false;
        return QDialog::event(event);
    }
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::Hide)
        m_previewOn = false;
    // After the window's own show handlers (they may fill it and resize it), before it is
    // mapped; and after its layout has grown it for new contents.
    if (event->type() == QEvent::Show) {
        m_onScreen = false;
        fitListsToEntries(*this);
        keepOnScreen();
    } else if (event->type() == QEvent::LayoutRequest && isVisible()) {
        keepOnScreen();
    }
    return handled;
}

void FormWindow::keepOnScreen()
{
    if (!isWindow() || (windowState() & Qt::WindowFullScreen))
        return;
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (windowState() & Qt::WindowMaximized) {
        // A window manager that took the state keeps the window on the screen. Without one
        // nothing confines it: it takes the screen's room itself, its least size at most.
        if (area.contains(frameGeometry()))
            return;
        const QSize whole = area.size().expandedTo(minimumSize());
        const Qt::WindowStates state = windowState();
        setGeometry(QRect(QPoint(area.right() + 1 - whole.width(), area.top()), whole));
        // Placing the window has taken its state from it; it stays maximised.
        if (windowState() != state)
            setWindowState(state);
        return;
    }
    // The window manager's frame: its borders once known (the usual ones before the window is
    // mapped), and at least the usual title bar and lower border.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const bool known = m_onScreen || outer != inner;
    const QMargins frame(known ? inner.left() - outer.left() : 8,
                         std::max(inner.top() - outer.top(), 32),
                         known ? outer.right() - inner.right() : 8,
                         std::max(outer.bottom() - inner.bottom(), 8));
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room).expandedTo(minimumSize()));
    const QSize whole = size().grownBy(frame);
    // Too wide even so: the right-hand side, where a right-to-left window starts, stays.
    const int x = std::max(std::min(pos().x(), area.right() + 1 - whole.width()),
                           whole.width() > area.width() ? area.right() + 1 - whole.width()
                                                        : area.left());
    const int y = std::max(std::min(pos().y(), area.bottom() + 1 - whole.height()), area.top());
    if (QPoint(x, y) != pos())
        move(x, y);
}

bool FormWindow::previewEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The window put on the screen: the window manager has framed it, or there is none. A
    // maximised one is the window manager's to place, as it takes the state.
    if (type == QEvent::Expose && !m_onScreen && watched == windowHandle()
        && windowHandle()->isExposed()) {
        m_onScreen = true;
        if (!(windowState() & Qt::WindowMaximized))
            keepOnScreen();
        return false;
    }
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow())
        windowShownOrHidden(static_cast<QWidget *>(watched), type == QEvent::Show);
    if (!m_previewOn || !isPreviewedEvent(type) || !isOwnControl(watched))
        return false;
    // A control being destroyed has been torn down to its QWidget part by the time it hands
    // the focus on (a plain QWidget, a panel or a grid's viewport, never takes the focus): the
    // window is not told of it.
    if ((type == QEvent::FocusIn || type == QEvent::FocusOut)
        && typeid(*watched) == typeid(QWidget))
        return false;
    return eventFilter(watched, event);
}

bool FormWindow::isOwnControl(const QObject *object) const
{
    if (!object->isWidgetType())
        return false;
    // Up to this window, through the popups the controls open (a list's drop-down, a date's
    // calendar), not through another window opened over this one.
    for (auto *widget = static_cast<const QWidget *>(object); widget;
         widget = widget->parentWidget()) {
        if (widget == this)
            return true;
        if (widget->isWindow() && widget->windowType() != Qt::Popup)
            return false;
    }
    return false;
}

bool FormWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != this)
        return false;
    // A key not taken by the focused control travels up to its parents and passes here again;
    // only its first delivery counts.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == this && focus != widget)
        return false;
    return handleKey(static_cast<QKeyEvent *>(event), widget);
}

void FormWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc and Enter reach here only when a grid kept them to itself: the dialog's own meaning
    // (reject, default button) does not apply. A grid that only shows rows, and whose Enter
    // chooses none, passes Enter on.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const auto *grid = qobject_cast<const DataGrid *>(QApplication::focusWidget());
            grid && grid->window() == this && grid->isReadOnly() && !grid->choosesRows()
            && !(event->modifiers() & ~Qt::KeypadModifier))
            enterOnward();
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool FormWindow::focusNextPrevChild(bool next)
{
    if (!QDialog::focusNextPrevChild(next))
        return false;
    auto *box = qobject_cast<QLineEdit *>(focusWidget());
    if (box && box->inputMask().isEmpty() && !box->hasSelectedText())
        box->selectAll();
    return true;
}

bool FormWindow::ownsKey(int key, QWidget *focus) const
{
    if (!focus || focus == this)
        return false;
    switch (key) {
    case Qt::Key_Escape:
        return gridKeepsEscape(focus);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A check box or a choice is left by Enter; a push button is pressed by it (below).
        return isInGrid(focus) || isEditableMultiLine(focus);
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
        return isInGrid(focus) || isEditableLine(focus) || isEditableMultiLine(focus);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return isInGrid(focus) || isEditableMultiLine(focus);
    default:
        return false;
    }
}

bool FormWindow::pageKey(QKeyEvent *event, QWidget *focus)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool pageKey = modifiers == Qt::ControlModifier
        && (key == Qt::Key_PageDown || key == Qt::Key_PageUp);
    const bool tabKey = (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier
        && (key == Qt::Key_Tab || key == Qt::Key_Backtab);
    if (!pageKey && !tabKey)
        return false;
    const bool forward = key == Qt::Key_PageDown
        || (key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
    QTabWidget *pages = pagesToTurn(focus, this);
    if (tabKey && (gridKeepsTab(focus) || !pages)) {
        if (auto *grid = const_cast<QAbstractItemView *>(gridOf(focus))) {
            // Out of the grid, which keeps Tab for its cells: what is typed is written first.
            if (!commitEdits())
                return true;
            grid->setFocus(Qt::TabFocusReason);
            focusNextPrevChild(forward);
            return true;
        }
    }
    if (!pages)
        return false;
    // What was typed is written before the page the box is on goes out of sight.
    if (!commitEdits())
        return true;
    turnPage(pages, forward);
    return true;
}

void FormWindow::enterOnward()
{
    // On to the next control, and past those that, once entered (the entry may make a box
    // read-only), only show a value, are a choice of a group other than its chosen one or the
    // tabs of a page control (the page's own controls come next); a control that sends the focus
    // elsewhere when it is left or entered is followed.
    const QWidget *start = focusWidget();
    for (int moves = 0; moves < 200; ++moves) {
        focusNextChild();
        const QWidget *reached = focusWidget();
        if (!reached || reached == start || reached->window() != this
            || (!isShowOnly(reached) && !isOtherChoiceOfGroup(reached)
                && !qobject_cast<const QTabBar *>(reached)))
            break;
    }
}

bool FormWindow::handleKey(QKeyEvent *event, QWidget *focus)
{
    if (pageKey(event, focus))
        return true;
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int key = event->key();
    if (ownsKey(key, focus))
        return false;
    switch (key) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The window's buttons take no part in the dialog's default-button play, so Enter on
        // the one that has the focus would be lost: it presses it, as the space bar does.
        if (auto *button = qobject_cast<QPushButton *>(focus)) {
            if (button->isEnabled())
                button->click();
            return true;
        }
        // What was typed is written first: a value the field refuses (the message has been
        // shown) keeps the keyboard in its box, all of it selected, to be typed again there.
        if (!commitEdits()) {
            keepKeyboardAfterRefusal(focus);
            return true;
        }
        enterOnward();
        return true;
    }
    default:
        break;
    }
    for (const KeyButton &entry : keyButtons) {
        if (entry.key != key)
            continue;
        const QString name = QString::fromLatin1(entry.button);
        QAbstractButton *button = findButton(name);
        // A button of a page the window does not show (another mode of it) is not the key's.
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        m_directPrint = key == Qt::Key_F10;
        clickButton(name);
        m_directPrint = false;
        return true;
    }
    return false;
}

void addPageKeys(QTabWidget *pages)
{
    const auto add = [pages](QKeySequence keys, bool forward, bool tabKey) {
        auto *shortcut = new QShortcut(keys, pages->window());
        QObject::connect(shortcut, &QShortcut::activated, pages, [pages, forward, tabKey] {
            QWidget *focus = QApplication::focusWidget();
            // Ctrl+Tab in a grid being typed into leaves it, as in a form window.
            if (tabKey && gridKeepsTab(focus)) {
                if (auto *grid = const_cast<QAbstractItemView *>(gridOf(focus))) {
                    grid->setFocus(Qt::TabFocusReason);
                    QWidget *next = forward ? grid->nextInFocusChain() : grid->previousInFocusChain();
                    for (; next && next != grid; next = forward ? next->nextInFocusChain()
                                                                : next->previousInFocusChain())
                        if (next->isVisible() && next->isEnabled() && !grid->isAncestorOf(next)
                            && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()) {
                            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                            break;
                        }
                }
                return;
            }
            if (pages->isVisible() && pages->isEnabled())
                turnPage(pages, forward);
        });
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_PageDown), true, false);
    add(QKeySequence(Qt::CTRL | Qt::Key_PageUp), false, false);
    add(QKeySequence(Qt::CTRL | Qt::Key_Tab), true, true);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false, true);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false, true);
}

void hidePageTabs(QTabWidget *pages)
{
    pages->tabBar()->hide();
    pages->tabBar()->setFocusPolicy(Qt::NoFocus);
}

} // namespace Platform
