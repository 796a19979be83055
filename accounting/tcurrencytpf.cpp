/*
 * Builds the window that maintains the currency list and turns its buttons, keys and focus changes
 * into work on one shared dataset, DataModule1->TCurType. The edit boxes and the grid are bound to
 * that same dataset, so its current row and its state (browsing, inserting or editing) decide what
 * the handlers do. Adding, editing and saving check the user's right first; the steps themselves
 * go to Core::FormButtonAction, mostly through run(). A new code is checked when the focus leaves
 * its box and again on saving. The dataset is opened at the first show and closed with the window.
 */
#include "tcurrencytpf.h"

#include "currencyrules.h"

#include "core/docrights.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Fetched from DataModule1 at each use, so DataModule1 must exist before the window is built and
// until it has closed.
Platform::Dataset &currencies()
{
    return DataModule1->TCurType;
}

} // namespace

TCurrencyTpF::TCurrencyTpF(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("CurrencyTpF"));
    setWindowTitle(text("أنواع العملات"));

    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGroupBox(this);
    auto *form = new QGridLayout(fields);
    layout->addWidget(fields);
    int placed = 0;
    // Places the fields two to a line, each taking a label column and a box column. The fourth
    // field, for example, has placed = 3, which gives row 1, label column 2 and box column 3. The
    // counter is captured by reference, so the lambda is usable only inside this constructor.
    auto edit = [this, form, fields, &placed](const char *name, const char *field,
                                              const char *caption) {
        auto *control = new Platform::DataEdit(fields);
        control->setObjectName(QString::fromLatin1(name));
        control->setDataField(&currencies(), QString::fromLatin1(field));
        const int row = placed / 2;
        const int column = (placed % 2) * 2;
        form->addWidget(new QLabel(text(caption), fields), row, column);
        form->addWidget(control, row, column + 1);
        ++placed;
        return control;
    };
    DbEdit1 = edit("DbEdit1", "Cur_Code", "رقم العملة");
    DbEdit1->setMaxLength(3);
    Core::setNumberInput(DbEdit1, Core::NumberInput::Whole);
    DBEdit2 = edit("DBEdit2", "Cur_Desc", "اسم العملة");
    DBEdit3 = edit("DBEdit3", "Cur_Short", "الاختصار لاتيني");
    DBEdit3->setLatinInput(true);
    DBEdit4 = edit("DBEdit4", "Cur_Frctn", "عدد الكسور");
    DBEdit4->setMaxLength(1);
    Core::setNumberInput(DBEdit4, Core::NumberInput::Whole);
    DBEdit5 = edit("DBEdit5", "Cur_FrDesc", "اسم الكسر");
    DBEdit6 = edit("DBEdit6", "Cur_FrDEng", "اسم الكسر لاتيني");
    DBEdit6->setLatinInput(true);

    DBGrid1 = new Platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shares the dataset of the edit boxes, so choosing a row here also changes what the
    // boxes show.
    DBGrid1->setDataset(&currencies());
    DBGrid1->setColumns({QStringLiteral("Cur_Code"), QStringLiteral("Cur_Desc"),
                         QStringLiteral("Cur_Short"), QStringLiteral("Cur_Frctn"),
                         QStringLiteral("Cur_FrDesc")});
    DBGrid1->setColumnTitle(QStringLiteral("Cur_Code"), text("رقم العملة"));
    DBGrid1->setColumnTitle(QStringLiteral("Cur_Desc"), text("اسم العملة"));
    DBGrid1->setColumnTitle(QStringLiteral("Cur_Short"), text("الاختصار"));
    DBGrid1->setColumnTitle(QStringLiteral("Cur_Frctn"), text("عدد الكسور"));
    DBGrid1->setColumnTitle(QStringLiteral("Cur_FrDesc"), text("اسم الكسر"));
    // Changes go through the boxes and buttons, where the rights and the code are checked; typing
    // in the grid would bypass that.
    DBGrid1->setReadOnly(true);
    DBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    DBGrid1->setKeepsColumnsWholeUpToScreen(true);
    layout->addWidget(DBGrid1, 1);

    const struct { const char *name; const char *caption; } captions[] = {
        {"BNew", "جديد"}, {"BEdit", "تعديل"}, {"Bsave", "حفظ"}, {"BCancel", "تجاهل"},
        {"BDel", "حذف"}, {"bfirst", "الأول"}, {"BPrior", "السابق"}, {"BNext", "التالي"},
        {"BLast", "الأخير"}, {"BClose", "خروج"},
    };
    QList<QPushButton *> buttons;
    for (const auto &button : captions)
        buttons.append(addButton(button.name, button.caption));
    layout->addLayout(buttonLines(buttons));
    findButton(QStringLiteral("BCancel"))->setToolTip(text("تجاهل"));

    connect(findButton(QStringLiteral("BNew")), &QAbstractButton::clicked, this,
            [this] { BNewClick(); });
    connect(findButton(QStringLiteral("BEdit")), &QAbstractButton::clicked, this,
            [this] {
                // The rights check comes first inside the same guarded call, so a refusal leaves
                // the form out of edit mode.
                Platform::runReportingErrors([this] {
                    Core::RequireDocAction(RightsType, Core::DocAction::Edit);
                    Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
                });
            });
    connect(findButton(QStringLiteral("Bsave")), &QAbstractButton::clicked, this,
            [this] { BSaveClick(); });
    connect(findButton(QStringLiteral("BDel")), &QAbstractButton::clicked, this,
            [this] { BDelClick(); });
    // A currency being added or changed can be abandoned as soon as it is started.
    Core::ConnectCancelButton(*this, currencies());
    // Button names and engine actions differ in letter case (bfirst runs "BFirst"), hence the
    // pairs. The same holds for saving, where the button is "Bsave" and the action "BSave".
    const struct { const char *name; const char *action; } moves[] = {
        {"bfirst", "BFirst"}, {"BPrior", "BPrior"}, {"BNext", "BNext"}, {"BLast", "BLast"}};
    // The lambda keeps only the action pointer. It stays valid after this array is gone because it
    // points to a string literal.
    for (const auto &move : moves)
        connect(findButton(QString::fromLatin1(move.name)), &QAbstractButton::clicked, this,
                [this, action = move.action] { run(action); });
    connect(findButton(QStringLiteral("BClose")), &QAbstractButton::clicked, this,
            &QWidget::close);
    resize(720, 460);
    // Runs last, when the controls and their object names are all in place.
    Core::MyOnFormCreate(this);
}

