/*
 * Describes the salary advances window to the shared payroll record window as data, and adds the
 * handling of the employee number. The design names the fields, the grid columns and their kinds.
 * The event filter watches the number field while a record is being edited and passes leaving it
 * to employeeLeft(), a double click to pickEmployee(). Both run through
 * Platform::runReportingErrors, since they start inside Qt event handling.
 */
#include "twsalfiatf.h"

#include "personnel/tdm_workers.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/reporterrors.h"

#include <QEvent>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Input = PayrollRecordWindow::Input;

PayrollRecordWindow::Design advanceDesign()
{
    return {"WSalfiatF",
            "تسجيل السلفيات",
            "TWSOLAF",
            {{"Ws_NUM", "رقم الموظف", Input::Whole}, {"WorkerName", "اسم الموظف", Input::Shown},
             {"Ws_Date", "التاريخ", Input::Date}, {"Ws_Amnt", "المبلغ", Input::Amount},
             {"Ws_NOTE", "البيان", Input::Text}},
            {{"Ws_NUM", "رقم الموظف", Input::Whole, 80},
             {"WorkerName", "اسم الموظف", Input::Shown, 200},
             {"Ws_Date", "التاريخ", Input::Date, 95}, {"Ws_Amnt", "المبلغ", Input::Amount, 100},
             {"Ws_NOTE", "البيان", Input::Text, 250}},
            {QStringLiteral("TWORKER"), QStringLiteral("TWSOLAF")}};
}

} // namespace

TWSalfiatF::TWSalfiatF(QWidget *parent)
    : PayrollRecordWindow(advanceDesign(), parent)
{
    control("Ws_NUM")->setToolTip(s("نقرتان للبحث"));
}

QWidget *TWSalfiatF::editFocus() const
{
    return control("Ws_Date");
}

void TWSalfiatF::showEvent(QShowEvent *event)
{
    PayrollRecordWindow::showEvent(event);
    // The base class handles the event first. PickedWorkerNo and OpenRecDate are read at this
    // moment, so both have to be set before the window is shown.
    if (tag() == 2)
        Platform::runReportingErrors([] {
            DM_WORKERS->TWSOLAF.locate(s("Ws_NUM;Ws_Date"),
                                       {DM_WORKERS->PickedWorkerNo, DM_WORKERS->OpenRecDate});
        });
}

bool TWSalfiatF::employeeLeft()
{
    auto *edit = static_cast<Platform::DataEdit *>(control("Ws_NUM"));
    // False comes back even when the search was opened, so true means that a typed number was
    // found.
    if (edit->text().trimmed().isEmpty()) {
        if (table().isEditing())
            pickEmployee();
        return false;
    }
    if (!isEmployee(Platform::typedWholeNumber(edit->text()))) {
        Platform::messages().showMessage(s("رقم الموظف غير مسجل"));
        edit->setFocus();
        return false;
    }
    return true;
}

void TWSalfiatF::pickEmployee()
{
    pickEmployeeInto("Ws_NUM");
}

bool TWSalfiatF::eventFilter(QObject *watched, QEvent *event)
{
    if (isVisible() && table().isActive() && !isFocusGoingToAbandon()
        && watched == control("Ws_NUM") && table().isEditing()) {
        if (isFieldExit(event))
            Platform::runReportingErrors([this] { employeeLeft(); });
        else if (event->type() == QEvent::MouseButtonDblClick) {
            Platform::runReportingErrors([this] { pickEmployee(); });
            // Consumed, so the field does not act on the double click as well; leaving the field
            // goes on to the base class whatever employeeLeft() answers.
            return true;
        }
    }
    return PayrollRecordWindow::eventFilter(watched, event);
}
