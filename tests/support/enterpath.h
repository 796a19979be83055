#pragma once

// The path Enter takes through a new record, as a person fills it: F6, then from the box the
// keyboard is in a value of its own typed into each box Enter lands on, and Enter. The look
// finds:
//
// - a control of the record that takes input (a bound box, list, check box or a grid a person
//   fills) that Enter from the first box never reaches (the window's list of boxes its Enter
//   passes on purpose names the others);
// - Enter that takes the keyboard out of the window, or round to a box it passed;
// - in a grid a person fills: Enter pressed with nothing typed in the first line's empty cell
//   that leaves the grid (Enter moves column to column there, and only Esc leaves it); a value
//   of its own typed into each cell Enter lands on in the first line, up to the next line; Esc
//   that does not leave the grid;
// - after F8, every value typed read back from the column its box or cell shows: one stored
//   elsewhere, or not at all, is where the keyboard was not where the person thought it was.
//
// A value a box refuses (a number the company does not have, a message says why) is typed again
// as a number it has ("1", "120301"), and else the box is given back what it held: the path goes
// on from there as a person's does. A multi-line box, where Enter makes a new line, is typed into and left by Tab.
//
//   TestSupport::WalkSights::EnterPathLook(window, seen, walk).look();

#include "platform/clock.h"
#include "tests/support/walksights.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace TestSupport::WalkSights {

class EnterPathLook : RecordKeys
{
public:
    EnterPathLook(QWidget &window, Seen &seen, const Walk &walk)
        : RecordKeys(window)
        , m_seen(seen)
        , m_walk(walk)
    {
    }

    // Starts a new record where the window has New, walks it by Enter, saves it by F8 and reads
    // what was typed back; nothing where the window has no New.
    void look()
    {
        if (!startNewRecord())
            return;
        walkByEnter();
        m_seen.enterPath = m_path.join(QStringLiteral(" > "));
        if (!alive())
            return;
        // What takes input as the person has filled the record, before it is saved.
        const QList<QWidget *> inputs = inputControls();
        m_seen.enterInputs += int(inputs.size());
        for (QWidget *input : inputs) {
            if (m_reached.contains(input)) {
                ++m_seen.enterReached;
                continue;
            }
            m_seen.found.append({Sight::EnterPath, sightControlName(input),
                                 QStringLiteral("not reached by Enter from the first box: %1")
                                     .arg(m_path.join(QStringLiteral(" > ")))});
        }
        const qsizetype shown = m_walk.messageCount();
        save();
        if (alive() && m_walk.messageCount() == shown && !editing())
            readBack();
    }

private:
    // A value typed where Enter landed: into a box, or a grid's cell.
    struct Typed
    {
        QPointer<QWidget> control;
        QPointer<Platform::Dataset> dataset;
        const Platform::Field *field = nullptr;
        QString typed;
        QString where;    // the box, or the grid and its column
    };

    static bool isGridOf(const QWidget *widget, const QWidget *window)
    {
        for (; widget && widget != window; widget = widget->parentWidget())
            if (qobject_cast<const QAbstractItemView *>(widget))
                return true;
        return false;
    }

    // The data grid holding `widget` (its cell editor), if any.
    Platform::DataGrid *gridHolding(QWidget *widget) const
    {
        for (; widget && widget != m_window; widget = widget->parentWidget())
            if (auto *grid = qobject_cast<Platform::DataGrid *>(widget))
                return grid;
        return nullptr;
    }

    static bool fills(const Platform::DataGrid *grid)
    {
        return grid && grid->isVisible() && grid->isEnabled() && !grid->isReadOnly()
            && grid->dataset() && !grid->dataset()->isQuery();
    }

    // Whether `widget` is a control of the record that takes input: a box, a list or a check
    // box bound to a column of a table that it may write, or a grid a person fills.
    bool takesInput(QWidget *widget) const
    {
        if (!widget || widget->window() != m_window || !widget->isVisible()
            || !widget->isEnabled() || widget->focusProxy()
            || (widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            return false;
        if (auto *grid = qobject_cast<Platform::DataGrid *>(widget))
            return fills(grid);
        if (isGridOf(widget->parentWidget(), m_window))
            return false;
        auto *control = dynamic_cast<Platform::DataControl *>(widget);
        if (!control || !control->field() || control->isReadOnly()
            || control->field()->isReadOnly() || !control->dataset()
            || control->dataset()->isQuery())
            return false;
        if (auto *box = qobject_cast<QLineEdit *>(widget); box && box->isReadOnly())
            return false;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget); spin && spin->isReadOnly())
            return false;
        if (auto *memo = qobject_cast<QPlainTextEdit *>(widget); memo && memo->isReadOnly())
            return false;
        return true;
    }

