/*
 * Describes the loan record to PayrollRecordWindow and adds checks that run when a box is left.
 * The event filter turns an exit into loanNumberLeft() or employeeLeft(), and a double click on
 * the employee number into pickEmployee(). Both checks ask the database through the DM_WORKERS
 * connection and answer with a message, the focus and a bool.
 */
#include "twqardff.h"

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

// QNum, WNum and QDate are looked up again with control() further down, so renaming one here means
// changing those calls too.
PayrollRecordWindow::Design loanDesign()
{
    return {"WQardFF",
            "تسجيل قرض موظف",
            "WQard",
            {{"QNum", "رقم القرض", Input::Whole}, {"WNum", "رقم الموظف", Input::Whole},
             {"WorkerName", "اسم الموظف", Input::Shown}, {"QDate", "تاريخ القرض", Input::Date},
             {"QAmnt", "مبلغ القرض", Input::Amount}, {"KistAm", "مبلغ القسط", Input::Amount},
             {"PayedAm", "مبلغ مسدد", Input::Shown}, {"StillAm", "مبلغ متبقي", Input::Shown}},
            {{"QNum", "رقم القرض", Input::Whole, 70}, {"WNum", "رقم الموظف", Input::Whole, 80},
             {"WorkerName", "اسم الموظف", Input::Shown, 250},
             {"QDate", "تاريخ القرض", Input::Date, 95}, {"QAmnt", "مبلغ القرض", Input::Amount, 85},
             {"KistAm", "مبلغ القسط", Input::Amount, 80},
             {"PayedAm", "مبلغ مسدد", Input::Amount, 80},
             {"StillAm", "مبلغ متبقي", Input::Amount, 80},
             {"LPayDate", "ت.أخر تسديد", Input::Date, 95}},
            {QStringLiteral("TWORKER"), QStringLiteral("WQard")}};
}

} // namespace

TWQardFF::TWQardFF(QWidget *parent)
    : PayrollRecordWindow(loanDesign(), parent)
{
    control("WNum")->setToolTip(s("نقرتان للبحث"));
}

QWidget *TWQardFF::editFocus() const
{
    return control("QDate");
}

void TWQardFF::showEvent(QShowEvent *event)
{
    PayrollRecordWindow::showEvent(event);
    // No first-show flag guards this jump: it runs at each show while the tag is 2, and moves the
    // DM_WORKERS->WQard dataset itself.
    if (tag() == 2)
        Platform::runReportingErrors([] {
            DM_WORKERS->WQard.locate(s("QNum"), DM_WORKERS->PickedWorkerNo);
        });
}

bool TWQardFF::loanNumberLeft()
{
    auto *edit = static_cast<Platform::DataEdit *>(control("QNum"));
    const QString typed = edit->text().trimmed();
    if (typed.isEmpty()) {
        edit->setFocus();
        return false;
    }
    // A valid result means some row already has the number. The query does not leave out the
    // loan's own row, so it suits only a loan not stored yet; eventFilter() calls it in the Insert
    // state alone.
    if (DM_WORKERS->connection()
            .scalar(s("SELECT QNum FROM WQard WHERE QNum = :q"),
                    {{s("q"), Platform::typedWholeNumber(typed)}})
            .isValid()) {
        Platform::messages().showMessage(s("تكرار رقم القرض"));
        edit->setFocus();
        return false;
    }
    return true;
}

bool TWQardFF::employeeLeft()
{
    auto *edit = static_cast<Platform::DataEdit *>(control("WNum"));
    Platform::Dataset &loans = table();
    if (edit->text().trimmed().isEmpty()) {
        // The result is false even after a pick, so the picked number is not checked in this call.
        if (loans.isEditing())
            pickEmployee();
        return false;
    }
    const qint64 number = Platform::typedWholeNumber(edit->text());
    if (!isEmployee(number)) {
        Platform::messages().showMessage(s("رقم الموظف غير مسجل"));
        edit->setFocus();
        return false;
    }
    // The row being changed must not count as the employee's other loan. Editing SenNo 12 with 300
    // still open passes, while a second row with 50 open refuses it. A new row has no key yet, so
    // -1 stands in.
    const qint64 self = loans.state() == Platform::DatasetState::Insert
        ? -1
        : loans.field(s("SenNo")).asLongLong();
    // Repaid loans (StillAm 0) do not block a new one.
    if (loans.isEditing()
        && DM_WORKERS->connection()
               .scalar(s("SELECT 1 FROM WQard WHERE WNum = :w AND StillAm > 0 AND SenNo <> :k"),
                       {{s("w"), number}, {s("k"), self}})
               .isValid()) {
        Platform::messages().showMessage(s("يوجد على الموظف غير مسدد، لا يمكن تسجيل قرض جديد"));
        edit->setFocus();
        return false;
    }
    return true;
}

void TWQardFF::pickEmployee()
{
    pickEmployeeInto("WNum");
}

bool TWQardFF::eventFilter(QObject *watched, QEvent *event)
{
    if (isVisible() && table().isActive() && !isFocusGoingToAbandon()) {
        if (isFieldExit(event)) {
            // The bool results are dropped here: the checks move the focus themselves, and the
            // exit event still goes on to the base class.
            if (watched == control("QNum") && table().state() == Platform::DatasetState::Insert)
                Platform::runReportingErrors([this] { loanNumberLeft(); });
            else if (watched == control("WNum") && table().isEditing())
                Platform::runReportingErrors([this] { employeeLeft(); });
        } else if (event->type() == QEvent::MouseButtonDblClick && watched == control("WNum")
                   && table().isEditing()) {
            Platform::runReportingErrors([this] { pickEmployee(); });
            // The double click ends here, so the box does not also handle it.
            return true;
        }
    }
    return PayrollRecordWindow::eventFilter(watched, event);
}
