// Every window the accounting menu, the personnel main window and the launcher open, walked by
// the keyboard alone as a person new to it walks it, on a company as the first run makes it:
// with the record it shows and with a new one started (F6 where it has New), Tab from its first
// focus reaches every control that takes input and comes back round, Shift+Tab the same in
// reverse, Tab, Shift+Tab and Enter move on from each control, Esc leaves every prompt and then
// closes the window, and the window it was opened from has the keyboard again.
//
// What a control that takes input is (the rule of the whole walk): a control of the window that
// is shown and enabled and takes the focus by Tab, not the inner part of another (a control
// handing its focus on to another, a grid's cell editor); a group of choices (its button group,
// or the choices of one box) counts once. A box that only shows a value takes the keyboard by
// Tab (its value may be copied) and is left by Enter, which passes it: it is held to the same
// keys. Keys a control keeps by design: a grid that takes edits keeps Tab for its cells
// (Ctrl+Tab and Ctrl+Shift+Tab leave it) and Enter for its cells, a multi-line box keeps Enter
// for a new line, and a button is pressed by Enter. A miss the walk finds fails the test unless
// the window's entry in intendedExclusions names it with its reason.
//
// Each window is then opened again and looked at as a person sees it (tests/support/walksights.h):
// a new record typed into box by box and saved by F8, each value read back in its own column;
// the searches the boxes open picked by keys, the keyboard landing where typing the number lands;
// the empty grids marked while they have the keyboard and left by Tab and Shift+Tab; the pages
// turned by the page keys. A window that starts a new record is opened a third time and the
// record filled as a person fills it by Enter (tests/support/enterpath.h): from the first box
// after F6, a value typed where Enter lands, every box that takes input reached (or named in
// enterPassesOnPurpose with its reason), a grid a person fills keeping Enter for its cells until
// Esc, and every value read back after F8 from the column its box shows. Any message
// shown during the walk and the looks that is not a refusal the walk provoked (provokedRefusals)
// is a finding too. Each window, as it is opened, takes the keyboard itself (under X11:
// tests/support/keyboardsight.h), and the text it shows with the walk's data reads as people
// read it (tests/support/textsight.h). A finding fails the test unless intendedSightings names
// it with its reason.
//
// Under X11 the keys a person presses in a search come through the display (xdotool), so that
// the window under it is given the keyboard back by the display after the search's loop has
// ended, as a person meets it.
//
// DAFATIR_KEY_TABLE=1 prints the table of the windows walked (window | controls | reached by Tab
// | traps | Esc closes | keyboard back | boxes stored/typed and their findings | searches picked
// and their findings | messages found | empty grids and their findings | keyboard not taken |
// Latin words, negatives, decimals and cut captions found | boxes reached by Enter/taking input,
// values stored/typed on the Enter path and its findings | page keys found) and the misses,
// DAFATIR_KEY_PATHS=1 the ways Tab took too; DAFATIR_KEY_WINDOWS=N8,N25 walks those windows
// only.
#include "app/programwindows.h"
#include "accounting/taccsearch.h"
#include "accounting/tdmac.h"
#include "admin/tfrmmain.h"
#include "core/databasefiles.h"
#include "core/searchwindows.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/keyboardreturn.h"
#include "platform/messageservice.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/reporterrors.h"
#include "stock/tsrchinvf.h"
#include "tests/app/walkbooks.h"
#include "tests/payroll/payrollfixture.h"
#include "tests/support/enterpath.h"
#include "tests/support/everywindow.h"
#include "tests/support/keyboardsight.h"
#include "tests/support/keypaths.h"
#include "tests/support/textsight.h"
#include "tests/support/walksights.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

using TestSupport::ProgramWindow;

// What the walk finds wrong with a window.
enum class Miss {
    NotReachedByTab,       // Tab round the window never reaches the control
    NotReachedByBacktab,   // nor Shift+Tab
    KeepsTab,              // Tab (and Ctrl+Tab out of a grid) leaves the keyboard where it is
    KeepsBacktab,
    KeepsEnter,
    GoesRound,             // Tab comes round to a control again without its first one
    KeyboardLeftWindow,    // a key took the keyboard out of the window (or a prompt kept it)
    PromptKeepsEsc,        // a window opened over this one is not left by Esc
    EscDoesNotClose,
    KeyboardNotBack,       // the opener has not the keyboard again once the window has closed
    StaysOpen,             // a window the walk opened is still open once it has ended
};

const char *missName(Miss miss)
{
    switch (miss) {
    case Miss::NotReachedByTab: return "not reached by Tab";
    case Miss::NotReachedByBacktab: return "not reached by Shift+Tab";
    case Miss::KeepsTab: return "keeps Tab";
    case Miss::KeepsBacktab: return "keeps Shift+Tab";
    case Miss::KeepsEnter: return "keeps Enter";
    case Miss::GoesRound: return "goes round";
    case Miss::KeyboardLeftWindow: return "keyboard left the window";
    case Miss::PromptKeepsEsc: return "prompt keeps Esc";
    case Miss::EscDoesNotClose: return "Esc does not close";
    case Miss::KeyboardNotBack: return "keyboard not back";
    case Miss::StaysOpen: return "stays open";
    }
    return "";
}

// A miss the walk may meet in a window, named on purpose. `window` is the menu entry's or the
// launcher program's name, or the window's class; `mode` "shown", "new" or "" for both;
// `control` the control's name (nearestName), or "" for any.
struct NamedMiss
{
    const char *window;
    const char *mode;
    Miss miss;
    const char *control;
    const char *reason;
};

