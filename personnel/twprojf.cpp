/*
 * Describes the work-place window to its base class CodeFileWindow and adds two fields filled by
 * searching. The constructor passes design() to the base, then adds the account's name and the
 * number filters. A double click caught by eventFilter runs pickAccount or pickManager, which
 * write into the current row of table() without posting it.
 */
#include "twprojf.h"

#include "personnel/tdm_workers.h"
#include "personnel/tworkrsrchf.h"

#include "core/formhelpers.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "platform/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/reporterrors.h"

#include <QEvent>

namespace {

// The first list names the entry fields with their captions, the second the grid columns with
// their widths. AcDesc stands only in the second, so the constructor adds its label itself.
CodeFileWindow::Design design()
{
    return {Personnel::CodeFileRules::Kind::Project,
            "WProjF",
            "المشاريع و الأقسام",
            "TWPROJ",
            {{"code", "الرقم"}, {"desc11", "اسم المشروع"}, {"acnum", "رقم الحساب"},
             {"ProjManager", "رقم المسؤول"}, {"contact_per", "اسم المسؤول"}, {"tel", "تلفون"},
             {"address", "العنوان"}},
            {{"code", "الرقم", 60}, {"desc11", "اسم المشروع", 180}, {"ProjManager", "رقم", 60},
             {"contact_per", "اسم المسؤول", 150}, {"tel", "تلفون", 90}, {"address", "العنوان", 150},
             {"acnum", "رقم الحساب", 90}, {"AcDesc", "اسم حساب رواتب المشروع", 180}},
            "WProjects",
            "TWPROJ",
            {QStringLiteral("TWPROJ"), QStringLiteral("TFacmast")}};
}

} // namespace

TWProjF::TWProjF(QWidget *parent)
    : CodeFileWindow(design(), parent)
{
    DBGrid1->setKeepsColumnsWholeUpToScreen(true);
    auto *accountName = new Platform::DataLabel(this);
    accountName->setObjectName(QStringLiteral("AcDesc"));
    accountName->setDataField(&table(), QStringLiteral("AcDesc"));
    addControl("اسم حساب رواتب المشروع", accountName);
    // fieldEdit's result is used unchecked, so both names must stay in the design's field list.
    for (const char *field : {"acnum", "ProjManager"}) {
        Platform::DataEdit *edit = fieldEdit(field);
        Core::setNumberInput(edit, Core::NumberInput::Whole);
        edit->setToolTip(QString::fromUtf8("نقرتان للبحث"));
    }
}

void TWProjF::pickAccount()
{
    if (!Core::SearchWindows::pickAccount() || !DataModule1)
        return;
    Platform::Dataset &projects = table();
    // A row already being edited or added is left in that state; edit() is called only for one
    // that is merely shown.
    if (!projects.isEditing())
        projects.edit();
    projects.field(QStringLiteral("acnum"))
        .setValue(DataModule1->facmast.field(QStringLiteral("MS_NUM")).asLongLong());
}

void TWProjF::pickManager()
{
    if (!TWorkrSrchF::pick(2, this))
        return;
    const qint64 number = DM_WORKERS->PickedWorkerNo;
    // The number is bound as a parameter. If the query gives no value, the invalid QVariant
    // becomes an empty text and contact_per is emptied.
    const QVariant name = DM_WORKERS->connection().scalar(
        QStringLiteral("SELECT W_NAME FROM WORKER WHERE W_NUM = :n"), {{QStringLiteral("n"), number}});
    Platform::Dataset &projects = table();
    if (!projects.isEditing())
        projects.edit();
    projects.field(QStringLiteral("ProjManager")).setValue(number);
    projects.field(QStringLiteral("contact_per")).setValue(name.toString());
}

bool TWProjF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *edit = qobject_cast<Platform::DataEdit *>(watched);
        // The cast gives null for objects that are not a DataEdit, and a read-only box does not
        // open a search, so a double click cannot change a row the window keeps closed.
        if (edit && !edit->isReadOnly()) {
            if (edit == fieldEdit("acnum")) {
                Platform::runReportingErrors([this] { pickAccount(); });
                return true;
            }
            if (edit == fieldEdit("ProjManager")) {
                Platform::runReportingErrors([this] { pickManager(); });
                return true;
            }
        }
    }
    return CodeFileWindow::eventFilter(watched, event);
}
