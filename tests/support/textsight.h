#pragma once

// Text as people read it, in a window shown with its data: every run of text the window draws
// (its boxes, labels, buttons, tab and group titles, column titles and the cells of its grids in
// sight), on every page of its page controls, read where it lies on the screen:
// - no word in Latin letters, but those the program shows in Latin on purpose (latinAllowed);
// - a negative figure with its minus in front of its digits, as the program writes one
//   ("-41.80"), never after them ("41.80-") however the text around it runs;
// - a figure with no more decimals than its field shows (the field's display format), and
//   nowhere with more than the finest figure the program keeps (MostDecimals);
// - a caption, label, button or column title shown whole (not cut, nor cut short with "…")
//   where the window could give it room: the window is narrower than the screen, or its grid's
//   columns leave room beside them.
// The window title is read for Latin words too.

#include "tests/support/drawntext.h"
#include "tests/support/walksights.h"
#include "tests/support/windowfit.h"

#include "platform/displayformat.h"
#include "platform/field.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datagrid.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <map>

namespace TestSupport::WalkSights {

// The most decimals a figure shows anywhere: a price kept finer than the price decimals shows
// its further digits up to six.
inline constexpr int MostDecimals = 6;

// A word in Latin letters the program shows on purpose, with the reason.
struct LatinAllowance
{
    const char *word;
    const char *reason;
};

inline const QList<LatinAllowance> &latinAllowed()
{
    static const char key[] = "a key's name, on the button it presses or in the hint that tells it";
    static const char calculatorKey[] = "a calculator's key, as calculators caption it";
    static const char fileKind[] = "a kind of file, named as its files are";
    static const QList<LatinAllowance> words{
        {"Esc", key}, {"Tab", key}, {"Del", key}, {"Ins", key}, {"Home", key}, {"End", key},
        {"PgUp", key}, {"PgDn", key}, {"Enter", key},
        {"Sqrt", calculatorKey}, {"MR", calculatorKey}, {"MC", calculatorKey},
        {"MS", calculatorKey}, {"CE", calculatorKey}, {"Back", calculatorKey},
        {"ln", calculatorKey}, {"Exp", calculatorKey}, {"tan", calculatorKey},
        {"cos", calculatorKey}, {"sin", calculatorKey}, {"log", calculatorKey},
        {"Pi", calculatorKey},
        {"MDB", fileKind}, {"TXT", fileKind}, {"PDF", fileKind}, {"XLS", fileKind},
        {"XLSX", fileKind}, {"CSV", fileKind}, {"HTML", fileKind},
    };
    return words;
}

// A run of text drawn by a window: its text, where it lies (in the window) and the widget it
// lies on.
struct DrawnRun
{
    QString text;
    QRectF box;
    QWidget *widget = nullptr;
};

// The grid whose cells or titles `widget` draws (its viewport or its title bar), or nullptr.
inline QAbstractItemView *viewOf(QWidget *widget)
{
    for (QWidget *part = widget; part; part = part->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(part))
            return view;
    return nullptr;
}

// Every run of text `window` draws as it is now, each with the widget under it.
inline QList<DrawnRun> drawnRuns(QWidget &window)
{
    DrawnText drawn(window.size());
    window.render(&drawn);
    QList<QAbstractItemView *> views;
    for (QAbstractItemView *view : window.findChildren<QAbstractItemView *>())
        if (view->window() == &window && view->isVisibleTo(&window))
            views.append(view);
    QList<DrawnRun> runs;
    for (const DrawnText::Run &run : drawn.runs()) {
        if (run.text.trimmed().isEmpty())
            continue;
        QWidget *widget = window.childAt(run.box.center().toPoint());
        // A cell in part scrolled out of its grid lies on the grid all the same.
        if (!viewOf(widget))
            for (QAbstractItemView *view : views)
                if (QRectF(view->viewport()->mapTo(&window, QPoint(0, 0)), view->viewport()->size())
                        .intersects(run.box)) {
                    widget = view->viewport();
                    break;
                }
        runs.append({run.text, run.box, widget ? widget : &window});
    }
    return runs;
}

// A name for the control that draws `widget` in a finding: a grid's name for its cells, with
// " titles" for its column titles.
inline QString drawerName(QWidget *widget)
{
    if (QAbstractItemView *view = viewOf(widget)) {
        if (auto *header = qobject_cast<QHeaderView *>(view))
            return sightControlName(header->parentWidget()) + QStringLiteral(" titles");
        return sightControlName(view);
    }
    return sightControlName(widget);
}

// The field a run shows: a bound box's field, or the field of the grid cell under the run;
// nullptr where the run shows no field.
inline const Platform::Field *fieldUnder(const DrawnRun &run, QWidget &window)
{
    for (QWidget *part = run.widget; part && part != &window; part = part->parentWidget()) {
        if (const auto *control = dynamic_cast<const Platform::DataControl *>(part))
            return control->field();
        if (auto *grid = qobject_cast<Platform::DataGrid *>(part)) {
            if (!grid->dataset() || run.widget != grid->viewport())
                return nullptr;
            const QPoint at = grid->viewport()->mapFrom(&window, run.box.center().toPoint());
            const QModelIndex cell = grid->indexAt(at);
            return cell.isValid() ? grid->dataset()->findField(grid->fieldOfColumn(cell.column()))
                                  : nullptr;
        }
    }
    return nullptr;
}

// The display format of the field a run shows; empty where the run shows no field.
inline QString formatUnder(const DrawnRun &run, QWidget &window)
{
    const Platform::Field *field = fieldUnder(run, window);
    return field ? field->displayFormat() : QString();
}

// The decimals of the figures in `text`, each with the figure: "1,234.567" 3.
inline QList<std::pair<QString, int>> figureDecimals(const QString &text)
{
    static const QRegularExpression figure(QStringLiteral("\\d[\\d,]*\\.(\\d+)"));
    QList<std::pair<QString, int>> figures;
    for (auto match = figure.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        figures.append({found.captured(0), int(found.capturedLength(1))});
    }
    return figures;
}

// The texts runs on one line of one widget (a grid's cell counts as its own) make, read left to
// right as they lie: a right-to-left run is turned round so that the whole reads as seen. Each
// line comes with the widget that draws it.
inline QList<std::pair<QWidget *, QString>> linesAsSeen(const QList<DrawnRun> &runs,
                                                         QWidget &window)
{
    struct Key
    {
        QWidget *widget;
        int row;
        int column;
        int line;
        bool operator<(const Key &other) const
        {
            return std::tie(widget, row, column, line)
                < std::tie(other.widget, other.row, other.column, other.line);
        }
    };
    std::map<Key, QList<const DrawnRun *>> lines;
    for (const DrawnRun &run : runs) {
        QModelIndex cell;
        if (QAbstractItemView *view = viewOf(run.widget); view && run.widget == view->viewport())
            cell = view->indexAt(view->viewport()->mapFrom(&window, run.box.center().toPoint()));
        lines[{run.widget, cell.row(), cell.column(), int(run.box.center().y()) / 4}].append(&run);
    }
    QList<std::pair<QWidget *, QString>> seen;
    for (auto &[key, line] : lines) {
        std::sort(line.begin(), line.end(), [](const DrawnRun *a, const DrawnRun *b) {
            return a->box.left() < b->box.left();
        });
        QString text;
        for (const DrawnRun *run : std::as_const(line)) {
            QString piece = run->text;
            const bool rightToLeft = std::any_of(piece.cbegin(), piece.cend(), [](QChar c) {
                return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
            });
            if (rightToLeft)
                std::reverse(piece.begin(), piece.end());
            text += piece;
        }
        seen.append({key.widget, text});
    }
    return seen;
}

// The Latin words of `text` that latinAllowed does not name. A word of a file's name or path
// ("/tmp/books", "GroupsUsers.mdb", "keyboard_tests") is the file system's, not the program's.
inline QStringList latinWords(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    static const QRegularExpression fileName(QStringLiteral("[/\\\\_]|[A-Za-z0-9]\\.[A-Za-z]"));
    QStringList words;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString &token : text.split(space, Qt::SkipEmptyParts)) {
        if (fileName.match(token).hasMatch())
            continue;
        for (auto match = word.globalMatch(token); match.hasNext();) {
            const QString found = match.next().captured(0);
            const bool allowed = std::any_of(
                latinAllowed().cbegin(), latinAllowed().cend(),
                [&found](const LatinAllowance &allowance) {
                    return found.compare(QLatin1String(allowance.word), Qt::CaseInsensitive) == 0;
                });
            if (!allowed)
                words.append(found);
        }
    }
    return words;
}