// Controls and keys left out on purpose, each with its reason.
const QList<NamedMiss> &intendedExclusions()
{
    // The salary change has nothing to change for an employee whose attendance is all paid (the
    // company as the walk makes it): the number keeps the keyboard, saying so, until another is
    // typed, and the controls past it wait for one.
    static const char noAttendance[] = "the number refuses an employee without unpaid attendance";
    // The box that closes a record's typing hands the keyboard on to Save: the list of the
    // records behind it is passed over while one is typed, and Shift+Tab reaches it.
    static const char toSave[] = "the record's last box goes on to Save past the list";
    static const QList<NamedMiss> misses{
        {"SalaryChange", "shown", Miss::KeepsTab, "EditNum", noAttendance},
        {"SalaryChange", "shown", Miss::KeepsEnter, "EditNum", noAttendance},
        {"SalaryChange", "shown", Miss::NotReachedByTab, "", noAttendance},
        // A calculator is worked by typing into its one box: Enter there is "=".
        {"TSciCalcForm", "shown", Miss::KeepsEnter, "Edit1", "Enter is the calculator's \"=\""},
        // The notebook's day view opens the note under the selection by Enter (a new one where
        // none is), as a grid's Enter edits its cell.
        {"TFrmMain", "shown", Miss::KeepsEnter, "DayView", "Enter opens the note of the day view"},
        // The item card is not closed by Esc while a change waits to be saved (F8) or dropped
        // ("تجاهل"), as a new item started by F6 does.
        {"TInMstform", "closing", Miss::EscDoesNotClose, "",
         "Esc closes the item card only when there is nothing to save"},
        // Enter in the item search's box picks the item the list shows, which closes the search.
        {"TSrchInvf", "shown", Miss::EscDoesNotClose, "SearchEd",
         "Enter in the search box picks the item shown and closes the search"},
        {"JobsFile", "new", Miss::NotReachedByTab, "DBGrid1", toSave},
        // The voucher button stays enabled while a bill is typed after one shown (it asks to
        // save the bill first); the bill's last box goes on to Save past it, Shift+Tab reaches it.
        {"N8", "new", Miss::NotReachedByTab, "BSand", toSave},
        {"LeaveTypes", "new", Miss::NotReachedByTab, "wwDBGrid1", toSave},
        {"LeaveEntry", "new", Miss::NotReachedByTab, "DBGrid1", toSave},
        {"N178", "new", Miss::NotReachedByTab, "wwDBGrid1", toSave},
        {"N178", "new", Miss::NotReachedByTab, "wwDBGrid2", toSave},
        {"usersFile", "new", Miss::NotReachedByTab, "wwDBGrid1", toSave},
        // The day's totals are read after its allowances, which hand the keyboard on to Save.
        {"DailyAttendance", "new", Miss::NotReachedByTab, "DBEdit20", toSave},
        {"DailyAttendance", "new", Miss::NotReachedByTab, "DBEdit8", toSave},
        {"usersFile", "new", Miss::NotReachedByTab, "DBGrid2", toSave},
        {"usersFile", "new", Miss::NotReachedByTab, "DBGrid3", toSave},
        // The bank forecast needs a current account before the keyboard leaves them: their
        // empty box sends it back to the currency (the walk types none).
        {"N59", "shown", Miss::NotReachedByTab, "",
         "an empty current account box goes back to the currency until an account is listed"},
        // A new rate's currency comes first, by its code or its name: both left empty send the
        // keyboard back to the code (the walk chooses none).
        {"N149", "new", Miss::NotReachedByTab, "",
         "the empty currency list of a new rate goes back to its code"},
        // An entry without lines is dropped when its lines are left (the walk types none), and
        // the window goes back to browsing.
        {"N26", "new", Miss::GoesRound, "wwDBGrid1", "an entry without lines is dropped"},
        // A known item leads on to the period's "الكل", past its name and unit, the range button
        // and the balances, which Shift+Tab reaches.
        {"N121", "shown", Miss::NotReachedByTab, "", "a known item leads on to the period"},
        // A leave longer than the employee's balance is warned of and the keyboard goes on to the
        // note, past the day count (the walk's employee has no balance left).
        {"LeaveEntry", "new", Miss::NotReachedByTab, "DBEdit2",
         "a leave beyond the balance goes on to the note"},
        // A company code already there drops the new company (the walk types the one it runs
        // on), and the window goes back to its list.
        {"groupsFile", "new", Miss::NotReachedByTab, "wwDBGrid1",
         "a company code already there drops the new company"},
        // The fuel sale closes by Esc only while its bills are browsed: a shift's bill being
        // typed is left by Save (F8) or the window's Esc button, whose closing keeps it or says
        // why it is dropped.
        {"TPetrSaleBilF", "closing", Miss::EscDoesNotClose, "",
         "Esc closes the fuel sale only while its bills are browsed"},
        // Closing the accounting menu ends the work on the company (its file let go, its
        // dated copy made): its close box and "القائمة الرئيسية" do that, Esc does not.
        {"TMenuForm", "closing", Miss::EscDoesNotClose, "",
         "closing the accounting menu ends the work on the company"},
        // Esc in the personnel main window asks "هل تريد الخروج ؟", whose Esc answers No.
        {"TWmain", "closing", Miss::EscDoesNotClose, "",
         "Esc asks whether to leave the personnel program, and Esc there answers No"},
    };
    return misses;
}

// A finding of a look (walksights.h) or of the messages that a window shows without the walk
// having provoked them, named on purpose: `window` as in NamedMiss, `control` "" for any.
struct NamedSighting
{
    const char *window;
    TestSupport::WalkSights::Sight sight;
    const char *control;
    const char *reason;
};

const QList<NamedSighting> &intendedSightings()
{
    using TestSupport::WalkSights::Sight;
    static const QList<NamedSighting> sightings{
        // A day's allowance is typed in the employee's currency; the other currency's amount
        // is worked out from it by the day's money rule, as every amount of the day is.
        {"DailyAttendance", Sight::TypedValue, "DBEdit23",
         "the second currency's allowance is worked out from the allowance typed"},
        // The project totals title their columns with the names of the figures they sum.
        {"N507", Sight::LatinWord, "GridProjTotals titles",
         "the project totals' columns are titled BName, NDebit, NCredit, NTotal, VatAm and Pay"},
        // The till's button that takes one off a line's quantity is captioned "كمية -1": a step,
        // not a figure, read right to left as it stands.
        {"TSaleBilF", Sight::Negative, "BitBtn2", "the caption names the step \"-1\", not a figure"},
        // A manual entry is typed header first: entering its text while it has no lines says
        // "لا يوجد أطراف في القيد" and drops the new header, so the row read back after F8 is
        // the entry the window shows then, not the one typed.
        {"N26", Sight::TypedValue, "DBEdit1", "an entry without lines is dropped when its text "
                                              "is entered; another entry is read back"},
        {"N26", Sight::TypedValue, "DBEdit3", "an entry without lines is dropped when its text "
                                              "is entered; another entry is read back"},
        // A line's total is its price after discount times its quantity: a total typed over a
        // plain item's is refused with where to mend it, and the line keeps its own.
        {"Tbillform", Sight::EnterPath, "WwDbGrid1.Or_total",
         "a total typed over a plain item's worked-out total is refused; the line keeps its own"},
        {"TIrsFrm", Sight::EnterPath, "WwDbGrid1.Or_total",
         "a total typed over a plain item's worked-out total is refused; the line keeps its own"},
        // A manufacturing operation's lines are made from the product's formula: a material's
        // quantity is the product's quantity times its share.
        {"TMakerOperF", Sight::EnterPath, "wwDBGrid1.Or_qnt",
         "a material's quantity follows the product's quantity by its formula"},
    };
    return sightings;
}

// Findings of the looks that are known and not mended yet, each with what is known of it: the
// table shows them as left, and the walk fails on them no longer than they stay on this list.
const QList<NamedSighting> &sightingsLeft()
{
    using TestSupport::WalkSights::Sight;
    static const QList<NamedSighting> sightings{
        // A note's total typed is worked out again from its amount and VAT percent typed after
        // it: the total typed is not kept.
        {"TIsharF", Sight::EnterPath, "DBEdit4",
         "the total typed is worked out again from the amount and the VAT percent after it"},
        // Esc on the new line that Enter past the last cell started keeps the keyboard in the
        // multiple entries' lines without a word (not traced yet).
        {"TAcBankKaedF", Sight::EnterPath, "wwDBGrid1",
         "Esc on the new line Enter started does not leave the lines"},
        // The restaurant's Enter stops at the hall box: the table is chosen on the map, the
        // dishes from the menu beside it, each by their own keys.
        {"TRestSaleBilF", Sight::EnterPath, "",
         "Enter stops at the hall box; the table and the dishes are chosen on their panels"},
    };
    return sightings;
}

// The boxes of a new record that Enter from its first box passes on purpose, each with its
// reason (a finding of enterpath.h naming one is no fault): the rest of the record's boxes are
// all on the way Enter takes.
const QList<NamedSighting> &enterPassesOnPurpose()
{
    using TestSupport::WalkSights::Sight;
    // A bill's name goes on to its VAT choice and the lines: the account fills the address,
    // taxpayer number, account rate and due date, which Tab reaches.
    static const char fromTheAccount[] =
        "the name's Enter goes on to the VAT choice and the lines; the account fills the rest";
    // A dispatch's, an order's and a quotation's account goes straight on to the lines.
    static const char toTheLines[] =
        "the account's Enter goes on to the lines; the account fills its name and address";
    // A bill's notes are typed on their own page beside the totals, reached by Tab.
    static const char notesPage[] = "the notes are on their own page, reached by Tab";
    // The records of a code table are listed under the boxes that type one: the record's last
    // box goes on to Save past the list.
    static const char recordList[] = "the list of the table's records is passed on to Save";
    static QList<NamedSighting> passed;
    if (passed.isEmpty()) {
        for (const char *bill : {"N8", "N9", "N10", "N11", "N116", "N122"}) {
            for (const char *box : {"DbeAdrs", "DbeTaxno", "DBEdit5", "wwDBDateTimePicker3"})
                passed.append({bill, Sight::EnterPath, box, fromTheAccount});
            passed.append({bill, Sight::EnterPath, "DBMemo1", notesPage});
        }
        for (const char *box : {"DbeName", "DbeAdrs", "DbeTaxno"})
            passed.append({"TIrsFrm", Sight::EnterPath, box, toTheLines});
        for (const char *grid : {"GeneralGrid", "TablesGrid", "KitchensGrid"})
            passed.append({"TINVBRNCH", Sight::EnterPath, grid, recordList});
        // A new rate's currency comes first, by its code or its name: both left empty send the
        // keyboard back to the code (the walk chooses none).
        passed.append({"N149", Sight::EnterPath, "",
                       "the empty currency list of a new rate goes back to its code"});
        // The walk's employee owes the loan typed by the looks before: the number refuses a new
        // one, and the loan's boxes wait for another employee.
        passed.append({"LoanEntry", Sight::EnterPath, "",
                       "the walk's employee owes a loan: the number refuses a new one"});
        // The daily attendance is typed date first, then the employee: the walk's one employee
        // has his day on the date the walk types (today's, saved by the typing look), so the
        // second day is refused and the keyboard goes back to the date, as a person is sent to
        // pick another; the hours past him wait for a day that can be saved.
        passed.append({"DailyAttendance", Sight::EnterPath, "",
                       "the walk's employee has his day on the date typed: back to the date"});
    }
    return passed;
}

