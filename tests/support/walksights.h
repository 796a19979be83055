#pragma once

// What the keyboard walk sees in a window beyond where Tab and Enter go, each sight a look of
// its own, as a person sees it:
//
// - where a typed value lands: in a window that saves, a new record gets a value of its own
//   typed into every box (one the box's field takes: a text, a number, a date), a form's boxes
//   one under another where Enter takes the keyboard; after F8 each value is stored in the
//   column its box shows, and a text in no other; a grid that takes rows by the keyboard gets
//   one more on the record shown and an empty one after it before saving; a window that does
//   not save has its lists narrowed, a number the company has typed where a list sends the
//   keyboard;
// - picks from a search: a box that opens a search when it is left empty gets its row picked by
//   keys (Down, Enter), and the keyboard lands where typing the number picked lands (a grid's
//   cell on the cell Enter after a typed number reaches), read once the window has the keyboard
//   back from the display; the first such box of a new record is left so before any other look
//   takes the keyboard out of it;
// - an empty grid with the keyboard shows it, and Tab and Shift+Tab leave it.
//
// A look acts by keys on the window that has the keyboard; the searches and messages that come
// up are answered by the walk (keyboardwalk_test.cpp). Each look returns what it found.

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/field.h"
#include "platform/typednumber.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>

namespace TestSupport::WalkSights {

enum class Sight {
    TypedValue,
    SearchPick,
    EnterPath,     // enterpath.h
    PageKeys,
    Message,
    EmptyGrid,
    OwnKeyboard,   // keyboardsight.h
    LatinWord,     // textsight.h, as the three below
    Negative,
    Decimals,
    CutCaption,
};

inline const char *sightName(Sight sight)
{
    switch (sight) {
    case Sight::TypedValue: return "typed value";
    case Sight::SearchPick: return "search pick";
    case Sight::EnterPath: return "enter path";
    case Sight::PageKeys: return "page keys";
    case Sight::Message: return "message";
    case Sight::EmptyGrid: return "empty grid";
    case Sight::OwnKeyboard: return "keyboard not taken";
    case Sight::LatinWord: return "latin word";
    case Sight::Negative: return "negative";
    case Sight::Decimals: return "decimals";
    case Sight::CutCaption: return "cut caption";
    }
    return "";
}

struct Finding
{
    Sight sight;
    QString control;
    QString detail;
};

// What the looks saw of one window, for the walk's table.
struct Seen
{
    int boxesTyped = 0;       // boxes that took a value of their own
    int boxesStored = 0;      // of them, checked in the stored row
    int searches = 0;         // searches opened from a box or a cell and picked by keys
    int emptyGrids = 0;       // empty grids given the keyboard
    int enterInputs = 0;      // controls of a new record that take input (enterpath.h)
    int enterReached = 0;     // of them, reached by Enter from the first
    int enterTyped = 0;       // values typed where Enter landed
    int enterStored = 0;      // of them, checked in the stored row
    QString enterPath;        // the controls Enter reached, in order
    QList<Finding> found;
};

// A name for a control in a finding: its own object name, or its nearest named parent's with
// its class.
inline QString sightControlName(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    const QString name = nearestName(widget);
    if (widget->objectName().isEmpty())
        return name + QLatin1Char('/') + QString::fromLatin1(widget->metaObject()->className());
    return name;
}

inline bool keyboardIn(const QWidget *window)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && focus->window() == window;
}

// ------------------------------------------------------------------------------ empty grids

// Runs `look` on `window` as it is shown, then on every other page of its page controls, each
// page control given back the page it showed.
inline void onEveryPage(QWidget &window, const std::function<void()> &look)
{
    look();
    const auto pageControls = window.findChildren<QTabWidget *>();
    for (QTabWidget *pages : pageControls) {
        if (!pages->isVisible() || pages->window() != &window)
            continue;
        const int shown = pages->currentIndex();
        for (int page = 0; page < pages->count() && window.isVisible(); ++page) {
            if (page == shown || !pages->isTabEnabled(page) || !pages->isTabVisible(page))
                continue;
            pages->setCurrentIndex(page);
            settle();
            look();
        }
        if (window.isVisible() && pages->currentIndex() != shown) {
            pages->setCurrentIndex(shown);
            settle();
        }
    }
}