    QList<QWidget *> inputControls() const
    {
        QList<QWidget *> inputs;
        const auto widgets = m_window->findChildren<QWidget *>();
        for (QWidget *widget : widgets)
            if (takesInput(widget))
                inputs.append(widget);
        return inputs;
    }

    // The control of the record that holds `focus`: the grid of a cell editor, else the
    // control itself (a box inside a date box hands its focus to it).
    QWidget *controlHolding(QWidget *focus) const
    {
        if (Platform::DataGrid *grid = gridHolding(focus))
            return grid;
        for (QWidget *widget = focus; widget && widget != m_window;
             widget = widget->parentWidget())
            if (dynamic_cast<Platform::DataControl *>(widget))
                return widget;
        return focus;
    }

    // The value the `index`th box gets: a text of its own, other than any the typing look gives
    // (its own letter), a small number, and a date as today's, typed day first; empty for a
    // field the look does not type (a picture, a yes/no).
    static QString valueFor(const Platform::Field *field, int index)
    {
        using Platform::FieldType;
        const FieldType type = field ? field->type() : FieldType::Text;
        switch (type) {
        case FieldType::Integer:
        case FieldType::Float:
            // Small, as a person's counts and amounts mostly are: a count of instalments or
            // of days makes as many rows.
            return QString::number(2 + index % 9);
        case FieldType::DateTime:
            return Platform::Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
        case FieldType::Text:
        case FieldType::Variant: {
            const int width = field ? field->width() : 0;
            QString text = QStringLiteral("م%1").arg(index + 11);
            if (width > 0 && text.size() > width)
                text = QString(QChar(0x0628 + index % 20)).left(width);
            return text;
        }
        default:
            return QString();
        }
    }