// The refusals the walk provokes on purpose, each with the reason the walk meets it: any other
// message shown during the walk is one that should not be there.
struct ProvokedRefusal
{
    const char *text;      // the message, or the part of it that tells it
    const char *reason;
};

const QList<ProvokedRefusal> &provokedRefusals()
{
    static const QList<ProvokedRefusal> refusals{
        {"يجب", "a box the walk leaves empty needs a value"},
        {"غير مسجل", "a number the walk types that the company does not have"},
        {"غير صحيح", "a number or an amount the walk types or leaves out is refused"},
        {"قيمة صحيحة", "a value the walk leaves out is asked for"},
        {"غير كاملة", "a document saved without lines is incomplete"},
        {"صفر", "a document saved without lines has no amount"},
        {"بدون مبالغ", "a document saved without lines has no amount"},
        {"لا يوجد أطراف في القيد", "an entry saved without lines has no sides"},
        {"تكرار", "a number the walk types is taken already"},
        {"مكرر", "a number the walk types is taken already"},
        {"مسجل", "a number the walk types is taken already"},
        {"= رقم", "the account a search picks is the document's own account"},
        {"لا يجوز", "a value the walk types breaks the employee's rules"},
        {"لايجوز", "a value the walk types breaks the employee's rules"},
        {"لا يوجد دوام للموظف", "the walk's employee has no unpaid attendance"},
        {"لا توجد مخازن فرعية مسجلة للصنف", "the walk's item has no sub-store"},
        {"غير مشغولة", "the walk's table holds no order"},
        {"غير موجود في الصالة", "a table number the walk types that the hall does not have"},
        {"أدخل رقم", "a month or a year the walk types is out of range"},
        {"المسجل في ملف الحسابات",
         "the first document of its type names the fixed account its entry goes to"},
        {"عدد الأصناف", "a saved internal transfer reports the items it moved"},
        {"لم أجد الحساب", "a line the walk starts has no account"},
        {"أكبر من الرصيد", "the walk's employee has no leave left"},
        {"لم يسجل هذا الموظف في سجل الحسابات",
         "the walk's employee has no account in the books"},
        {"لا يمكن تسجيل قرض جديد", "the walk's employee owes a loan the walk typed before"},
        {"لا يكون رقماً لموظف", "a number the walk types is a group of the chart"},
        {"لا يسجل مجموع الصنف مباشرة",
         "a total the walk types over a line's worked-out total is refused"},
        {"لا يساوي مبلغ الفاتورة",
         "the expenses the Enter path types do not add up to the bill's amount"},
        {"سبق إحتساب راتب", "the walk's employee has a salary worked out for a later date"},
        {"مجموع المدين لا يساوي مجموع الدائن",
         "an entry of the one line the Enter path types does not balance"},
        {"تم إلغاء القيد", "an entry of the one line the Enter path types does not balance"},
        {"لم يحفظ تعديل الصنف بعد",
         "Esc on the item card the walk changed says how to save the change or leave it"},
    };
    return refusals;
}

struct Found
{
    Miss miss;
    QString control;
    QString detail;
};

// One mode of a window walked: with its record shown, or with a new one started.
struct ModeWalk
{
    QString mode;
    int controls = 0;
    int reachedByTab = 0;
    int reachedByBacktab = 0;
    int traps = 0;
};

// One window walked.
struct WindowWalk
{
    QString name;
    QString caption;
    QString windowClass;
    QList<ModeWalk> modes;
    std::optional<bool> escCloses;
    std::optional<bool> keyboardBack;
    QList<std::pair<QString, Found>> found;   // mode, miss
    QStringList prompts;    // the windows and messages that came up
    QStringList refusals;   // boxes that refused to be left as they were, with their messages
    QStringList paths;      // the ways Tab and Shift+Tab took
    QStringList messages;   // the messages shown (not the questions), walk and looks
    TestSupport::WalkSights::Seen seen;   // what the looks of walksights.h saw
    qint64 milliseconds = 0;
};

// A control that takes input: one widget, or the buttons of a group of choices.
struct Control
{
    QList<QPointer<QWidget>> parts;
    QString name;

    QWidget *widget() const
    {
        // The chosen button of a group, where the keyboard enters it.
        for (const QPointer<QWidget> &part : parts)
            if (auto *radio = qobject_cast<QRadioButton *>(part.data()); radio && radio->isChecked())
                return radio;
        return parts.value(0);
    }
    bool holds(const QWidget *focus) const
    {
        for (const QPointer<QWidget> &part : parts)
            for (const QWidget *widget = focus; widget; widget = widget->parentWidget())
                if (widget == part)
                    return true;
        return false;
    }
    bool alive() const
    {
        for (const QPointer<QWidget> &part : parts)
            if (part && part->isVisible() && part->isEnabled())
                return true;
        return false;
    }
};

Qt::Key tabKey(bool forward)
{
    return forward ? Qt::Key_Tab : Qt::Key_Backtab;
}

QString tabName(bool forward)
{
    return forward ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab");
}

bool isGrid(const QWidget *widget)
{
    return qobject_cast<const QAbstractItemView *>(widget) != nullptr;
}

bool isInGrid(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget())
        if (isGrid(parent))
            return true;
    return false;
}

// A multi-line text the person types: in place, where Enter makes a new line, or, for a
// formatted text shown read-only in place but bound to a field it writes (a company header),
// in its editor, which Enter opens and where Enter makes a new line.
bool isEditableMultiLine(const QWidget *widget)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    const auto *rich = qobject_cast<const QTextEdit *>(widget);
    if (!rich)
        return false;
    const auto *bound = dynamic_cast<const Platform::DataControl *>(widget);
    return !rich->isReadOnly() || (bound && bound->field() && !bound->isReadOnly());
}

// A button that Enter presses (or hands on): not a check box or a choice.
bool isButton(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return button && !button->isCheckable();
}

QString controlName(const QWidget *widget)
{
    const QString name = TestSupport::nearestName(widget);
    if (widget && widget->objectName().isEmpty())
        return name + QLatin1Char('/') + QString::fromLatin1(widget->metaObject()->className());
    return name;
}

// The controls of `window` that take input (see the rule at the top of the file).
QList<Control> controlsOf(QWidget &window)
{
    QList<Control> controls;
    QHash<const QObject *, qsizetype> groups;   // a group of choices by its button group or parent
    const auto widgets = window.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget->window() != &window || !widget->isVisible() || !widget->isEnabled()
            || widget->focusProxy() || isInGrid(widget, &window))
            continue;
        // A choice loses Tab when another of its group has the keyboard: its group is one control.
        // The group is its button group where it has one (several may share a box, each a stop
        // of Tab), else the choices of its box.
        auto *radio = qobject_cast<QRadioButton *>(widget);
        if (radio && (radio->group() || radio->autoExclusive())
            && radio->focusPolicy() != Qt::NoFocus) {
            const QObject *group = radio->group() ? static_cast<const QObject *>(radio->group())
                                                  : radio->parentWidget();
            if (const auto found = groups.constFind(group); found != groups.cend()) {
                controls[*found].parts.append(radio);
            } else {
                groups.insert(group, controls.size());
                controls.append({{radio}, QStringLiteral("group of ") + controlName(radio)});
            }
            continue;
        }
        if ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        controls.append({{widget}, controlName(widget)});
    }
    return controls;
}