TCurrencyTpF::~TCurrencyTpF() = default;

// Hands an action to the form button engine and reports its errors here. Nothing is returned, so a
// caller cannot tell whether the action succeeded.
void TCurrencyTpF::run(const char *action)
{
    Platform::runReportingErrors([this, action] {
        Core::FormButtonAction(currencies(), *this, QString::fromLatin1(action));
    });
}

void TCurrencyTpF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // A window can receive further show events, for example when it is restored after being
    // minimized. Only the first one may run the engine's "Show" action, or an entry in progress
    // could be disturbed.
    if (m_shown)
        return;
    // Set before the dataset is opened, so a failed opening is reported once and not tried again
    // at the next show event.
    m_shown = true;
    Platform::runReportingErrors([this] {
        // The dataset belongs to the data module and may already be open.
        if (!currencies().isActive())
            currencies().open();
        Core::FormButtonAction(currencies(), *this, QStringLiteral("Show"));
    });
}

void TCurrencyTpF::BNewClick()
{
    // Without the right to add, nothing has changed yet: no new row is started and the focus stays
    // where it was.
    if (!Platform::runReportingErrors(
            [] { Core::RequireDocAction(RightsType, Core::DocAction::Add); }))
        return;
    run("BNew");
    DbEdit1->setFocus();
}

