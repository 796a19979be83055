/*
 * Edits the rights of one user at a time in three side-by-side areas: the users with their flags,
 * the rights per document, and the rights per report. The check boxes are bound to columns of
 * TUsers, while the other two grids show the documentRights and reportRights datasets held by
 * m_rights. The rights tables are opened at the first showing, changed through the bound widgets
 * and the buttons, and posted and closed when the window closes. Closing depends on that last
 * step: if saving fails, the window stays open.
 */
#include "tfindetf.h"

#include "admin/temployeesf.h"

#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"

#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridwindowkeys.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The literals here include Arabic text in UTF-8, so they must be decoded as UTF-8; a Latin-1
// conversion would garble the captions.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Only builds and binds the widgets; it opens no table. The rights grids are bound to datasets
// that showEvent opens later, and TUsers is taken in whatever state dm1f holds it, which is why
// the handlers test isActive() first.
TFinDetF::TFinDetF(TDm1F &dm1f, TDataModule1 &dataModule, QWidget *parent)
    : Platform::FormWindow(parent)
    , m_dm1f(dm1f)
    , m_dataModule(dataModule)
    , m_rights(dm1f)
{
    setObjectName(s("FinDetF"));
    setWindowTitle(s("صلاحيات برنامج المحاسبة المالية"));
    auto *layout = new QHBoxLayout(this);

    // The users, and the flags of the current one.
    auto *userSide = new QVBoxLayout;
    layout->addLayout(userSide);
    DBGrid2 = new Platform::DataGrid(this);
    DBGrid2->setObjectName(s("DBGrid2"));
    DBGrid2->setDataset(&dm1f.TUsers);
    DBGrid2->setColumns({s("Code"), s("Name")});
    DBGrid2->setColumnTitle(s("Code"), s("رقم المستخدم"));
    DBGrid2->setColumnTitle(s("Name"), s("الاسم"));
    DBGrid2->setReadOnly(true);
    DBGrid2->setColumnWidth(s("Code"), 90);
    DBGrid2->setColumnWidth(s("Name"), 170);
    DBGrid2->setFixedWidth(300);
    userSide->addWidget(DBGrid2, 1);
    // Ties a box to a column of TUsers rather than to a particular user, so no code here has to
    // copy flags when another row becomes current.
    auto check = [&dm1f](QWidget *parentWidget, const char *name, const char *column,
                         const char *caption) {
        auto *box = new Platform::DataCheckBox(s(caption), parentWidget);
        box->setObjectName(s(name));
        box->setDataField(&dm1f.TUsers, s(column));
        return box;
    };
    DBCBox1000 = check(this, "DBCBox1000", "Admin", "صلاحيات مدير");
    userSide->addWidget(DBCBox1000);
    auto *programs = new QGroupBox(s("صلاحيات البرامج"), this);
    auto *programsLayout = new QVBoxLayout(programs);
    chk1 = check(programs, "chk1", "Accnt", "برنامج الدفاتر");
    chk2 = check(programs, "chk2", "Payroll", "برنامج إدارة شؤون الموظفين ");
    programsLayout->addWidget(chk1);
    programsLayout->addWidget(chk2);
    userSide->addWidget(programs);
    DBCheckBox1 = check(this, "DBCheckBox1", "AcRebal", "تعديل الرصيد الإفتتاحي للحسابات");
    DBCheckBox2 = check(this, "DBCheckBox2", "InRebal", "تعديل الرصيد الإفتتاحي للمخزون");
    userSide->addWidget(DBCheckBox1);
    userSide->addWidget(DBCheckBox2);
    Button2 = new QPushButton(s("صلاحيات المحاسبة"), this);
    Button2->setObjectName(s("Button2"));
    Button1 = new QPushButton(s("صلاحيات الرواتب"), this);
    Button1->setObjectName(s("Button1"));
    userSide->addWidget(Button2);
    userSide->addWidget(Button1);

    // The rights per document or operation type.
    auto *documents = new QGroupBox(s("صلاحيات المستندات والعمليات"), this);
    auto *documentsLayout = new QVBoxLayout(documents);
    wwDBGrid1 = new Platform::DataGrid(documents);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&m_rights.documentRights);
    wwDBGrid1->setColumns({s("BCode"), s("BDesc"), s("All"), s("Add"), s("Edit"), s("Preview"),
                           s("ReNum"), s("UpdPrices")});
    // Entries are matched by field name, so each one must repeat a name given to setColumns above;
    // the order of the columns comes from that call, not from this table.
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"BCode", "رقم", 40}, {"BDesc", "اسم المستند", 150}, {"All", "الكل", 44},
        {"Add", "تسجيل", 52}, {"Edit", "تعديل/إلغاء", 80}, {"Preview", "مراجعة", 56},
        {"ReNum", "تعديل~الرقم", 52}, {"UpdPrices", "تعديل~السعر", 52},
    };
    for (const auto &column : columns) {
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid1->setColumnWidth(s(column.field), column.width);
    }
    // Narrow check-box columns: the header's own minimum follows the widest Arabic glyph.
    wwDBGrid1->horizontalHeader()->setMinimumSectionSize(30);
    // The number and description only identify the row; the remaining columns are the rights that
    // may be changed.
    wwDBGrid1->setColumnReadOnly(s("BCode"));
    wwDBGrid1->setColumnReadOnly(s("BDesc"));
    documentsLayout->addWidget(wwDBGrid1);
    layout->addWidget(documents, 1);

    // The preview right of each report.
    auto *reports = new QGroupBox(s("صلاحيات التقارير"), this);
    auto *reportsLayout = new QVBoxLayout(reports);
    wwDBGrid2 = new Platform::DataGrid(reports);
    wwDBGrid2->setObjectName(s("wwDBGrid2"));
    wwDBGrid2->setDataset(&m_rights.reportRights);
    wwDBGrid2->setColumns({s("BCode"), s("RDesc"), s("Preview")});
    wwDBGrid2->setColumnTitle(s("BCode"), s("رقم"));
    wwDBGrid2->setColumnTitle(s("RDesc"), s("اسم التقرير"));
    wwDBGrid2->setColumnTitle(s("Preview"), s("مراجعة"));
    wwDBGrid2->setColumnWidth(s("BCode"), 40);
    wwDBGrid2->setColumnWidth(s("RDesc"), 150);
    wwDBGrid2->setColumnWidth(s("Preview"), 56);
    wwDBGrid2->horizontalHeader()->setMinimumSectionSize(30);
    wwDBGrid2->setColumnReadOnly(s("BCode"));
    wwDBGrid2->setColumnReadOnly(s("RDesc"));
    reportsLayout->addWidget(wwDBGrid2);
    reports->setFixedWidth(320);
    layout->addWidget(reports);

    // The two grids only tick rights (the space bar), which nothing typed can lose: Tab goes on
    // to the next control, the arrows walk the cells and Esc closes the window from them too.
    Platform::giveWindowKeys(*wwDBGrid1);
    Platform::giveWindowKeys(*wwDBGrid2);

    connect(Button2, &QPushButton::clicked, this, &TFinDetF::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TFinDetF::Button1Click);
    // clicked, unlike toggled, is not emitted by setChecked(), so a box that changes because its
    // data changed does not run the administrator check.
    connect(DBCBox1000, &QCheckBox::clicked, this, &TFinDetF::adminClicked);
    resize(1250, 680);
    // The size asked for above is wider than an 800-pixel screen, so the window is maximised
    // there. Or-ing the flag in keeps the other window states.
    if (m_dataModule.ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

TFinDetF::~TFinDetF() = default;

// Opens the tables once in the life of the object, because show events can come again, for example
// after the window was minimised. m_shown is set before the opening, so a failed attempt is
// reported once and not repeated at the next show event. m_rights is opened last and, in
// closeEvent, closed first.
void TFinDetF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        m_dm1f.TUserFinDetail.open();
        m_dm1f.TUserFinance.open();
        m_rights.open();
    });
}