// The message service of the walk: everything shown is noted, and a question is answered as
// Esc answers it in the program's message box (No, Cancel, or OK).
class EscapeAnswers : public Platform::MessageService
{
public:
    void showMessage(const QString &text) override
    {
        m_shown.append(text);
        m_messages.append(text);
    }
    Answer ask(const Message &message) override
    {
        m_shown.append(message.text);
        if (message.buttons == Buttons::Ok)
            m_messages.append(message.text);
        switch (message.buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::OkCancel: return Answer::Cancel;
        case Buttons::YesNo: return Answer::No;
        case Buttons::YesNoCancel: return Answer::Cancel;
        }
        return message.defaultAnswer;
    }
    qsizetype count() const { return m_shown.size(); }
    QStringList since(qsizetype count) const { return m_shown.mid(count); }
    QString last() const { return m_shown.value(m_shown.size() - 1); }
    QStringList take()
    {
        QStringList shown;
        shown.swap(m_shown);
        return shown;
    }
    // The messages shown since the last call (a question the walk answers is not one).
    QStringList takeMessages()
    {
        QStringList shown;
        shown.swap(m_messages);
        return shown;
    }

private:
    QStringList m_shown;
    QStringList m_messages;
};

// Walks one window by keys (see the top of the file) and notes what it finds in `result`.
class Walker
{
public:
    Walker(QWidget &window, WindowWalk &result, const EscapeAnswers &messages)
        : m_window(&window)
        , m_result(result)
        , m_messages(messages)
    {
    }

    // The window as shown, then with a new record started where it has New; then Esc.
    void walk()
    {
        // Under X11 without a window manager a window is activated a moment after it is shown,
        // later on a loaded machine: the walk starts when the window has the keyboard, as a
        // person starts typing when the window is there.
        if (!QTest::qWaitForWindowActive(m_window, 5000))
            QApplication::setActiveWindow(m_window);
        for (QDeadlineTimer deadline(1000); m_window && !keyboardInWindow() && !deadline.hasExpired();)
            QTest::qWait(10);
        TestSupport::settle();
        if (!m_window)
            return;
        walkMode(QStringLiteral("shown"));
        if (!m_window || !m_window->isVisible())
            return;
        if (QAbstractButton *newButton = buttonNamed("BNew");
            newButton && newButton->isVisible() && newButton->isEnabled()) {
            press(Qt::Key_F6);
            if (m_window && m_window->isVisible())
                walkMode(QStringLiteral("new"));
        }
        if (m_window && m_window->isVisible())
            closeByEscape();
    }

private:
    QAbstractButton *buttonNamed(const char *name) const
    {
        const auto buttons = m_window->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons)
            if (button->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return button;
        return nullptr;
    }

    void note(Miss miss, const QString &control, const QString &detail = QString())
    {
        m_result.found.append({m_mode, {miss, control, detail}});
    }

    bool keyboardInWindow() const
    {
        const QWidget *focus = QApplication::focusWidget();
        return m_window && focus && focus->window() == m_window;
    }