void TCurrencyTpF::BSaveClick()
{
    // F8 in the code box checks the code as leaving it would; a click has already left it.
    const bool inCode = DbEdit1->hasFocus();
    // Pending input must reach the dataset first, because the checks below read the field and the
    // state, not the boxes.
    if (!commitEdits())
        return;
    if (currencies().state() == Platform::DatasetState::Insert) {
        if (inCode && !codeLeft())
            return;
        // Clicking the button moves the focus out of the code box, but a refusal in codeLeft does
        // not stop the click. The code is therefore tested again here: an empty one, or 2 when
        // currency 2 is already held, returns to the box and nothing is saved.
        const QString code = currencies().field(QStringLiteral("Cur_Code")).asString().trimmed();
        if (code.isEmpty() || Accounting::CurrencyRules(*DataModule1).exists(code.toInt())) {
            DbEdit1->setFocus();
            return;
        }
    }
    // The state decides which right is needed: Add for a new row, Edit for a changed one. While
    // merely browsing, no right is asked for.
    const bool adding = currencies().state() == Platform::DatasetState::Insert;
    if (currencies().isEditing()
        && !Platform::runReportingErrors([adding] {
               Core::RequireDocAction(RightsType,
                                      adding ? Core::DocAction::Add : Core::DocAction::Edit);
           }))
        return;
    run("BSave");
}

void TCurrencyTpF::BDelClick()
{
    Platform::runReportingErrors([this] {
        if (currencies().isEmpty())
            return;
        Core::RequireDocAction(RightsType, Core::DocAction::Edit);
        const int code = currencies().field(QStringLiteral("Cur_Code")).asInt();
        // An empty text means that the currency may be deleted; otherwise it is the reason to
        // show.
        const QString refusal = Accounting::CurrencyRules(*DataModule1).deleteRefusal(code);
        // The local currency ends here, before the engine's "BDel" action. The other outcomes,
        // including a refusal or an unconfirmed deletion, go on to that action.
        if (code == 1) {
            Platform::messages().showMessage(refusal);
            return;
        }
        if (!refusal.isEmpty()) {
            Platform::messages().showMessage(refusal);
        } else if (Platform::messages().confirm(text("هل تريد حذف هذا السجل "),
                                                text("تأكيد الحذف"))) {
            currencies().deleteRecord();
        }
        Core::FormButtonAction(currencies(), *this, QStringLiteral("BDel"));
    });
}

// Leaving the code of a currency being added: an empty code or one already held is refused and
// the focus goes back; a new code may be saved.
bool TCurrencyTpF::codeLeft()
{
    // Read from the box itself, so the check does not depend on the value having reached the
    // dataset.
    const QString code = DbEdit1->text().trimmed();
    if (code.isEmpty()) {
        Platform::messages().showMessage(text("يجب تسجيل الرقم"));
        DbEdit1->setFocus();
        return false;
    }
    if (Accounting::CurrencyRules(*DataModule1).exists(Platform::typedInt(code))) {
        DbEdit1->setFocus();
        return false;
    }
    findButton(QStringLiteral("Bsave"))->setEnabled(true);
    return true;
}

bool TCurrencyTpF::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow); the fields' exits and Esc are
    // handled here.
    if (event->type() == QEvent::KeyPress && isVisible() && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && !(static_cast<QKeyEvent *>(event)->modifiers() & ~Qt::KeypadModifier)
        && currencies().isEditing()) {
        // Esc abandons the currency being added or changed, as "تجاهل" does; once browsing,
        // the next Esc closes the window.
        if (QAbstractButton *cancel = findButton(QStringLiteral("BCancel")); cancel->isEnabled())
            cancel->click();
        // The key is consumed even when the cancel button is disabled, so Esc does not reach the
        // window's own handling while a row is being edited.
        return true;
    }
    if (event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup does not count as leaving a field, and
        // neither does a move that isFocusGoingToAbandon reports. Otherwise someone cancelling a
        // new currency would first be told that its code is missing.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !isFocusGoingToAbandon();
        const bool adding = currencies().state() == Platform::DatasetState::Insert;
        // The code is checked only for a new row. Leaving the name box enables saving for new and
        // changed rows alike.
        if (left && adding && watched == DbEdit1)
            codeLeft();
        else if (left && watched == DBEdit2 && currencies().isEditing())
            findButton(QStringLiteral("Bsave"))->setEnabled(true);
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TCurrencyTpF::closeEvent(QCloseEvent *event)
{
    // An unfinished row is cancelled, not saved, before the local decimals are applied and the
    // dataset is closed. An error in one of these steps skips the later ones, but the base class
    // still handles the event.
    Platform::runReportingErrors([] {
        if (currencies().isEditing())
            currencies().cancel();
        Accounting::CurrencyRules(*DataModule1).applyLocalDecimals();
        currencies().close();
    });
    Platform::FormWindow::closeEvent(event);
}