// Saves the flags being edited, then has m_rights create the rows for the current user's code. If
// post() throws, the lambda ends there and no rows are created for a user whose own record could
// not be saved.
void TFinDetF::Button2Click()
{
    Platform::runReportingErrors([this] {
        Platform::Dataset &users = m_dm1f.TUsers;
        if (!users.isActive() || users.isEmpty())
            return;
        if (users.isEditing())
            users.post();
        m_rights.createRightsRows(users.field(s("Code")).asString());
    });
}

// The tests run left to right, so Payroll is read only when there is a current row. The employees
// window is made at the first permitted click and kept in m_employees for the later ones.
void TFinDetF::Button1Click()
{
    Platform::Dataset &users = m_dm1f.TUsers;
    if (!users.isActive() || users.isEmpty() || !users.field(s("Payroll")).asBool())
        return;
    if (!m_employees)
        m_employees = new TEmployeesF(m_dm1f, this);
    m_employees->showModal();
}

// `checked` is the state after the click, so ticking the box passes straight through and only
// un-ticking leads to the check. With a second administrator the box stays un-ticked; without one,
// Admin is set back to true.
void TFinDetF::adminClicked(bool checked)
{
    // The last administrator keeps his flag: the box goes back at once.
    Platform::runReportingErrors([this, checked] {
        Platform::Dataset &users = m_dm1f.TUsers;
        if (checked || users.isEmpty())
            return;
        const QString code = users.field(s("Code")).asString();
        if (m_dm1f.hasOtherAdministrator(code))
            return;
        // Restores the field rather than the box, and does so before the message, so the row
        // already holds the flag again while the message is being shown.
        users.field(s("Admin")).setValue(true);
        Platform::messages().showMessage(
            s("خطأ ...") + QLatin1Char('\n')
            + s("لا يمكن إلغاء صلاحيات المدير لأنه لن يتبقى مدراء للنظام"));
    });
}

// Posts the tables still in edit mode, then closes the rights tables. An error in any step skips
// the remaining ones and keeps the window open, so the entry can be corrected. For example, if
// TUserFinDetail fails to post, TUsers has already been saved but nothing has been closed yet.
// TUsers itself is left open, as this window did not open it.
void TFinDetF::closeEvent(QCloseEvent *event)
{
    const bool saved = Platform::runReportingErrors([this] {
        for (Platform::Dataset *table : {&m_dm1f.TUsers, &m_dm1f.TUserFinDetail,
                                         &m_dm1f.TUserFinance})
            if (table->isEditing())
                table->post();
        m_rights.close();
        m_dm1f.TUserFinDetail.close();
        m_dm1f.TUserFinance.close();
    });
    if (!saved) {
        event->ignore();
        return;
    }
    Platform::FormWindow::closeEvent(event);
}

bool TFinDetF::eventFilter(QObject *watched, QEvent *event)
{
    // The space bar on a report row turns its preview right over.
    if (watched == wwDBGrid2 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        Platform::runReportingErrors([this] { m_rights.togglePreview(); });
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