    // The key on the control with the keyboard (on the window when none of its has it).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!m_window)
            return;
        QWidget *target = QApplication::activePopupWidget();
        if (!target)
            target = keyboardInWindow() ? QApplication::focusWidget() : m_window.data();
        QTest::keyClick(target, key, modifiers);
        TestSupport::settle();
    }

    // The control holding the keyboard, -1 for none of them.
    int focusIndex() const
    {
        const QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != m_window)
            return -1;
        for (qsizetype i = 0; i < m_controls.size(); ++i)
            if (m_controls.at(i).holds(focus))
                return int(i);
        return -1;
    }

    // Where the keyboard is, for telling one stop from another: a control of the list, or the
    // widget outside it.
    const void *stop() const
    {
        const int index = focusIndex();
        if (index >= 0)
            return &m_controls.at(index);
        return QApplication::focusWidget();
    }

    QString stopName(const void *where) const
    {
        for (const Control &control : m_controls)
            if (&control == where)
                return control.name;
        return where ? controlName(static_cast<const QWidget *>(where)) : QStringLiteral("nothing");
    }

    // Presses `key` (Tab, Shift+Tab or Enter) once on the control with the keyboard, out of a
    // grid that keeps Tab by Ctrl+Tab (Ctrl+Shift+Tab); true when the keyboard moved. A box that
    // refuses to be left as it is and says why (a required value) gets a value typed (a list its
    // next entry), as the person does on reading the message, and the key again.
    bool leave(Qt::Key key)
    {
        const qsizetype shown = m_messages.count();
        auto *left = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        const QString held = left ? left->text() : QString();
        if (pressOnce(key))
            return true;
        // A box left empty opens its search and keeps the keyboard with the row picked there
        // written in (an account box): the person goes on from it with the same key.
        if (left && QApplication::focusWidget() == left && held.trimmed().isEmpty()
            && !left->text().trimmed().isEmpty() && m_messages.count() == shown) {
            m_refusals << QStringLiteral("%1 (picked %2)").arg(controlName(left), left->text());
            return pressOnce(key);
        }
        // A list that asks for a choice gets its next entry chosen by the Down arrow.
        if (auto *list = qobject_cast<QComboBox *>(QApplication::focusWidget());
            list && m_messages.count() != shown && !list->isEditable() && list->count() > 0) {
            m_refusals << QStringLiteral("%1 (%2)").arg(controlName(list), m_messages.last());
            press(Qt::Key_Down);
            return pressOnce(key);
        }
        auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (m_messages.count() == shown || !box || box->isReadOnly())
            return false;
        m_refusals << QStringLiteral("%1 (%2)").arg(controlName(box), m_messages.last());
        // A number (of the employee, item and account the company holds), a year, a date, a name.
        for (const QString &value : {QStringLiteral("1"), QStringLiteral("2026"),
                                     QStringLiteral("02/04/2026"), QStringLiteral("ب")}) {
            box->selectAll();
            TestSupport::typeKeys(value);
            if (pressOnce(key))
                return true;
            box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            if (!box || box->isReadOnly())
                return false;
        }
        return false;
    }

    QString messagesSince(qsizetype shown) const
    {
        return m_messages.since(shown).join(QStringLiteral(" | "));
    }

    bool pressOnce(Qt::Key key)
    {
        const void *before = stop();
        const int index = focusIndex();
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        press(key, modifiers);
        if (!m_window || !m_window->isVisible())
            return true;
        if (stop() == before && index >= 0 && key != Qt::Key_Return) {
            const Control &control = m_controls.at(index);
            if (isGrid(control.widget())) {
                press(key, modifiers | Qt::ControlModifier);
            } else if (control.parts.size() > 1) {
                // Still among the group's choices.
                for (qsizetype i = 1; i < control.parts.size() && stop() == before; ++i)
                    press(key, modifiers);
            }
        }
        return stop() != before;
    }

    // Tab (or Shift+Tab) from the keyboard's place round the window; the controls reached go
    // into `reached`, the controls left by the key into `left`, those that keep it into `kept`.
    // Past a control that keeps the key the walk goes on from the next control, as a person
    // clicks there.
    void walkRound(bool forward, QSet<int> &reached, QSet<int> &left, QSet<int> &kept)
    {
        if (!keyboardInWindow())
            leave(tabKey(forward));   // the window has the keyboard but none of its controls: Tab gives it
        const void *start = stop();
        if (focusIndex() >= 0)
            reached.insert(focusIndex());
        // A window with one control (a calculator's typing box): Tab has nowhere else to go, and
        // staying on it is the round come back.
        if (m_controls.size() == 1 && focusIndex() == 0) {
            left.insert(0);
            return;
        }
        QStringList path{stopName(start)};
        const auto keepPath = qScopeGuard([&] {
            m_result.paths << QStringLiteral("%1 %2: %3").arg(m_mode, tabName(forward),
                                                             path.join(QStringLiteral(" > ")));
        });
        QSet<const void *> seen{start};
        const int most = int(m_controls.size()) * 2 + 8;
        for (int presses = 0; presses < most; ++presses) {
            const int from = focusIndex();
            const void *before = stop();
            const qsizetype shown = m_messages.count();
            if (!leave(tabKey(forward))) {
                note(forward ? Miss::KeepsTab : Miss::KeepsBacktab, stopName(before),
                     messagesSince(shown));
                ++m_traps;
                if (from >= 0)
                    kept.insert(from);
                if (!clickPast(forward))
                    return;
            } else if (from >= 0) {
                left.insert(from);
            }
            if (!m_window || !m_window->isVisible()) {
                note(Miss::EscDoesNotClose, stopName(before),
                     QStringLiteral("the window closed on %1").arg(tabName(forward)));
                return;
            }
            if (!keyboardInWindow()) {
                note(Miss::KeyboardLeftWindow, stopName(before),
                     QStringLiteral("by %1").arg(tabName(forward)));
                QApplication::setActiveWindow(m_window);
                return;
            }
            const int index = focusIndex();
            if (index >= 0)
                reached.insert(index);
            const void *now = stop();
            path << stopName(now);
            if (now == start)
                return;
            if (seen.contains(now)) {
                note(Miss::GoesRound, stopName(now),
                     QStringLiteral("%1 does not come back to %2")
                         .arg(tabName(forward), stopName(start)));
                ++m_traps;
                return;
            }
            seen.insert(now);
        }
    }

    // Gives the keyboard to the next control of the window (the previous one when not
    // `forward`) after the one that has it, in the keyboard's order; false when it stays.
    bool clickPast(bool forward)
    {
        QWidget *focus = QApplication::focusWidget();
        const int index = focusIndex();
        if (!focus)
            return false;
        for (QWidget *next = forward ? focus->nextInFocusChain() : focus->previousInFocusChain();
             next && next != focus;
             next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
            for (qsizetype i = 0; i < m_controls.size(); ++i) {
                const Control &control = m_controls.at(i);
                if (int(i) != index && control.alive() && control.holds(next)
                    && next == control.widget()) {
                    next->setFocus(Qt::OtherFocusReason);
                    TestSupport::settle();
                    return keyboardInWindow() && focusIndex() == int(i);
                }
            }
        }
        return false;
    }

    // Gives `control` the keyboard as a click would; true when it has it.
    bool focusOn(const Control &control)
    {
        QWidget *widget = control.widget();
        if (!widget || !widget->isVisible() || !widget->isEnabled())
            return false;
        widget->setFocus(Qt::OtherFocusReason);
        TestSupport::settle();
        return keyboardInWindow() && control.holds(QApplication::focusWidget());
    }

    void walkMode(const QString &mode)
    {
        m_mode = mode;
        m_traps = 0;
        m_controls = controlsOf(*m_window);
        // A window without a control that takes input (a main window holding only its menu bar
        // and pictures) gives Tab nowhere to go: its keys are its menu's, walked elsewhere.
        if (m_controls.isEmpty()) {
            m_result.modes.append({mode, 0, 0, 0, 0});
            return;
        }
        QWidget *first = QApplication::focusWidget();
        QSet<int> reachedForward, leftForward, keptForward, reachedBack, leftBack, keptBack;
        walkRound(true, reachedForward, leftForward, keptForward);
        if (m_window && m_window->isVisible()) {
            if (first && first->isVisible() && first->window() == m_window) {
                first->setFocus(Qt::OtherFocusReason);
                TestSupport::settle();
            }
            walkRound(false, reachedBack, leftBack, keptBack);
        }
        // The controls the walks did not leave by a key are left by it here, one by one.
        for (qsizetype i = 0; i < m_controls.size() && m_window && m_window->isVisible(); ++i) {
            const Control &control = m_controls.at(i);
            if (!control.alive())
                continue;
            const struct
            {
                Qt::Key key;
                Miss miss;
                bool proven;
            } keys[] = {
                {Qt::Key_Tab, Miss::KeepsTab,
                 leftForward.contains(int(i)) || keptForward.contains(int(i))},
                {Qt::Key_Backtab, Miss::KeepsBacktab,
                 leftBack.contains(int(i)) || keptBack.contains(int(i))},
                {Qt::Key_Return, Miss::KeepsEnter,
                 isButton(control.widget()) || isGrid(control.widget())
                     || isEditableMultiLine(control.widget())},
            };
            for (const auto &key : keys) {
                if (key.proven || !m_window || !m_window->isVisible() || !focusOn(control))
                    continue;
                const qsizetype shown = m_messages.count();
                const bool moved = leave(key.key);
                if (!moved) {
                    note(key.miss, control.name, messagesSince(shown));
                    ++m_traps;
                } else if (!m_window || !m_window->isVisible()) {
                    note(Miss::EscDoesNotClose, control.name,
                         QStringLiteral("the window closed on a key that moves on"));
                }
            }
        }
        ModeWalk walked{mode, 0, 0, 0, m_traps};
        for (qsizetype i = 0; i < m_controls.size(); ++i) {
            const Control &control = m_controls.at(i);
            if (!control.alive())
                continue;
            ++walked.controls;
            if (reachedForward.contains(int(i)))
                ++walked.reachedByTab;
            else
                note(Miss::NotReachedByTab, control.name);
            if (reachedBack.contains(int(i)))
                ++walked.reachedByBacktab;
            else
                note(Miss::NotReachedByBacktab, control.name);
        }
        m_result.modes.append(walked);
        m_controls.clear();
    }

    void closeByEscape()
    {
        m_mode = QStringLiteral("closing");
        for (int presses = 0; presses < 3 && m_window && m_window->isVisible(); ++presses) {
            // Esc is a grid's own while it takes edits: the person leaves the grid first.
            const QWidget *focus = QApplication::focusWidget();
            if (presses > 0 && focus && focus->window() == m_window
                && (isGrid(focus) || isInGrid(focus, m_window)))
                press(Qt::Key_Tab, Qt::ControlModifier);
            press(Qt::Key_Escape);
        }
        m_result.escCloses = !m_window || !m_window->isVisible();
        if (!*m_result.escCloses)
            note(Miss::EscDoesNotClose, TestSupport::nearestName(QApplication::focusWidget()));
    }

    QPointer<QWidget> m_window;
    WindowWalk &m_result;
    const EscapeAnswers &m_messages;
    QStringList &m_refusals = m_result.refusals;
    QString m_mode;
    QList<Control> m_controls;
    int m_traps = 0;
};

// The window the walked ones are opened from, as the menu or the launcher is: the keyboard is
// in its box before, and should be there again after. It takes the keyboard back as the
// launcher, the accounting menu and the personnel main window do (Platform::KeyboardReturn):
// the windows they open without an owner (the launcher's programs, a calculator) are handed
// back that way, and a walk without it would fault those windows for what their openers do.
class Opener : public QMainWindow
{
public:
    Opener()
    {
        setWindowTitle(QStringLiteral("opener"));
        box = new QLineEdit(this);
        setCentralWidget(box);
        resize(400, 200);
        new Platform::KeyboardReturn(this);
    }

    void takeKeyboard()
    {
        show();
        // The display's keyboard is given to this window itself (under X11 it would otherwise
        // follow the pointer, into any window opened under it).
        activateWindow();
        QApplication::setActiveWindow(this);
        (void)QTest::qWaitForWindowActive(this, 1000);   // offscreen may not activate it
        box->setFocus(Qt::OtherFocusReason);
        TestSupport::settle();
    }

    bool hasKeyboard() const
    {
        return QApplication::activeWindow() == this && QApplication::focusWidget() == box;
    }

    QLineEdit *box;
};

// The visible windows but the opener, for a miss's detail.
QString openWindows()
{
    QStringList open;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() != QLatin1String("opener"))
            open << QString::fromLatin1(widget->metaObject()->className())
                    + (widget->isModal() ? QStringLiteral(" (modal)") : QString());
    return open.isEmpty() ? QString() : QStringLiteral("open: %1; ").arg(open.join(QStringLiteral(", ")));
}

// The searches the boxes open, where the person picks a row to go on.
const QSet<QString> &searches()
{
    static const QSet<QString> classes{QStringLiteral("TWorkrSrchF"),
                                       QStringLiteral("Taccsearch"), QStringLiteral("TSrchInvf")};
    return classes;
}

