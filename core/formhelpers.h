#pragma once

#include "platform/widgets/inputfilter.h"

#include <QDate>
#include <QString>

class QEvent;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

// Helpers the data-entry and list windows share: number input on edits and grid columns, the
// period pickers of the lists, and the pickers that put a searched account or item into an
// edit box. Controls are found on the window by name without regard to case and touched only
// when the window has one of that name and kind.
namespace Core {

enum class NumberInput {
    Whole,           // DigitKeyFilter
    Decimal,         // DecimalKeyFilter
    SignedDecimal,   // SignedDecimalKeyFilter: amounts that may be negative
};

// Filters what is typed into `edit` (a DataEdit or a plain line edit) with the number key filter
// of that kind, judged on the text as it will be (a selection being typed over is replaced);
// digits typed in Arabic-Indic or Persian form show as Latin ones.
void setNumberInput(QLineEdit *edit, NumberInput kind);
// A line edit named `name` taking numbers of that kind; a read-only one shows figures and takes
// no filter.
QLineEdit *numberEdit(QWidget *parent, const char *name, NumberInput kind, bool readOnly = false);
// The same filter for a grid column (DataGrid::setColumnInputFilter).
Platform::InputFilter numberInputFilter(NumberInput kind);

// Shows an amount in a box or label the company's way (TDataModule1::amountFormat: grouped by
// thousands, in `decimals`), read left to right so that a minus stays in front of the digits.
void showAmount(QLineEdit *box, double amount, int decimals);
void showAmount(QLabel *label, double amount, int decimals);

// True when `event`, seen by a window's event filter for `watched`, is Esc pressed without
// modifiers in `list`. A grid keeps Esc to itself (Platform::FormWindow); a window whose list is
// only browsed closes on this, so that Esc closes it wherever the focus is.
bool IsEscapeInList(const QObject *list, const QObject *watched, const QEvent *event);

// True when `event`, seen by a window's event filter for `watched`, is Esc pressed without
// modifiers in `grid` or in the editor of one of its cells, at its first delivery (the focused
// control). A window that gives Esc in its lines a meaning of its own (leaving the lines) takes
// it here, so that a cell being typed is written and checked (Core::LinesEscaped) rather than
// dropped.
bool IsEscapeInGrid(const QWidget *grid, const QObject *watched, const QEvent *event);

// Sets the window's period pickers: wwDBDateTimePicker1 to `start`, wwDBDateTimePicker2 to
// `end`, each only when the window has it.
void SetDatePickers(QWidget &window, const QDate &end, const QDate &start);
// Sets the period pickers to the default period of the documents list of
// DataModule1->DocType (DocumentListPeriod).
void SetReportPeriod(QWidget &window);

// Shows the account search (SearchWindows); when an account was picked, writes its number
// (Facmast.MS_NUM) into the window's line edit `editName`. Nothing happens when no search is
// registered or nothing was picked.
void PickAccountIntoEdit(QWidget &window, const QString &editName);
// The same with the item search and the picked item's number (Finmast.M_NUM).
void PickItemIntoEdit(QWidget &window, const QString &editName);

// Writes into the window's label `labelName` the name (MS_DESC) of the account numbered
// `accountText` in the chart of accounts: "خطأ : رقم الحساب غير مسجل" when no account has that
// number (or the text is no number), an empty text when `accountText` is empty. Moves no
// dataset; nothing happens when the window has no such label.
void ShowAccountName(QWidget &window, const QString &labelName, const QString &accountText);

// Makes the account numbered `accountText` the fixed account of role `role`: the acno of the
// Accnts row whose no is `role`, written through DataModule1->Accnts (locate, edit, post) in a
// transaction. Nothing happens when the text is empty, no account has that number or the role
// has no row. Returns whether the account was stored. Throws DatabaseError when the write fails.
bool SetFixedAccount(const QString &accountText, int role);

} // namespace Core
