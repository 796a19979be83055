#pragma once

#include "documents/billdeliveries.h"
#include "documents/billlines.h"
#include "documents/documentframe.h"

#include "platform/report/report.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>

class QFrame;
class QTabWidget;

namespace Platform {
class DataGrid;
class DataMemo;
struct ColumnExit;
} // namespace Platform

namespace Documents {

// A column of a lines grid: its field, title and width in characters.
struct LineColumn
{
    const char *field;
    const char *title;
    int width;
};
// A fact of the document shown under its caption's label: its Fbills column.
struct DocumentFact
{
    const char *caption;
    const char *field;
};
// Whether a column of a lines grid is shown.
struct ShownColumn
{
    const char *field;
    bool shown;
};

// The frame the bill and dispatch windows share: a document with its lines in
// DataModule1.fborder. Beside the document frame it keeps the lines with their count and the
// delete-line button, the item's earlier prices and figures, the notes, and what they do alike:
// the lines' rules (Documents::BillLines), the expiry-date picker on the lines, print around
// the window's own report. A window builds its own layout from
// these parts and gives its totals, save and closing rules.
class LinesWindow : public DocumentFrame
{
    Q_OBJECT

public:
    ~LinesWindow() override;

    // The totals from the lines (leaving the grid, F8, the delete-line button).
    void WwDbGrid1Exit();

    // Controls, named as the windows' components.
    Platform::DataGrid *WwDbGrid1 = nullptr;          // the lines
    QLabel *Label270 = nullptr;                        // line count
    QPushButton *Button1 = nullptr;                    // delete the current line
    // The item's earlier lines for the account, and the item's figures.
    QWidget *TabSheet3 = nullptr;
    Platform::DataGrid *AcSanfGr = nullptr;
    QFrame *Panel4 = nullptr;
    QLabel *Label22 = nullptr;                         // item balance
    QLabel *Label24 = nullptr;                         // last purchase price
    QLabel *Label38 = nullptr;                         // the same in the item's currency
    QLabel *Label25 = nullptr;                         // sale price
    QLabel *Label37 = nullptr;                         // the same in the item's currency
    Platform::DataMemo *DBMemo1 = nullptr;            // notes

protected:
    // `dispatchRules` gives the lines the dispatch rules.
    LinesWindow(const char *name, const char *caption, const QStringList &tables,
                bool dispatchRules, QWidget *parent);
    // The tables every lines window opens (the document and its lines, the accounts and items,
    // the counters, rates and journal), then `more`.
    static QStringList linesTables(std::initializer_list<const char *> more);

    // Parts of the layout: the lines grid with the line count and the delete-line button; the
    // earlier-lines grid and the five figure labels on `TabSheet3` (a page of `pages`, shown
    // when the lines are entered; the window lays out Panel4), in the window's type scaled by
    // `typeScale` (a window short of room shows them smaller); the serial-number grid of the
    // current line.
    void buildLinesGrid(QVBoxLayout *layout);
    void buildPricesParts(QTabWidget *pages, qreal typeScale = 1.0);
    Platform::DataGrid *buildSerialGrid(QWidget *parent, const char *name);
    // The document's `facts` (user, serial, entry, made and changed) one under the other, each
    // caption beside its value, in the type of `TabSheet3` (built before): a box of `parent`.
    QWidget *buildFacts(QWidget *parent, std::span<const DocumentFact> facts);
    // The widths the shown columns of the earlier-lines grid are given, before its first rows
    // are read too.
    int movementColumnsWidth() const;
    // The columns of `grid` in the order of `columns`, with their titles and widths.
    void setGridColumns(Platform::DataGrid *grid, std::span<const LineColumn> columns) const;
    // The lines grid's columns: titles and widths from `columns`, then shown or hidden,
    // read-only and numeric as the document's options say.
    void applyLineColumns(std::span<const LineColumn> columns,
                          std::initializer_list<ShownColumn> shown,
                          std::initializer_list<const char *> readOnly);
    // The lines grid's titles of the work type: under poultry (7) the width and height hold the
    // gross and the empty weight; under gold (5), when `gold` (the bill window), the height is
    // the gold's carat and the quantity its weight.
    void titleWorkTypeColumns(bool gold);

    // What a window gives.
    virtual void applyTotals() = 0;
    // Before the lines take the focus: the header is complete (else a message, false).
    virtual bool headerComplete() = 0;
    // Before a line's column is left (the dispatch window asks for the account first).
    virtual bool linesOpen() { return true; }
    // Whether the item's figures panel is shown beside the lines.
    virtual bool showsItemFigures() const { return true; }
    // A window's own rule for leaving column `fieldName` of the current line, run before the
    // lines' rules; nothing (the default) leaves the column to them.
    virtual std::optional<Platform::ColumnExit> windowColumnExit(const QString &fieldName);
    // The header box that Enter leaves straight for the lines, past the rest of the header
    // that Tab goes on through (the bill's name, the dispatch's account): what was typed is
    // written and the box's exit rule runs as it is left, a refusal keeping the keyboard there.
    // nullptr (the default): Enter moves on as Tab does.
    virtual QWidget *enterGoesToLines() const { return nullptr; }

    void showLineCount();
    void showAccountPrices();
    void showItemPrices();
    // Print: `report` made and shown (or sent to the printer with Shift).
    void printWith(const std::function<Platform::Report()> &report);

    void commitTyping() override;
    void documentChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    Documents::BillLines m_lines;
    Documents::SourcePicks m_sourcePicks;   // source lines taken through the picker, until saved
    QTabWidget *m_linePages = nullptr;      // the pages holding TabSheet3

private:
    void connectLines();
    void Button1Click();
    // Types whose lines go out (DataModule1->CountersFlag 2): the expiry-date picker for the
    // current line's item, DataModule1->BrowseMode kept; nothing when no picker is registered.
    void pickExpiryDate();
    Platform::ColumnExit leaveColumn(const QString &fieldName);
    // Where the cursor goes once the item of a line is left (the fourth shown column when the
    // type skips the name and the unit).
    Platform::ColumnExit itemLeft() const;
};

} // namespace Documents