const NamedMiss *namedIn(const QList<NamedMiss> &list, const WindowWalk &walk, const QString &mode,
                         const Found &found)
{
    for (const NamedMiss &named : list) {
        const QString window = QString::fromLatin1(named.window);
        if (window != walk.name && window != walk.windowClass)
            continue;
        if (*named.mode && mode != QLatin1String(named.mode))
            continue;
        if (named.miss != found.miss)
            continue;
        if (*named.control && found.control != QLatin1String(named.control))
            continue;
        return &named;
    }
    return nullptr;
}

} // namespace

// The messages of `walk` that are not a refusal the walk provoked (provokedRefusals) go into its
// look's findings.
void unexpectedMessages(WindowWalk &walk)
{
    QSet<QString> noted;
    for (const QString &message : std::as_const(walk.messages)) {
        // A database that fails, or is busy, is never what the walk provoked.
        const bool failed = message.startsWith(QStringLiteral("خطأ في قاعدة البيانات"))
            || message == Platform::Connection::busyMessage();
        bool provoked = false;
        for (const ProvokedRefusal &refusal : provokedRefusals())
            provoked = provoked || (!failed && message.contains(QString::fromUtf8(refusal.text)));
        if (!provoked && !noted.contains(message)) {
            noted.insert(message);
            walk.seen.found.append({TestSupport::WalkSights::Sight::Message, QString(), message});
        }
    }
}

const NamedSighting *namedSighting(const QList<NamedSighting> &list, const WindowWalk &walk,
                                   const TestSupport::WalkSights::Finding &found)
{
    for (const NamedSighting &named : list) {
        const QString window = QString::fromLatin1(named.window);
        if ((window == walk.name || window == walk.windowClass) && named.sight == found.sight
            && (!*named.control || found.control == QLatin1String(named.control)))
            return &named;
    }
    return nullptr;
}

class KeyboardWalk : public PayrollTest, public ::testing::WithParamInterface<int>
{
public:
    // The windows are walked in this many groups, one test each, so that CTest runs them side by
    // side.
    static constexpr int Groups = 8;

protected:
    void SetUp() override
    {
        firstCompany = Core::FirstCompany::ReadyChart;
        PayrollTest::SetUp();
        dm->ScreenWidth = TestSupport::ScreenWidth;
        dm->AlwaysMaxScrn = false;
        accounting = std::make_unique<TDmAc>(*dm1f);
        DmAc = accounting.get();
        preview = std::make_unique<TFrmPreview>();
        FrmPreview = preview.get();
        registerProgramWindows();
        useWalkSearches();
        // An employee for the employee searches to pick (the item searches pick the ready item).
        addEmployee(1, "سالم العامل");
        if (workers->TWORKER.isActive())
            workers->TWORKER.requery();
        // The manufacturing formulas and operations open once the company has a formula with
        // its raw material (their menu items refuse a company without one). Its product is the
        // item the walk types (the ready item), its number 1.
        db().executeScript(s(
            "INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, M_BBAL, M_LBAL) VALUES "
            "(40, 'مادة خام', 'كغم', 0, 0, 0);"
            "INSERT INTO MakerMast (MK_SANF, MK_TYPE) VALUES (1, 1);"
            "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES (1, 1, 40, 2);"));
        // The restaurant's documents need a hall with its tables and a waiter.
        db().executeScript(s(
            "INSERT INTO Hales (Num, Name) VALUES (1, 'الصالة الأولى');"
            "INSERT INTO HalesTables (HNum, TNum, Flag) VALUES (1, 1, 0), (1, 2, 0), (1, 3, 0);"
            "INSERT INTO Nadel (Num, Name) VALUES (1, 'سمير');"));
        // The entry index opens on the latest day with entries (without any it closes).
        db().executeScript(s(
            "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_Cur) "
            "VALUES (1, 1, '2026-03-01', 250, 1, 1), (2, 2, '2026-03-01', 249, 2, 1);"));
        WalkBooks::putWalkBooks(db(), Core::DatabaseFiles::ReadyItemGroup);
    }

    void TearDown() override
    {
        // The task notebook, once opened, lives on with its reminder clock over this company's
        // connection: it goes with the company.
        delete FrmMain;
        Core::SearchWindows::setAccountSearch({});
        Core::SearchWindows::setItemSearch({});
        FrmPreview = nullptr;
        preview.reset();
        DmAc = nullptr;
        accounting.reset();
        PayrollTest::TearDown();
    }

    // The searches a box's exit opens during the key walk pick without a window: the account
    // search a customer's account, the item search the ready item, as a person picks one to go
    // on.
    void useWalkSearches()
    {
        Core::SearchWindows::setAccountSearch([this] {
            prompts.append(QStringLiteral("account search"));
            if (!dm->facmast.isActive())
                dm->facmast.open();
            dm->SearchPicked = dm->facmast.locate(s("MS_NUM"), 120301);
        });
        Core::SearchWindows::setItemSearch([this] {
            prompts.append(QStringLiteral("item search"));
            if (!dm->finmast.isActive())
                dm->finmast.open();
            dm->SearchPicked = dm->finmast.locate(s("M_NUM"), Core::DatabaseFiles::ReadyItemGroup);
        });
    }

    // The program's own search windows, where the person picks a row by keys.
    static void useProgramSearches()
    {
        Core::SearchWindows::setAccountSearch(
            [] { Taccsearch::pick(0, QApplication::activeWindow()); });
        Core::SearchWindows::setItemSearch([] {
            TSrchInvf::pick(0, QApplication::activeWindow(), Core::SearchWindows::itemChoice());
        });
    }

    using Act = std::function<void(QWidget &, WindowWalk &)>;

    // The key walk of a window (Walker).
    Act walkByKeys()
    {
        return [this](QWidget &target, WindowWalk &result) {
            TestSupport::WalkSights::lookAtOwnKeyboard(target, result.seen);
            Walker(target, result, messages).walk();
        };
    }