// Whether `run` shows what the firm stored or the machine holds (a stored or looked-up field,
// in a box or a grid's cell, a list of files, a printer's name) rather than the program's own
// words: a name typed in English, or a column kept for the English name, is read as written.
inline bool showsStoredText(const DrawnRun &run, QWidget &window)
{
    // A printer's name, shown whole or as a list box's choice, is the machine's.
    static const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (printers.contains(run.text.trimmed()))
        return true;
    for (QWidget *part = run.widget; part && part != &window; part = part->parentWidget())
        if (const auto *box = qobject_cast<QComboBox *>(part); box && printers.contains(box->currentText()))
            return true;
    if (const Platform::Field *field = fieldUnder(run, window))
        return field->kind() != Platform::FieldKind::Calculated;
    const QAbstractItemView *view = viewOf(run.widget);
    if (!view || run.widget != view->viewport())
        return false;
    // The entries of a pane of folders and files are the file system's names.
    for (const QWidget *part = view; part; part = part->parentWidget())
        if (part->inherits("Admin::FolderPane"))
            return true;
    const QAbstractItemModel *model = view->model();
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return qobject_cast<const QFileSystemModel *>(model) != nullptr;
}

// The captions of `window` shown cut (labels, buttons, tabs, group titles, column titles),
// each named by its kind, where the window could give them room.
inline QStringList captionsCut(QWidget &window, const QList<DrawnRun> &runs)
{
    QStringList cut;
    const bool windowMayWiden = !asWideAsTheScreen(window);
    if (windowMayWiden) {
        for (const QLabel *label : cutLabels(window))
            cut.append(QStringLiteral("label %1: %2").arg(sightControlName(label), label->text()));
        cut += buttonCaptionsCutShort(window);
        for (const QString &tab : tabsCutShort(window))
            cut.append(QStringLiteral("tab ") + tab);
        const auto boxes = window.findChildren<QGroupBox *>();
        for (const QGroupBox *box : boxes) {
            if (box->window() != &window || !box->isVisibleTo(&window) || box->title().isEmpty())
                continue;
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            option.lineWidth = 1;
            if (box->isCheckable())
                option.subControls |= QStyle::SC_GroupBoxCheckBox;
            const int room = box->width()
                - 2 * box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, box);
            if (box->fontMetrics().horizontalAdvance(box->title()) > room)
                cut.append(QStringLiteral("group %1: %2").arg(sightControlName(box), box->title()));
        }
    }
    const auto grids = window.findChildren<QTableView *>();
    for (const QTableView *grid : grids) {
        if (grid->window() != &window || !grid->isVisibleTo(&window)
            || grid->horizontalHeader()->isHidden())
            continue;
        const bool slack = grid->horizontalHeader()->length() + 2 < grid->viewport()->width();
        if (!windowMayWiden && !slack)
            continue;
        for (const QString &title : titlesCutShort(*grid))
            cut.append(QStringLiteral("column title %1: %2").arg(sightControlName(grid), title));
    }
    // A caption the style cut short with "…" on its own.
    for (const DrawnRun &run : runs) {
        if (!run.text.contains(QChar(0x2026)))
            continue;
        const bool caption = qobject_cast<QLabel *>(run.widget)
            || qobject_cast<QAbstractButton *>(run.widget) || qobject_cast<QTabBar *>(run.widget)
            || qobject_cast<QGroupBox *>(run.widget) || qobject_cast<QHeaderView *>(viewOf(run.widget));
        if (caption && (windowMayWiden || qobject_cast<QHeaderView *>(viewOf(run.widget))))
            cut.append(QStringLiteral("%1 cut short: %2").arg(drawerName(run.widget), run.text));
    }
    cut.removeDuplicates();
    return cut;
}