// Every grid of `window` without rows, on every page of its page controls, given the keyboard
// as Tab gives it: the grid must look otherwise than without the keyboard, and Tab and
// Shift+Tab must take the keyboard on out of it.
inline void lookAtEmptyGrids(QWidget &window, Seen &seen)
{
    QSet<const QAbstractItemView *> looked;
    const auto lookAtShown = [&] {
        const auto grids = window.findChildren<QAbstractItemView *>();
        for (QAbstractItemView *grid : grids) {
            if (looked.contains(grid) || !grid->isVisible() || !grid->isEnabled()
                || (grid->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !grid->model()
                || grid->model()->rowCount() > 0 || grid->window() != &window)
                continue;
            looked.insert(grid);
            const QString name = sightControlName(grid);
            grid->setFocus(Qt::TabFocusReason);
            settle();
            // A grid whose window starts a row as the keyboard comes in has one to type into.
            if (!focusIsIn(grid) || grid->model()->rowCount() > 0)
                continue;
            ++seen.emptyGrids;
            const QImage with = grid->grab().toImage();
            for (const bool forward : {true, false}) {
                grid->setFocus(Qt::TabFocusReason);
                settle();
                QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                                forward ? Qt::NoModifier : Qt::ShiftModifier);
                settle();
                if (!window.isVisible())
                    return;
                if (focusIsIn(grid))
                    seen.found.append({Sight::EmptyGrid, name,
                                       forward ? QStringLiteral("keeps Tab")
                                               : QStringLiteral("keeps Shift+Tab")});
            }
            if (focusIsIn(grid))
                grid->clearFocus();
            settle();
            if (grid->grab().toImage() == with)
                seen.found.append({Sight::EmptyGrid, name,
                                   QStringLiteral("shows no mark of the keyboard")});
        }
    };
    onEveryPage(window, lookAtShown);
}

// ------------------------------------------------------------------------------ page keys

// Every page control of `window` with more than one page to choose from and its tabs in sight
// is turned by the page keys from a control of its window outside a grid, as everywhere in the
// program: Ctrl+PageDown and Ctrl+Tab to the next page, Ctrl+PageUp and Ctrl+Shift+Tab back.
// Each page control is given back the page it showed.
inline void lookAtPageKeys(QWidget &window, Seen &seen)
{
    const auto choosable = [](const QTabWidget *pages) {
        int count = 0;
        for (int page = 0; page < pages->count(); ++page)
            count += pages->isTabEnabled(page) && pages->isTabVisible(page) ? 1 : 0;
        return count;
    };
    // A control of the window outside any grid and any page control but `pages`, that takes
    // the keyboard by Tab and keeps no Ctrl+Tab of its own (a multi-line box).
    const auto outsideGrids = [&window](const QTabWidget *pages) -> QWidget * {
        QWidget *found = nullptr;
        for (QWidget *widget = window.nextInFocusChain(); widget && widget != &window;
             widget = widget->nextInFocusChain()) {
            if (widget->window() != &window || !widget->isVisible() || !widget->isEnabled()
                || (widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus
                || widget->focusProxy() || qobject_cast<QTabBar *>(widget)
                || widget->inherits("QPlainTextEdit") || widget->inherits("QTextEdit"))
                continue;
            bool inGrid = false;
            for (const QWidget *parent = widget; parent && parent != &window;
                 parent = parent->parentWidget())
                inGrid = inGrid || qobject_cast<const QAbstractItemView *>(parent);
            if (inGrid)
                continue;
            // One on the page shown comes first: the keys turn the pages it stands on.
            if (pages->currentWidget() && pages->currentWidget()->isAncestorOf(widget))
                return widget;
            if (!found)
                found = widget;
        }
        return found;
    };
    const auto pageControls = window.findChildren<QTabWidget *>();
    for (QTabWidget *pages : pageControls) {
        if (pages->window() != &window || !pages->isVisible() || !pages->isEnabled()
            || !pages->tabBar()->isVisible() || choosable(pages) < 2)
            continue;
        const int shown = pages->currentIndex();
        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char *name;
        } keys[] = {
            {Qt::Key_PageDown, Qt::ControlModifier, "Ctrl+PageDown"},
            {Qt::Key_PageUp, Qt::ControlModifier, "Ctrl+PageUp"},
            {Qt::Key_Tab, Qt::ControlModifier, "Ctrl+Tab"},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Tab"},
        };
        for (const auto &key : keys) {
            QWidget *from = outsideGrids(pages);
            if (!from || !window.isVisible())
                break;
            from->setFocus(Qt::TabFocusReason);
            settle();
            const int before = pages->currentIndex();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : from,
                            key.key, key.modifiers);
            settle();
            if (!window.isVisible())
                return;
            if (pages->currentIndex() == before)
                seen.found.append({Sight::PageKeys, sightControlName(pages),
                                   QStringLiteral("%1 does not turn the pages from %2")
                                       .arg(QString::fromLatin1(key.name),
                                            sightControlName(from))});
        }
        if (window.isVisible() && pages->currentIndex() != shown) {
            pages->setCurrentIndex(shown);
            settle();
        }
    }
}

