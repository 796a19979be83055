/*
 * Adapts the tax-only window to bills of an earlier year. Showing it filters the shared fbills
 * dataset on the previous-year mark, starting a document stamps that same mark on it, and saving
 * and closing go through Reports::PreviousYear.
 */
#include "toldpurcexpf.h"

#include "core/tdatamodule1.h"
#include "platform/widgets/reporterrors.h"

#include "platform/messageservice.h"
#include "platform/widgets/dataedit.h"

#include <QEvent>
#include <QGroupBox>
#include <QPushButton>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TOldPurcExpF::TOldPurcExpF(QWidget *parent)
    : TVatKaedF("OldPurcExpF", "مشتريات ومصروفات سنة سابقة", parent)
{
    PeriodGroup->hide();
    BEdit->hide();
}

TOldPurcExpF::~TOldPurcExpF() = default;

void TOldPurcExpF::documentShown()
{
    TDataModule1 &dm = *DataModule1;
    dm.fbills.setFilter(s("bl_type=") + QString::number(dm.DocType) + s(" and bl_car = '")
                        + Reports::PreviousYear::mark() + s("'"));
    const QVariant name = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("Desc"));
    setWindowTitle(name.toString() + s(" سنة سابقة"));
    refreshList();
}

void TOldPurcExpF::documentStarted()
{
    // The base class starts the document first; the mark written after it is what the filter in
    // documentShown() matches.
    TVatKaedF::documentStarted();
    DataModule1->fbills.field(s("Bl_Car")).setValue(Reports::PreviousYear::mark());
}

void TOldPurcExpF::saveDocument(Core::TAcntKaed &)
{
    Reports::PreviousYear::Save();
    // Queued, so the list is refilled from the event loop and not in the middle of the save; it
    // reports its own errors there.
    QMetaObject::invokeMethod(this, [this] {
        Platform::runReportingErrors([this] { refreshList(); });
    }, Qt::QueuedConnection);
}

Documents::BillCloseResult TOldPurcExpF::closeDocument(Core::TAcntKaed &)
{
    return Reports::PreviousYear::Close();
}

bool TOldPurcExpF::eventFilter(QObject *watched, QEvent *event)
{
    const bool leavingAccount = watched == DbeAcNum && event->type() == QEvent::FocusOut
        && isEditing() && !isFocusGoingToAbandon() && !m_leavingField;
    // The conditions above are read before this call, which may itself change the focus or the
    // editing state.
    const bool handled = TVatKaedF::eventFilter(watched, event);
    if (leavingAccount)
        Platform::runReportingErrors([this] {
            if (!Reports::PreviousYear::DuplicatesAnother())
                return;
            Platform::messages().critical(s("تكرار .. رقم الفاتورة ورقم الحساب"), s("خطأ"));
            DbeAcNum->setFocus();
        });
    return handled;
}