    QWidget *focus() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus->window() == m_window ? focus : nullptr;
    }

    // Enter from the first box of the new record on, a value typed where it lands.
    void walkByEnter()
    {
        for (int step = 0; step < 150 && alive(); ++step) {
            QWidget *here = focus();
            if (!here) {
                m_seen.found.append({Sight::EnterPath, m_path.value(m_path.size() - 1),
                                     QStringLiteral("Enter took the keyboard out of the window "
                                                    "(%1)")
                                         .arg(m_path.join(QStringLiteral(" > ")))});
                return;
            }
            // The path ends on a button: Save, where the last box hands the keyboard on.
            if (qobject_cast<QAbstractButton *>(here) && !qobject_cast<QCheckBox *>(here)
                && !qobject_cast<QRadioButton *>(here))
                return;
            QWidget *control = controlHolding(here);
            if (m_reached.contains(control)) {
                // Round to a box passed: the path has come to its end without a way on.
                m_path << sightControlName(control) + QStringLiteral(" (again)");
                return;
            }
            m_reached.insert(control);
            m_path << sightControlName(control);
            if (auto *grid = qobject_cast<Platform::DataGrid *>(control); fills(grid)) {
                walkGrid(*grid);
                continue;
            }
            if (!takesInput(control)) {
                pressKey(Qt::Key_Return);
                continue;
            }
            if (!typeAndGoOn(*control))
                return;
        }
    }

    // Types the box's value and goes on by Enter (a multi-line box by Tab); a refused value is
    // typed again as a number the company has, else the box gets back what it held. False when
    // the keyboard stays in the box whatever it holds.
    bool typeAndGoOn(QWidget &control)
    {
        auto *bound = dynamic_cast<Platform::DataControl *>(&control);
        auto *box = qobject_cast<QLineEdit *>(&control);
        auto *memo = qobject_cast<QPlainTextEdit *>(&control);
        auto *spin = qobject_cast<QAbstractSpinBox *>(&control);
        const Qt::Key onward = memo ? Qt::Key_Tab : Qt::Key_Return;
        const QString value = valueFor(bound->field(), int(m_typed.size()));
        if ((!box && !memo && !spin) || value.isEmpty()) {
            pressKey(onward);   // a list, a check box: Enter passes on
            return true;
        }
        const QString held = box ? box->text() : memo ? memo->toPlainText() : spin->text();
        const auto typeOver = [&](const QString &text) {
            if (box)
                box->selectAll();
            else if (memo)
                memo->selectAll();
            else
                spin->selectAll();
            if (text.isEmpty())
                pressKey(Qt::Key_Delete);
            else
                typeKeys(text);
            const QString taken = box ? box->text() : memo ? memo->toPlainText() : spin->text();
            pressKey(onward);
            return taken;
        };
        const QStringList tries{value, QStringLiteral("1"), QStringLiteral("120301"), held};
        for (qsizetype attempt = 0; attempt < tries.size(); ++attempt) {
            const QString &text = tries.at(attempt);
            if (!alive())
                return false;
            if (attempt > 0 && text == value)
                continue;
            const QString taken = typeOver(text);
            if (!alive())
                return false;
            if (controlHolding(focus()) != &control) {
                if (focus())
                    waitForKeyboardBack();
                // What the box shows once left: a row picked in the search a number the
                // company does not have opens stands in place of the number typed.
                const QString shown = !alive() ? taken
                    : box ? box->text() : memo ? memo->toPlainText() : spin->text();
                const QString kept = shown.trimmed().isEmpty() ? taken : shown;
                if (!kept.trimmed().isEmpty() && kept != held) {
                    m_typed.append({&control, bound->dataset(), bound->field(), kept,
                                    sightControlName(&control)});
                    ++m_seen.enterTyped;
                }
                return true;
            }
        }
        m_seen.found.append({Sight::EnterPath, sightControlName(&control),
                             QStringLiteral("keeps the keyboard whatever it holds")});
        return false;
    }

    bool currentCellEmpty(const Platform::DataGrid &grid) const
    {
        const QVariant value = grid.currentIndex().data(Qt::EditRole);
        return !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty()
            || (value.canConvert<double>() && value.toString().toDouble() == 0
                && !value.toString().isEmpty() && value.toString().at(0).isDigit());
    }

    QString cellName(const Platform::DataGrid &grid) const
    {
        return sightControlName(&grid) + QLatin1Char('.') + grid.currentFieldName();
    }

    // Enter with nothing typed on an empty cell (`which` says where): the grid a person fills
    // keeps the keyboard.
    bool enterOnEmptyCellStays(Platform::DataGrid &grid, const char *which)
    {
        if (!focusIsIn(&grid) || !grid.currentIndex().isValid() || !currentCellEmpty(grid))
            return true;
        const QString cell = cellName(grid);
        pressKey(Qt::Key_Return);
        waitForKeyboardBack();
        if (!alive() || focusIsIn(&grid))
            return true;
        m_seen.found.append({Sight::EnterPath, cell,
                             QStringLiteral("Enter with nothing typed %1 left the grid a person "
                                            "fills for %2")
                                 .arg(QString::fromLatin1(which), landing())});
        return false;
    }

    // The first line of a grid a person fills typed by Enter, then Esc out of it.
    void walkGrid(Platform::DataGrid &grid)
    {
        if (!enterOnEmptyCellStays(grid, "in the line's empty first cell"))
            return;
        const int row = grid.currentIndex().row();
        QSet<QString> cells;
        for (int step = 0; step < 40 && alive(); ++step) {
            if (!focusIsIn(&grid)) {
                m_seen.found.append({Sight::EnterPath, sightControlName(&grid),
                                     QStringLiteral("Enter left the grid a person fills for %1")
                                         .arg(landing())});
                return;
            }
            if (!grid.currentIndex().isValid() || grid.currentIndex().row() != row)
                break;
            const QString fieldName = grid.currentFieldName();
            if (cells.contains(fieldName))
                break;
            cells.insert(fieldName);
            m_path << cellName(grid);
            if (typeIntoCell(grid) != Cell::Left)
                break;
        }
        if (!alive() || !focusIsIn(&grid))
            return;
        const qsizetype shown = m_walk.messageCount();
        pressKey(Qt::Key_Escape);
        waitForKeyboardBack();
        if (alive() && focusIsIn(&grid)) {
            // A line its rules refuse to keep (a message says why) keeps the keyboard.
            if (m_walk.messageCount() == shown)
                m_seen.found.append({Sight::EnterPath, sightControlName(&grid),
                                     QStringLiteral("Esc does not leave the grid")});
            pressKey(Qt::Key_Tab, Qt::ControlModifier);
        }
    }

    enum class Cell {
        Left,      // Enter went on to another cell
        RowEnd,    // the row's last cell, where the window starts no new line: Enter stays
        Kept,      // refused whatever it held
    };

    // A line's value typed into the current cell and Enter: a text of its own, a number 1 (a
    // quantity, a price, a discount and a total of 1 agree with one another, as a person's
    // figures do), today's date; a refused one typed again as a number the company has, else
    // the cell left as it was.
    Cell typeIntoCell(Platform::DataGrid &grid)
    {
        const QModelIndex cell = grid.currentIndex();
        Platform::Dataset *lines = grid.dataset();
        const Platform::Field *field = lines->findField(grid.currentFieldName());
        QString value = valueFor(field, int(m_typed.size()));
        if (field && (field->type() == Platform::FieldType::Integer
                      || field->type() == Platform::FieldType::Float))
            value = QStringLiteral("1");
        const QString where = cellName(grid);
        const QStringList tries{value, QStringLiteral("1"), QStringLiteral("120301"), QString()};
        for (qsizetype attempt = 0; attempt < tries.size(); ++attempt) {
            const QString &text = tries.at(attempt);
            if (!alive() || !focusIsIn(&grid))
                return Cell::Kept;
            if (attempt > 0 && text == value)
                continue;
            const qsizetype shown = m_walk.messageCount();
            if (!text.isEmpty()) {
                typeKeys(text);
            } else {
                // The cell emptied as a person empties it: a key opens its editor, Backspace
                // takes it out again.
                typeKeys(QStringLiteral(" "));
                pressKey(Qt::Key_Backspace);
            }
            QWidget *editor = QApplication::focusWidget();
            QString taken = text;
            if (auto *box = qobject_cast<QLineEdit *>(editor))
                taken = box->text();
            else if (auto *list = qobject_cast<QComboBox *>(editor))
                taken = list->currentText();
            pressKey(Qt::Key_Return);
            waitForKeyboardBack();
            if (!alive())
                return Cell::Kept;
            const bool left = !focusIsIn(&grid) || grid.currentIndex() != cell;
            const bool refused = m_walk.messageCount() != shown;
            if (left || !refused) {
                // A value refused as it was typed (a message said why) is not the cell's.
                if (!refused && !text.isEmpty() && !taken.trimmed().isEmpty()) {
                    m_typed.append({&grid, lines, field, taken, where});
                    ++m_seen.enterTyped;
                }
                return left ? Cell::Left : Cell::RowEnd;
            }
            // Refused: what the editor still holds is typed over.
            if (auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                box->selectAll();
        }
        m_seen.found.append({Sight::EnterPath, where,
                             QStringLiteral("keeps the keyboard whatever it holds")});
        return Cell::Kept;
    }

    // The stored value of a lookup column (a name shown for a stored key): the name the key
    // stands for.
    static QVariant lookedUp(const Platform::Field &field, const QVariantMap &row)
    {
        Platform::Dataset *lookup = field.lookupDataset;
        if (!lookup || lookup->isQuery() || !lookup->connection()
            || field.keyFields.contains(QLatin1Char(';')))
            return {};
        const QVariant key = row.value(field.keyFields.toLower());
        Platform::Statement read(*lookup->connection(),
                                 QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :key")
                                     .arg(Platform::quoteName(field.lookupResultField),
                                          Platform::quoteName(lookup->tableName()),
                                          Platform::quoteName(field.lookupKeyFields)));
        read.bind({{QStringLiteral("key"), key}});
        return read.next() ? read.value(0) : QVariant();
    }

    // Each value typed read back from the column its box or cell shows, in the row saved.
    void readBack()
    {
        QHash<const Platform::Dataset *, QStringList> texts;
        for (const Typed &typed : std::as_const(m_typed))
            if (typed.dataset && std::any_of(typed.typed.cbegin(), typed.typed.cend(),
                                             [](QChar c) { return c.isLetter(); }))
                texts[typed.dataset].append(typed.typed);
        QHash<const Platform::Dataset *, QVariantMap> rows;
        for (const Typed &typed : std::as_const(m_typed)) {
            if (!typed.dataset || !typed.field)
                continue;
            if (!rows.contains(typed.dataset))
                rows.insert(typed.dataset, storedRow(*typed.dataset, texts.value(typed.dataset)));
            const QVariantMap &row = rows[typed.dataset];
            if (row.isEmpty())
                continue;
            ++m_seen.enterStored;
            const bool lookup = typed.field->kind() == Platform::FieldKind::Lookup;
            const QVariant stored = lookup ? lookedUp(*typed.field, row)
                                           : row.value(typed.field->name().toLower());
            const bool same = lookup ? stored.toString() == typed.typed
                                     : storedAsTyped(stored, typed.typed, typed.field);
            if (!same)
                m_seen.found.append({Sight::EnterPath, typed.where,
                                     QStringLiteral("typed %1 where Enter landed, stored %2 in %3")
                                         .arg(typed.typed, stored.toString(),
                                              typed.field->name())});
        }
    }

    Seen &m_seen;
    const Walk &m_walk;
    QSet<QWidget *> m_reached;
    QStringList m_path;
    QList<Typed> m_typed;
};

} // namespace TestSupport::WalkSights