// ---------------------------------------------------------- typed values and search picks

// A box of the window that takes typing, bound to a column of a table.
struct TypedBox
{
    QPointer<QLineEdit> box;
    Platform::DataControl *control = nullptr;
    QPointer<Platform::Dataset> dataset;
    QString column;
    QString typed;      // what was typed and taken
};

// The value of its own the `index`th box gets: a text of the field's width, a number, a day of
// 2026; empty for a field the look does not type (a picture, a yes/no).
inline QString ownValue(const Platform::Field *field, int index)
{
    using Platform::FieldType;
    const FieldType type = field ? field->type() : FieldType::Text;
    switch (type) {
    case FieldType::Integer:
    case FieldType::Float:
        return QString::number(7300 + 17 * index);
    case FieldType::DateTime:
        return QDate(2026, 1 + index % 12, 1 + index % 28).toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Text:
    case FieldType::Variant: {
        const int width = field ? field->width() : 0;
        QString text = QStringLiteral("ق%1").arg(index + 11);
        if (width > 0 && text.size() > width)
            text = QString(QChar(0x0628 + index % 20)).left(width);
        return text;
    }
    default:
        return QString();
    }
}

// Whether `stored` (as the database holds it) is the value `typed` into a box of `field`.
inline bool storedAsTyped(const QVariant &stored, const QString &typed, const Platform::Field *field)
{
    if (stored.isNull() || !stored.isValid())
        return false;
    const Platform::FieldType type = field ? field->type() : Platform::FieldType::Text;
    if (type == Platform::FieldType::Integer || type == Platform::FieldType::Float)
        return stored.toDouble() == Platform::typedNumber(typed);
    if (type == Platform::FieldType::DateTime) {
        const QDate day = QDate::fromString(typed, QStringLiteral("dd/MM/yyyy"));
        return stored.toString().startsWith(day.toString(Qt::ISODate));
    }
    return stored.toString() == typed;
}

// The row of `dataset`'s table that was saved: the dataset's current row when it holds every
// text `typed` (each typed once, into one box), else the row holding most of them, the current
// row among equals; empty when there is none (the record was not saved). Windows sharing a
// table (every document type keeps its headers in one) have rows of their own that hold the
// same texts typed by the walk, so the current row comes first.
inline QVariantMap storedRow(Platform::Dataset &dataset, const QStringList &typed)
{
    QVariantMap found;
    if (dataset.isQuery() || !dataset.isActive() || dataset.isEditing() || !dataset.connection())
        return found;
    const qint64 key = dataset.currentKey();
    Platform::Statement read(*dataset.connection(),
                             QStringLiteral("SELECT rowid, * FROM %1")
                                 .arg(Platform::quoteName(dataset.tableName())));
    int most = 0;
    bool foundIsCurrent = false;
    while (read.next()) {
        QVariantMap row;
        QStringList values;
        for (int column = 1; column < read.columnCount(); ++column) {
            const QVariant value = read.value(column);
            row.insert(read.columnName(column).toLower(), value);
            values.append(value.toString());
        }
        const int holds = int(std::count_if(typed.cbegin(), typed.cend(),
                                            [&values](const QString &text) {
                                                return values.contains(text);
                                            }));
        const bool current = key > 0 && read.value(0).toLongLong() == key;
        if (foundIsCurrent && most == typed.size())
            continue;
        if (holds > most || (current && holds == most)
            || (current && holds == typed.size())) {
            most = holds;
            found = row;
            foundIsCurrent = current;
        }
    }
    return found;
}