    // Opens `window` from the opener as its menu does, walks it (`act`, the key walk by
    // default), closes it by Esc and checks that the opener has the keyboard again.
    WindowWalk walkWindow(const ProgramWindow &window, const Act &act = {})
    {
        WindowWalk result;
        result.name = window.name;
        result.caption = window.caption;
        QElapsedTimer clock;
        clock.start();
        opener.takeKeyboard();
        QSet<QWidget *> before;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                before.insert(widget);
        QPointer<QWidget> walked;
        bool walking = false;
        bool done = false;
        const auto walkIt = [&](QWidget &target) {
            walked = &target;
            walking = true;
            result.windowClass = QString::fromLatin1(target.metaObject()->className());
            (act ? act : walkByKeys())(target, result);
            walking = false;
            done = true;
            if (walked && walked->isVisible()) {
                walked->close();
                if (walked && walked->isVisible())
                    walked->hide();
            }
        };
        // The window opened, and every prompt that comes over it, met as they show.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            noteSearchClosed();
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == walked || before.contains(modal))
                return;
            if (!walked && !done) {
                walked = modal;
                QTimer::singleShot(0, modal, [&, modal] { walkIt(*modal); });
                return;
            }
            // A prompt: left by Esc, as a person leaves it; in a search a box's exit opened, the
            // person picks the row it shows with Enter.
            const QPointer<QWidget> prompt(modal);
            // The keys sent to a search are on their way (they left it open, when they have not
            // closed it in half a second).
            const bool keysLeftOpen = prompt == searchKeyed;
            if (keysLeftOpen && !searchKeysSent.hasExpired(500))
                return;
            searchKeyed = nullptr;
            searchKeysSent.invalidate();
            const QString promptClass = QString::fromLatin1(modal->metaObject()->className());
            if (!keysLeftOpen)
                prompts.append(promptClass);
            // The person acts on the prompt once the display has given it the keyboard (a display
            // that activates no window shown has it given here).
            const auto promptActive = [&prompt] {
                return !prompt || QApplication::activeWindow() == prompt;
            };
            if (!QTest::qWaitFor(promptActive, 500))
                for (QDeadlineTimer deadline(1000); !promptActive() && !deadline.hasExpired();) {
                    QApplication::setActiveWindow(prompt);
                    QTest::qWait(5);
                }
            if (!prompt)
                return;
            const auto pressOnPrompt = [&](Qt::Key key) {
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus && focus->window() == prompt ? focus : prompt.data(), key);
                TestSupport::settle();
            };
            // The person picks a row by keys where the search has the keyboard: the next one
            // (or the one shown), Enter.
            if (searches().contains(promptClass) && !keysLeftOpen) {
                // Under X11 the keys come through the display, as the person's do: the search's
                // own loop takes them and ends as Enter closes it, and the display's activation
                // of the window under it comes after the box's exit has gone on.
                if (sendThroughDisplay({QStringLiteral("Down"), QStringLiteral("Return")})) {
                    searchKeyed = prompt;
                    searchKeysSent.start();
                    return;
                }
                pressOnPrompt(Qt::Key_Down);
                if (prompt && prompt->isVisible())
                    pressOnPrompt(Qt::Key_Return);
                if (!prompt || !prompt->isVisible())
                    ++searchesPicked;
            }
            if (prompt && prompt->isVisible())
                pressOnPrompt(Qt::Key_Escape);
            if (prompt && prompt->isVisible()) {
                result.found.append({QStringLiteral("prompt"),
                                     {Miss::PromptKeepsEsc, QString::fromLatin1(
                                          prompt->metaObject()->className()), QString()}});
                prompt->close();
                if (prompt && prompt->isVisible())
                    prompt->hide();
            }
        });
        watch.start();
        Platform::runReportingErrors(window.open);
        TestSupport::settle();
        // A window shown without waiting (modeless) is walked now.
        if (!done && !walked) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && !before.contains(widget) && widget != &opener
                    && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip) {
                    walkIt(*widget);
                    break;
                }
            }
        }
        watch.stop();
        if (done) {
            for (int wait = 0; wait < 50 && !opener.hasKeyboard(); ++wait)
                QTest::qWait(5);
            result.keyboardBack = opener.hasKeyboard();
            if (!*result.keyboardBack)
                result.found.append(
                    {QStringLiteral("closed"),
                     {Miss::KeyboardNotBack, TestSupport::nearestName(QApplication::focusWidget()),
                      QStringLiteral("%1active: %2").arg(openWindows(),
                          QApplication::activeWindow()
                              ? QString::fromLatin1(
                                    QApplication::activeWindow()->metaObject()->className())
                              : QStringLiteral("none"))}});
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && !before.contains(widget) && widget != &opener
                && widget->windowType() != Qt::ToolTip) {
                result.found.append({QStringLiteral("closed"),
                                     {Miss::StaysOpen,
                                      QString::fromLatin1(widget->metaObject()->className()),
                                      QString()}});
                widget->close();
                widget->hide();
            }
        }
        TestSupport::settle();
        result.prompts = prompts + messages.take();
        result.messages = messages.takeMessages();
        prompts.clear();
        result.milliseconds = clock.elapsed();
        return result;
    }

    // Opens `window` again and looks at it as walksights.h tells, with the program's own
    // searches; what the looks saw, and the messages shown meanwhile, go into `walk`.
    void lookAt(const ProgramWindow &window, WindowWalk &walk)
    {
        useProgramSearches();
        const auto walkSearches = qScopeGuard([this] { useWalkSearches(); });
        const TestSupport::WalkSights::Walk told{
            [this] { return messages.count(); },
            [this](qsizetype shown) { return messages.since(shown); },
            [this] { return noteSearchClosed(); }};
        WindowWalk looked = walkWindow(window, [&told](QWidget &target, WindowWalk &result) {
            if (!QTest::qWaitForWindowActive(&target, 5000))
                QApplication::setActiveWindow(&target);
            TestSupport::settle();
            TestSupport::WalkSights::lookAtText(target, result.seen);
            TestSupport::WalkSights::lookAtEmptyGrids(target, result.seen);
            TestSupport::WalkSights::lookAtPageKeys(target, result.seen);
            if (target.isVisible())
                TestSupport::WalkSights::TypingLook(target, result.seen, told).look();
        });
        const QList<TestSupport::WalkSights::Finding> walked = walk.seen.found;
        walk.seen = looked.seen;
        walk.seen.found = walked + looked.seen.found;
        walk.messages += looked.messages;
        walk.milliseconds += looked.milliseconds;
        for (const auto &[mode, found] : std::as_const(looked.found))
            if (found.miss == Miss::StaysOpen)
                walk.found.append({QStringLiteral("looked at"), found});
    }

    // Opens `window` again, starts a new record and fills it by Enter from its first box
    // (enterpath.h), with the program's own searches; what the look saw, and the messages shown
    // meanwhile, go into `walk`.
    void walkEnterPath(const ProgramWindow &window, WindowWalk &walk)
    {
        useProgramSearches();
        const auto walkSearches = qScopeGuard([this] { useWalkSearches(); });
        const TestSupport::WalkSights::Walk told{
            [this] { return messages.count(); },
            [this](qsizetype shown) { return messages.since(shown); },
            [this] { return noteSearchClosed(); }};
        WindowWalk walked = walkWindow(window, [&told](QWidget &target, WindowWalk &result) {
            if (!QTest::qWaitForWindowActive(&target, 5000))
                QApplication::setActiveWindow(&target);
            TestSupport::settle();
            if (target.isVisible())
                TestSupport::WalkSights::EnterPathLook(target, result.seen, told).look();
        });
        TestSupport::WalkSights::Seen &seen = walk.seen;
        seen.enterInputs += walked.seen.enterInputs;
        seen.enterReached += walked.seen.enterReached;
        seen.enterTyped += walked.seen.enterTyped;
        seen.enterStored += walked.seen.enterStored;
        walk.paths << QStringLiteral("new Enter: ") + walked.seen.enterPath;
        seen.found += walked.seen.found;
        walk.messages += walked.messages;
        walk.milliseconds += walked.milliseconds;
        for (const auto &[mode, found] : std::as_const(walked.found))
            if (found.miss == Miss::StaysOpen)
                walk.found.append({QStringLiteral("walked by Enter"), found});
    }

    // Fails on every miss of `walk` not named in the lists; prints its row when asked.
    void judge(const WindowWalk &walk)
    {
        const bool table = qEnvironmentVariableIsSet("DAFATIR_KEY_TABLE");
        SCOPED_TRACE(QStringLiteral("%1 %2 (%3)")
                         .arg(walk.name, walk.windowClass, walk.caption)
                         .toStdString());
        if (table) {
            QStringList controls, tab, traps;
            for (const ModeWalk &mode : walk.modes) {
                controls << QString::number(mode.controls);
                tab << QStringLiteral("%1/%2").arg(mode.reachedByTab).arg(mode.reachedByBacktab);
                traps << QString::number(mode.traps);
            }
            const auto yesNo = [](const std::optional<bool> &value) {
                return value ? (*value ? "yes" : "NO") : "-";
            };
            using TestSupport::WalkSights::Sight;
            const auto sightings = [&walk](Sight sight) {
                return int(std::count_if(walk.seen.found.cbegin(), walk.seen.found.cend(),
                                         [sight](const auto &found) { return found.sight == sight; }));
            };
            std::printf("| %s %s | %s | %s | %s | %s | %s | %s | %d/%d %d | %d %d | %d | %d %d "
                        "| %d | %d %d %d %d | %d/%d %d/%d %d | %d | %lld ms\n",
                        qPrintable(walk.name), qPrintable(walk.caption),
                        qPrintable(walk.windowClass), qPrintable(controls.join(QLatin1Char(' '))),
                        qPrintable(tab.join(QLatin1Char(' '))),
                        qPrintable(traps.join(QLatin1Char(' '))), yesNo(walk.escCloses),
                        yesNo(walk.keyboardBack), walk.seen.boxesStored, walk.seen.boxesTyped,
                        sightings(Sight::TypedValue), walk.seen.searches,
                        sightings(Sight::SearchPick), sightings(Sight::Message),
                        walk.seen.emptyGrids, sightings(Sight::EmptyGrid),
                        sightings(Sight::OwnKeyboard), sightings(Sight::LatinWord),
                        sightings(Sight::Negative), sightings(Sight::Decimals),
                        sightings(Sight::CutCaption), walk.seen.enterReached,
                        walk.seen.enterInputs, walk.seen.enterStored, walk.seen.enterTyped,
                        sightings(Sight::EnterPath), sightings(Sight::PageKeys),
                        static_cast<long long>(walk.milliseconds));
        }
        QStringList unnamed;
        for (const auto &[mode, found] : walk.found) {
            const NamedMiss *intended = namedIn(intendedExclusions(), walk, mode, found);
            const QString line = QStringLiteral("%1 %2: %3 %4")
                                     .arg(mode, QString::fromLatin1(missName(found.miss)),
                                          found.control, found.detail)
                                     .trimmed();
            if (table)
                std::printf("    %s%s\n", qPrintable(line), intended ? " (intended)" : "");
            if (!intended)
                unnamed << line;
        }
        for (const TestSupport::WalkSights::Finding &found : walk.seen.found) {
            const NamedSighting *intended = namedSighting(intendedSightings(), walk, found);
            if (!intended)
                intended = namedSighting(enterPassesOnPurpose(), walk, found);
            const NamedSighting *left = namedSighting(sightingsLeft(), walk, found);
            const QString line = QStringLiteral("%1: %2 %3")
                                     .arg(QString::fromLatin1(sightName(found.sight)),
                                          found.control, found.detail)
                                     .trimmed();
            if (table)
                std::printf("    %s%s\n", qPrintable(line),
                            intended ? " (intended)" : left ? " (left)" : "");
            if (!intended && !left)
                unnamed << line;
        }
        EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(QLatin1Char('\n')));
        if (table && !walk.refusals.isEmpty())
            std::printf("    refused: %s\n", qPrintable(walk.refusals.join(QStringLiteral(" | "))));
        if (qEnvironmentVariableIsSet("DAFATIR_KEY_PATHS"))
            for (const QString &path : walk.paths)
                std::printf("    %s\n", qPrintable(path));
        if (table && !walk.prompts.isEmpty())
            std::printf("    came up: %s\n", qPrintable(walk.prompts.join(QStringLiteral(" | "))));
    }

    // Sends `keys` (X key names) to the window with the display's keyboard, as the person types
    // them; false where the display is not X11 or no key sender is installed.
    static bool sendThroughDisplay(const QStringList &keys)
    {
        static const QString sender = TestSupport::WalkSights::displayActivatesWindows()
            ? QStandardPaths::findExecutable(QStringLiteral("xdotool")) : QString();
        return !sender.isEmpty()
            && QProcess::execute(sender, QStringList{QStringLiteral("key")} + keys) == 0;
    }

    // A search sent its keys through the display counts as picked once they have closed it.
    int noteSearchClosed()
    {
        if (searchKeysSent.isValid() && (!searchKeyed || !searchKeyed->isVisible())) {
            ++searchesPicked;
            searchKeysSent.invalidate();
            searchKeyed = nullptr;
        }
        return searchesPicked;
    }

    EscapeAnswers messages;
    int searchesPicked = 0;
    // The search last sent its keys through the display, and when.
    QPointer<QWidget> searchKeyed;
    QElapsedTimer searchKeysSent;
    Platform::MessageServiceScope scope{&messages};
    std::unique_ptr<TDmAc> accounting;
    std::unique_ptr<TFrmPreview> preview;
    Opener opener;
    QStringList prompts;
};