// Looks at the text `window` shows as it is now (see the top of the file); what it finds goes
// into `seen`, each finding once.
inline void lookAtTextShown(QWidget &window, QSet<QString> &noted, Seen &seen)
{
    const auto note = [&](Sight sight, const QString &control, const QString &detail) {
        const QString key = QString::number(int(sight)) + control + detail;
        if (noted.contains(key))
            return;
        noted.insert(key);
        seen.found.append({sight, control, detail});
    };
    const QList<DrawnRun> runs = drawnRuns(window);
    for (const DrawnRun &run : runs) {
        const QString control = drawerName(run.widget);
        for (const QString &word : showsStoredText(run, window) ? QStringList() : latinWords(run.text))
            note(Sight::LatinWord, control, QStringLiteral("%1 in \"%2\"").arg(word, run.text));
        const QString format = formatUnder(run, window);
        const int kept = Platform::formatDecimals(format);
        const int most = kept >= 0 ? std::min(kept, MostDecimals) : MostDecimals;
        for (const auto &[figure, decimals] : figureDecimals(run.text))
            if (decimals > most)
                note(Sight::Decimals, control,
                     QStringLiteral("%1 shows %2 decimals, its field %3")
                         .arg(figure)
                         .arg(decimals)
                         .arg(kept >= 0 ? QStringLiteral("%1 (\"%2\")").arg(kept).arg(format)
                                        : QStringLiteral("no format")));
    }
    for (const QString &word : latinWords(window.windowTitle()))
        note(Sight::LatinWord, QStringLiteral("title"),
             QStringLiteral("%1 in \"%2\"").arg(word, window.windowTitle()));
    // A minus after the figure's digits as the line reads: "287-" (a minus before further digits
    // is a range or a date's).
    static const QRegularExpression minusAfter(QStringLiteral("\\d[\\d,]*(\\.\\d+)?-(?!\\d)"));
    for (const auto &[widget, line] : linesAsSeen(runs, window))
        if (const auto found = minusAfter.match(line); found.hasMatch())
            note(Sight::Negative, drawerName(widget),
                 QStringLiteral("%1 reads \"%2\"").arg(found.captured(0), line));
    for (const QString &caption : captionsCut(window, runs))
        note(Sight::CutCaption, QString(), caption);
}

// The look of a window shown with its data: its text as shown, then on every other page of its
// page controls, each page given back as it was.
inline void lookAtText(QWidget &window, Seen &seen)
{
    QSet<QString> noted;
    onEveryPage(window, [&] { lookAtTextShown(window, noted, seen); });
}

} // namespace TestSupport::WalkSights