// What the walk tells a look: how many messages have been shown and which, and how many
// searches the person has picked a row in.
struct Walk
{
    std::function<qsizetype()> messageCount;
    std::function<QStringList(qsizetype)> messagesSince;
    std::function<int()> searchesPicked;
};

// What the looks that type a record share: the window they act on, its New and Save by keys (the
// buttons where it has no key), and where the keyboard is.
class RecordKeys
{
public:
    explicit RecordKeys(QWidget &window)
        : m_window(&window)
    {
    }

protected:
    bool alive() const { return m_window && m_window->isVisible(); }

    QAbstractButton *button(const char *name) const
    {
        const auto buttons = m_window->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons)
            if (button->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0
                && button->isVisible())
                return button;
        return nullptr;
    }

    QList<Platform::DataControl *> boundControls() const
    {
        QList<Platform::DataControl *> controls;
        const auto widgets = m_window->findChildren<QWidget *>();
        for (QWidget *widget : widgets)
            if (auto *control = dynamic_cast<Platform::DataControl *>(widget);
                control && control->field() && widget->window() == m_window)
                controls.append(control);
        return controls;
    }

    bool inserting() const
    {
        for (Platform::DataControl *control : boundControls())
            if (control->dataset()->state() == Platform::DatasetState::Insert)
                return true;
        return false;
    }

    // F6, or the New button where the window has no F6.
    bool startNewRecord()
    {
        QAbstractButton *newButton = button("BNew");
        if (!newButton || !newButton->isEnabled() || !button("Bsave"))
            return false;
        pressKey(Qt::Key_F6);
        if (alive() && !inserting() && newButton->isVisible() && newButton->isEnabled()) {
            QTest::mouseClick(newButton, Qt::LeftButton);
            settle();
        }
        return alive() && inserting();
    }

    bool editing() const
    {
        for (Platform::DataControl *control : boundControls())
            if (control->dataset()->isEditing())
                return true;
        const auto grids = m_window->findChildren<Platform::DataGrid *>();
        return std::any_of(grids.cbegin(), grids.cend(),
                           [](const auto *grid) { return !grid->isReadOnly(); });
    }

    // F8, and the save button where F8 left the record unsaved (a window without F8).
    void save()
    {
        pressKey(Qt::Key_F8);
        if (!alive() || !editing())
            return;
        QAbstractButton *saveButton = button("Bsave");
        if (saveButton && saveButton->isEnabled()) {
            QTest::mouseClick(saveButton, Qt::LeftButton);
            settle();
        }
    }

    // Where the keyboard is: a control of the window (a grid's with its column), or "nothing in
    // the window".
    QString landing() const
    {
        const QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != m_window)
            return QStringLiteral("nothing in the window");
        for (const QWidget *widget = focus; widget && widget != m_window;
             widget = widget->parentWidget())
            if (auto *grid = qobject_cast<const Platform::DataGrid *>(widget))
                return sightControlName(grid) + QLatin1Char('.') + grid->currentFieldName();
        return sightControlName(focus);
    }

    // A search picked gives the keyboard back to the window it closed over through the display,
    // which under X11 activates the window again a while after the search has closed: where the
    // keyboard landed is read once the window is active again, as the person sees it.
    void waitForKeyboardBack()
    {
        (void)QTest::qWaitFor([this] { return !alive() || QApplication::activeWindow() == m_window; },
                              1000);
        settle();
    }

    QPointer<QWidget> m_window;
};