TEST_P(KeyboardWalk, EveryWindowIsWalkedByKeysAlone)
{
    const QList<ProgramWindow> windows =
        TestSupport::everyProgramWindow(*dm, s("الشركة الأولى"), true, &opener);
    QStringList only = qEnvironmentVariable("DAFATIR_KEY_WINDOWS").split(
        QLatin1Char(','), Qt::SkipEmptyParts);
    if (!only.isEmpty() && GetParam() != 0)
        return;   // the windows asked for are walked once
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const ProgramWindow &window = windows.at(i);
        if (only.isEmpty() ? i % Groups != GetParam() : !only.contains(window.name))
            continue;
        WindowWalk walk = walkWindow(window);
        lookAt(window, walk);
        // A window that starts a new record is filled by Enter too.
        if (std::any_of(walk.modes.cbegin(), walk.modes.cend(),
                        [](const ModeWalk &mode) { return mode.mode == QLatin1String("new"); }))
            walkEnterPath(window, walk);
        unexpectedMessages(walk);
        judge(walk);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, KeyboardWalk, ::testing::Range(0, KeyboardWalk::Groups));

// The text look finds on a window what a person misreads, and passes what reads right: each
// label of the window below is one case, named by its row.
TEST(KeyboardWalkLooks, TextIsReadAsAPersonReadsIt)
{
    using TestSupport::WalkSights::Sight;
    const struct
    {
        const char *text;
        std::optional<Sight> sight;
    } cases[] = {
        {"Heading", Sight::LatinWord},
        {"إقفال Lock", Sight::LatinWord},
        {"حفظ F8 أو Esc للخروج", {}},
        {"/tmp/books_1/GroupsUsers.mdb", {}},
        {"-41.80", {}},
        {"150.80-", Sight::Negative},
        {"الرصيد -287", Sight::Negative},
        {"13-12-2026", {}},
        {"1,200.50", {}},
        {"0.416666666666667", Sight::Decimals},
        {"اسم المستند كما يقرؤه الناس في القائمة", Sight::CutCaption},
    };
    QWidget window;
    window.setWindowTitle(QStringLiteral("نافذة"));
    auto *layout = new QVBoxLayout(&window);
    for (int row = 0; row < int(std::size(cases)); ++row) {
        auto *label = new QLabel(QString::fromUtf8(cases[row].text), &window);
        label->setObjectName(QStringLiteral("case%1").arg(row));
        layout->addWidget(label);
    }
    // The last caption is given less room than it takes, in a window narrower than the screen.
    window.findChild<QLabel *>(QStringLiteral("case%1").arg(std::size(cases) - 1))->setFixedWidth(60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TestSupport::WalkSights::Seen seen;
    TestSupport::WalkSights::lookAtText(window, seen);
    qsizetype placed = 0;
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].text);
        const QString name = QStringLiteral("case%1").arg(row);
        QList<Sight> found;
        for (const auto &finding : std::as_const(seen.found))
            if (finding.control == name || finding.detail.contains(name + QLatin1Char(':')))
                found.append(finding.sight);
        placed += found.size();
        EXPECT_EQ(found, cases[row].sight ? QList<Sight>{*cases[row].sight} : QList<Sight>{});
    }
    EXPECT_EQ(placed, seen.found.size()) << "a finding on no case's label";
}

// The keyboard look finds a window that leaves the keyboard with the window it was opened from,
// and passes one that takes it. Under X11 only, where windows are activated as on a desktop.
TEST(KeyboardWalkLooks, AWindowOpenedTakesTheKeyboardItself)
{
    if (!TestSupport::WalkSights::displayActivatesWindows())
        GTEST_SKIP() << "the display activates every window shown";
    Opener opener;
    for (const bool takesIt : {false, true}) {
        SCOPED_TRACE(takesIt ? "takes the keyboard" : "leaves it to the opener");
        opener.takeKeyboard();
        ASSERT_TRUE(opener.hasKeyboard());
        QWidget window;
        new QLineEdit(&window);
        // A window opened over one holding the keyboard is handed it (KeyboardHolder) unless it
        // is shown without activating: such a window stands for one that leaves the keys behind.
        window.setAttribute(Qt::WA_ShowWithoutActivating, !takesIt);
        window.show();
        if (takesIt)
            window.activateWindow();
        TestSupport::WalkSights::Seen seen;
        TestSupport::WalkSights::lookAtOwnKeyboard(window, seen);
        EXPECT_EQ(seen.found.size(), takesIt ? 0 : 1);
        for (const auto &finding : std::as_const(seen.found))
            EXPECT_EQ(finding.sight, TestSupport::WalkSights::Sight::OwnKeyboard) << qPrintable(finding.detail);
        window.close();
    }
}