// Boxes and cells typed into, a record's values saved and read back (see the top of the file).
class TypingLook : RecordKeys
{
public:
    TypingLook(QWidget &window, Seen &seen, const Walk &walk)
        : RecordKeys(window)
        , m_seen(seen)
        , m_walk(walk)
    {
    }

    // Starts a new record where the window has New, types into its boxes and its grids, saves
    // it by F8 (by its save button where the window has no F8) and reads it back.
    void look()
    {
        if (!startNewRecord()) {
            chooseFilters();
            return;
        }
        QSet<const QWidget *> done;
        pickFromFirstSearch(done);
        lookAtEmptyGrids(*m_window, m_seen);
        typeDownForms(done);
        for (int round = 0; round < 60 && alive(); ++round) {
            QLineEdit *box = nextBox(done);
            if (!box)
                break;
            done.insert(box);
            typeInto(*box);
        }
        for (Platform::DataGrid *grid : editableGrids())
            if (alive())
                typeIntoGrid(*grid);
        const qsizetype shown = m_walk.messageCount();
        if (alive())
            save();
        // A record refused (a message says why) is not read back.
        if (alive() && m_walk.messageCount() == shown)
            checkStored();
        if (alive())
            addRowsToTheRecordShown();
    }

private:
    // In a window that does not save (a report, a list), each list of choices still on its
    // first entry takes the next one by Down, as a person narrows a list; a box the choice
    // hands the keyboard to gets a number the company has (its first item, account or
    // employee) and is left by Tab.
    void chooseFilters()
    {
        QSet<const QComboBox *> chosen;
        for (int round = 0; round < 20 && alive(); ++round) {
            QComboBox *list = nullptr;
            const auto lists = m_window->findChildren<QComboBox *>();
            for (QComboBox *candidate : lists)
                if (!chosen.contains(candidate) && candidate->window() == m_window
                    && candidate->isVisible() && candidate->isEnabled()
                    && !candidate->isEditable() && candidate->currentIndex() == 0
                    && candidate->count() > 1 && !dynamic_cast<Platform::DataControl *>(candidate)
                    && (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                    list = candidate;
                    break;
                }
            if (!list)
                return;
            chosen.insert(list);
            list->setFocus(Qt::TabFocusReason);
            settle();
            if (!focusIsIn(list))
                continue;
            pressKey(Qt::Key_Down);
            auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            if (!alive() || !box || box->window() != m_window || box->isReadOnly()
                || !box->text().trimmed().isEmpty())
                continue;
            typeKeys(QStringLiteral("1"));
            if (alive() && focusIsIn(box))
                pressKey(Qt::Key_Tab);
        }
    }

    // Whether `widget` is a box the look types into (see nextBox).
    bool typable(const QWidget *widget) const
    {
        const auto *box = qobject_cast<const QLineEdit *>(widget);
        const auto *control = dynamic_cast<const Platform::DataControl *>(widget);
        return box && control && box->window() == m_window && box->isVisible()
            && box->isEnabled() && !control->isReadOnly() && control->field()
            && !control->field()->isReadOnly() && !control->dataset()->isQuery()
            && (box->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus
            && !ownValue(control->field(), 0).isEmpty();
    }

    // The boxes of a form, one under another, typed as a person types them: into the first by
    // a click, then each value where Enter took the keyboard, meant for the box under the one
    // left. A value stored elsewhere than in its box's column shows that Enter went elsewhere.
    void typeDownForms(QSet<const QWidget *> &done)
    {
        const auto forms = m_window->findChildren<QFormLayout *>();
        for (QFormLayout *form : forms) {
            QList<QLineEdit *> boxes;
            for (int row = 0; row < form->rowCount(); ++row)
                if (QLayoutItem *item = form->itemAt(row, QFormLayout::FieldRole);
                    item && typable(item->widget()))
                    boxes.append(static_cast<QLineEdit *>(item->widget()));
            if (boxes.size() < 2)
                continue;
            for (QLineEdit *box : std::as_const(boxes)) {
                if (!alive())
                    return;
                auto *here = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                if (!here || !typable(here) || done.contains(here)) {
                    if (!typable(box) || done.contains(box) || !clickInto(*box))
                        continue;
                    here = box;
                }
                done.insert(here);
                done.insert(box);
                auto *control = dynamic_cast<Platform::DataControl *>(box);
                const QString own = ownValue(control->field(), int(m_typed.size()));
                QString taken;
                if (typeAndEnter(*here, own, &taken) && !taken.trimmed().isEmpty()) {
                    m_typed.append({box, control, control->dataset(), control->field()->name(),
                                    taken});
                    ++m_seen.boxesTyped;
                }
            }
        }
    }

    // The next box in the keyboard's order that takes typing and is bound to a column of a
    // table, not yet typed into.
    QLineEdit *nextBox(const QSet<const QWidget *> &done) const
    {
        QWidget *first = m_window->nextInFocusChain();
        for (QWidget *widget = first; widget && widget != m_window;
             widget = widget->nextInFocusChain()) {
            auto *box = qobject_cast<QLineEdit *>(widget);
            auto *control = dynamic_cast<Platform::DataControl *>(widget);
            if (!box || !control || done.contains(box) || box->window() != m_window
                || !box->isVisible() || !box->isEnabled() || control->isReadOnly()
                || !control->field() || control->field()->isReadOnly()
                || control->dataset()->isQuery()
                || (box->focusPolicy() & Qt::ClickFocus) != Qt::ClickFocus)
                continue;
            if (ownValue(control->field(), 0).isEmpty())
                continue;
            return box;
        }
        return nullptr;
    }

    // Gives `box` the keyboard as a click does; true when it has it.
    bool clickInto(QLineEdit &box)
    {
        QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, box.rect().center());
        settle();
        if (!focusIsIn(&box) && alive() && box.isVisible()) {
            box.setFocus(Qt::MouseFocusReason);
            settle();
        }
        return alive() && focusIsIn(&box);
    }

    // Types `text` over what `box` holds and leaves it by Enter; true when no message came.
    // `taken` is what the box took of it (a box of figures drops letters).
    bool typeAndEnter(QLineEdit &box, const QString &text, QString *taken = nullptr)
    {
        const qsizetype shown = m_walk.messageCount();
        box.selectAll();
        typeKeys(text);
        if (taken)
            *taken = box.text();
        if (alive() && focusIsIn(&box))
            pressKey(Qt::Key_Return);
        return m_walk.messageCount() == shown;
    }

    // The empty number boxes of the new record are left empty by Enter in the keyboard's order
    // until one opens a search the person picks from (lookAtSearchPick), before another look
    // takes the keyboard out of that box, which would open its search there.
    void pickFromFirstSearch(QSet<const QWidget *> &done)
    {
        for (QWidget *widget = m_window->nextInFocusChain(); widget && widget != m_window && alive();
             widget = widget->nextInFocusChain()) {
            auto *box = qobject_cast<QLineEdit *>(widget);
            if (box && typable(box) && emptyNumberBox(*box) && lookAtSearchPick(*box)) {
                done.insert(box);
                return;
            }
        }
    }

    static bool emptyNumberBox(const QLineEdit &box)
    {
        const Platform::Field *field = dynamic_cast<const Platform::DataControl *>(&box)->field();
        return (field->type() == Platform::FieldType::Integer
                || field->type() == Platform::FieldType::Float)
            && box.text().trimmed().isEmpty();
    }

    // A number box left empty may open its search: the person picks a row by keys there, and
    // the keyboard should land where typing the number picked lands. True when a row was picked.
    bool lookAtSearchPick(QLineEdit &box)
    {
        if (!emptyNumberBox(box) || !clickInto(box))
            return false;
        const int searches = m_walk.searchesPicked();
        const qsizetype shown = m_walk.messageCount();
        pressKey(Qt::Key_Return);
        if (m_walk.searchesPicked() == searches)
            return false;
        waitForKeyboardBack();
        if (!alive() || box.text().trimmed().isEmpty() || m_walk.messageCount() != shown)
            return false;
        ++m_seen.searches;
        const QString picked = box.text();
        const QString afterPick = landing();
        if (!clickInto(box))
            return true;
        typeAndEnter(box, picked);
        const QString afterTyping = landing();
        if (alive() && afterPick != afterTyping)
            m_seen.found.append({Sight::SearchPick, sightControlName(&box),
                                 QStringLiteral("the row picked (%1) leaves the keyboard on %2, "
                                                "the number typed on %3")
                                     .arg(picked, afterPick, afterTyping)});
        return true;
    }

    void typeInto(QLineEdit &box)
    {
        auto *control = dynamic_cast<Platform::DataControl *>(&box);
        const Platform::Field *field = control->field();
        if (lookAtSearchPick(box))
            return;
        if (!alive() || !box.isVisible() || !box.isEnabled() || control->isReadOnly()
            || !clickInto(box))
            return;
        const QString own = ownValue(control->field(), int(m_typed.size()));
        QString taken;
        if (typeAndEnter(box, own, &taken)) {
            if (!taken.trimmed().isEmpty()) {
                m_typed.append({&box, control, control->dataset(), field->name(), taken});
                ++m_seen.boxesTyped;
            }
            return;
        }
        // Refused: a number the company has (an account, an item, an employee), else nothing.
        for (const QString &known : {QStringLiteral("1"), QStringLiteral("120301"), QString()}) {
            if (!alive() || !box.isVisible() || !focusIsIn(&box))
                return;
            if (typeAndEnter(box, known))
                return;
        }
    }

    QList<Platform::DataGrid *> editableGrids() const
    {
        QList<Platform::DataGrid *> grids;
        const auto found = m_window->findChildren<Platform::DataGrid *>();
        for (Platform::DataGrid *grid : found)
            if (grid->window() == m_window && grid->isVisible() && grid->isEnabled()
                && !grid->isReadOnly() && grid->dataset() && !grid->dataset()->isQuery())
                grids.append(grid);
        return grids;
    }

    // The cell Enter reaches from the current one after a number is typed: the next editable
    // cell of the row.
    static QString nextEditableField(const Platform::DataGrid &grid, const QString &from)
    {
        const QHeaderView *titles = grid.horizontalHeader();
        const int row = grid.currentIndex().row();
        const int start = titles->visualIndex(grid.columnOfField(from));
        for (int visual = start + 1; visual < titles->count(); ++visual) {
            const int column = titles->logicalIndex(visual);
            if (!grid.isColumnHidden(column)
                && (grid.model()->index(row, column).flags() & Qt::ItemIsEditable))
                return grid.fieldOfColumn(column);
        }
        return from;
    }

    // A row started in the grid: its first cell left empty by Enter may open a search, where
    // the person picks a row by keys; then a number typed into a cell and a further row started
    // by Down, left empty as a person leaves it before saving.
    void typeIntoGrid(Platform::DataGrid &grid)
    {
        grid.setFocus(Qt::TabFocusReason);
        settle();
        if (!alive() || !focusIsIn(&grid))
            return;
        if (grid.model()->rowCount() == 0)
            pressKey(Qt::Key_Return);
        if (!alive() || !focusIsIn(&grid) || !grid.currentIndex().isValid())
            return;
        const QString entry = grid.currentFieldName();
        const bool empty = !grid.currentIndex().data(Qt::EditRole).isValid()
            || grid.currentIndex().data(Qt::EditRole).toString().isEmpty()
            || grid.currentIndex().data(Qt::EditRole).toDouble() == 0;
        if (empty) {
            const int searches = m_walk.searchesPicked();
            const qsizetype shown = m_walk.messageCount();
            pressKey(Qt::Key_Return);
            if (m_walk.searchesPicked() > searches)
                waitForKeyboardBack();
            // A row picked that the cell refuses (a message says why) keeps the keyboard there,
            // as the number typed does.
            if (alive() && m_walk.searchesPicked() > searches
                && m_walk.messageCount() == shown) {
                ++m_seen.searches;
                const QString expected = nextEditableField(grid, entry);
                if (focusIsIn(&grid) && grid.currentFieldName() != expected)
                    m_seen.found.append(
                        {Sight::SearchPick, sightControlName(&grid) + QLatin1Char('.') + entry,
                         QStringLiteral("the row picked leaves the keyboard on %1, the number "
                                        "typed on %2")
                             .arg(landing(), sightControlName(&grid) + QLatin1Char('.') + expected)});
                else if (!focusIsIn(&grid))
                    m_seen.found.append(
                        {Sight::SearchPick, sightControlName(&grid) + QLatin1Char('.') + entry,
                         QStringLiteral("the row picked takes the keyboard to %1").arg(landing())});
            }
        }
        if (!alive() || !focusIsIn(&grid))
            return;
        // The number typed in the row's first cell, as a click there puts it.
        if (grid.currentIndex().isValid())
            grid.setCurrentField(entry);
        typeKeys(QStringLiteral("3"));
        if (alive() && focusIsIn(&grid))
            pressKey(Qt::Key_Down);
    }

    // A grid that takes rows by the keyboard (a hall's tables) gets one more on the record
    // shown, edited by F7 (its Edit button where the window has no F7), and a further one
    // started by Down and left empty, as a person leaves it before saving.
    void addRowsToTheRecordShown()
    {
        QAbstractButton *editButton = button("BEdit");
        const auto grids = m_window->findChildren<Platform::DataGrid *>();
        const bool addsRows = std::any_of(grids.cbegin(), grids.cend(), [this](const auto *grid) {
            return grid->addsRows() && grid->window() == m_window && grid->isVisible();
        });
        if (!addsRows || !editButton || !editButton->isEnabled())
            return;
        pressKey(Qt::Key_F7);
        if (alive() && editButton->isVisible() && editButton->isEnabled() && !editing()) {
            QTest::mouseClick(editButton, Qt::LeftButton);
            settle();
        }
        for (Platform::DataGrid *grid : editableGrids())
            if (alive() && grid->addsRows())
                typeIntoGrid(*grid);
        if (alive())
            save();
    }

    // The texts typed into the boxes of `dataset`: each says which row is the one saved.
    QStringList textsTypedInto(const Platform::Dataset *dataset) const
    {
        QStringList texts;
        for (const TypedBox &typed : m_typed)
            if (typed.dataset == dataset && isText(typed.typed))
                texts.append(typed.typed);
        return texts;
    }

    static bool isText(const QString &typed)
    {
        return std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isLetter(); });
    }

    void checkStored()
    {
        QHash<const Platform::Dataset *, QVariantMap> rows;
        for (const TypedBox &typed : std::as_const(m_typed)) {
            if (!typed.dataset || !typed.box)
                continue;
            if (!rows.contains(typed.dataset))
                rows.insert(typed.dataset,
                            storedRow(*typed.dataset, textsTypedInto(typed.dataset)));
            const QVariantMap &row = rows[typed.dataset];
            if (row.isEmpty())
                continue;   // not saved: the messages say why
            ++m_seen.boxesStored;
            const Platform::Field *field = typed.control->field();
            const QVariant stored = row.value(typed.column.toLower());
            if (!storedAsTyped(stored, typed.typed, field))
                m_seen.found.append({Sight::TypedValue, sightControlName(typed.box),
                                     QStringLiteral("typed %1, stored %2 in %3")
                                         .arg(typed.typed, stored.toString(), typed.column)});
            // A text typed is found nowhere else; a figure may be (a total that is the amount).
            for (auto column = row.cbegin(); column != row.cend() && isText(typed.typed);
                 ++column) {
                if (column.key() == typed.column.toLower())
                    continue;
                if (storedAsTyped(column.value(), typed.typed, field))
                    m_seen.found.append({Sight::TypedValue, sightControlName(typed.box),
                                         QStringLiteral("typed %1, stored in %2 too")
                                             .arg(typed.typed, column.key())});
            }
        }
    }

    Seen &m_seen;
    const Walk &m_walk;
    QList<TypedBox> m_typed;
};

} // namespace TestSupport::WalkSights
