/*
 * Lists the user's companies, keeps the grid and the dataset on the same row, and turns the chosen
 * row into an opened company. The shared state is qgroups_users, which belongs to the data module
 * passed in, not to the window: DoSql closes, parameterises and reopens it, the grid shows it
 * through m_model, and a row picked in the grid moves its record. m_loading breaks that circle
 * while code, not the user, moves the rows. Typing, Backspace and a completed change of drive lead
 * to DoSql; Enter and a double click lead to wwDBGrid1DblClick, which accepts the dialog.
 */
#include "tgroupuserself.h"

#include "companyopening.h"
#include "tdatamodule1.h"
#include "tdm1f.h"
#include "tfirstform.h"
#include "tpasswf.h"

#include "platform/datasetmodel.h"
#include "platform/errors.h"
#include "platform/likepattern.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/windowroom.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TGroupUserSelF::TGroupUserSelF(TDm1F &dm1f, TDataModule1 &dataModule, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_dm1f(dm1f)
    , m_dataModule(dataModule)
{
    setObjectName(s("GroupUserSelF"));
    setWindowTitle(s("إختيار مجموعة العمل"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->verticalHeader()->setDefaultSectionSize(24);
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    wwDBGrid1->horizontalHeader()->setDefaultSectionSize(90);
    m_model = new Platform::DatasetModel(&m_dm1f.qgroups_users, this);
    m_model->setColumns({s("GCode"), s("UCode"), s("GDesc")});
    wwDBGrid1->setModel(m_model);

    auto *search = new QGroupBox(s("    بحث عن اسم المجموعة    "), this);
    search->setObjectName(s("GroupBox1"));
    Edit1 = new QLineEdit(search);
    Edit1->setObjectName(s("Edit1"));
    DriveCB = new QComboBox(search);
    DriveCB->setObjectName(s("DriveCB"));
    DriveCB->addItems(Platform::Paths::driveLetters());
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->addWidget(Edit1, 1);
    searchLayout->addWidget(DriveCB);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(wwDBGrid1, 1);
    layout->addWidget(search);
    fitToList();

    m_shownDrive = Platform::Paths::driveOfDataRoot(dataFolder());
    DriveCB->setCurrentText(m_shownDrive);

    connect(Edit1, &QLineEdit::textChanged, this, [this] { DoSql(); });
    connect(wwDBGrid1, &QTableView::doubleClicked, this, [this] { wwDBGrid1DblClick(); });
    // The selection model has to be fetched after setModel, which gives the view a new one.
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Grid rows count from 0 and records from 1, so row 2 is record 3. Nothing moves
                // while the list is loading or when the dataset already stands on that row.
                Platform::Dataset &list = m_dm1f.qgroups_users;
                if (!m_loading && current.isValid() && list.isActive()
                    && list.currentRow() != current.row())
                    list.setRecNo(current.row() + 1);
            });
    // textActivated comes only from a choice by the user, so the setCurrentText calls that put the
    // old letter back do not start DriveCBChange again.
    connect(DriveCB, &QComboBox::textActivated, this, &TGroupUserSelF::DriveCBChange);
    Edit1->installEventFilter(this);
    wwDBGrid1->installEventFilter(this);
    DriveCB->installEventFilter(this);
}

TGroupUserSelF::~TGroupUserSelF()
{
    // The dataset outlives the dialog, so it is closed here rather than left open with this
    // window's parameters.
    m_dm1f.qgroups_users.close();
}

QString TGroupUserSelF::dataFolder() const
{
    return m_dataModule.DataFolder.isEmpty() ? Platform::Paths::dataRoot()
                                             : m_dataModule.DataFolder;
}

void TGroupUserSelF::fitToList()
{
    Platform::keepRowsInSight(wwDBGrid1, Platform::DataGrid::LeastListRows);
    // 340 is the least height: a layout that needs 300 still gets 340, one that needs 380 gets
    // 380.
    setFixedSize(420, std::max(340, layout()->minimumSize().height()));
}

void TGroupUserSelF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
    // Measured again in the style and font the list is shown in, with its titles; a dialog
    // grown by it is centred on the desktop again.
    const QSize placed = size();
    fitToList();
    if (size() != placed && screen())
        move(screen()->availableGeometry().center() - rect().center());
}

void TGroupUserSelF::FormShow()
{
    // Tables already open are left as they are. The first failure ends the loop, so the tables
    // after it stay closed, yet the list is still loaded below.
    try {
        for (Platform::Dataset *table : {&m_dm1f.TGroups, &m_dm1f.TGroupsUsers, &m_dm1f.TUsers})
            if (!table->isActive())
                table->open();
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
    // With the focus on the grid, letters typed straight away pass through DBGrid1KeyPress and end
    // up in the search box.
    wwDBGrid1->setFocus();
    DoSql();
}

void TGroupUserSelF::DoSql()
{
    Platform::Dataset &list = m_dm1f.qgroups_users;
    const QString text = Edit1->text();
    // Set before the dataset is closed, so that row changes the grid reports during the reload do
    // not move the record. Each way out must reset it, or picking a row would no longer move the
    // dataset.
    m_loading = true;
    try {
        list.close();
        list.setParam(s("PU"), m_dm1f.CurUserCode);
        list.setParam(s("Pn1"), Platform::LikePattern::containing(text));
        list.setParam(s("pn9"), text.isEmpty() ? 9 : 0);
        list.open();
        list.field(s("GCode")).setDisplayLabel(s("رقم المجموعة"));
        list.field(s("UCode")).setDisplayLabel(s("رقم المستخدم"));
        list.field(s("GDesc")).setDisplayLabel(s("إسم المجموعة"));
        Platform::Dataset &users = m_dm1f.TUsers;
        if (!users.isActive())
            users.open();
        // locate moves the record as well as reporting success, so the order of the tests matters.
        // With no text and a proposed company that is not in the list, proposed is false and the
        // user's lgroup is tried next. With a search text neither runs, and the list stays on the
        // record where open() left it.
        const bool proposed =
            text.isEmpty() && !m_proposed.isEmpty() && list.locate(s("GCode"), m_proposed);
        if (text.isEmpty() && !proposed && users.locate(s("Code"), m_dm1f.CurUserCode))
            list.locate(s("GCode"), users.field(s("lgroup")).asString());
    } catch (const Platform::AppError &error) {
        m_loading = false;
        Platform::showError(error);
        return;
    }
    m_loading = false;
    showCurrentRow();
}

void TGroupUserSelF::showCurrentRow()
{
    const Platform::Dataset &list = m_dm1f.qgroups_users;
    // A closed or empty list, or one without a current record, leaves the grid's selection alone.
    if (!list.isActive() || list.isEmpty() || list.currentRow() < 0)
        return;
    m_loading = true;
    wwDBGrid1->setCurrentIndex(m_model->index(list.currentRow(), 0));
    m_loading = false;
}

bool TGroupUserSelF::wwDBGrid1DblClick()
{
    Platform::Dataset &list = m_dm1f.qgroups_users;
    if (!list.isActive() || list.isEmpty())
        return false;
    // Taken as strings before the opening, so the name recorded afterwards does not depend on
    // where the dataset stands by then.
    const QString code = list.field(s("GCode")).asString();
    const QString name = list.field(s("GDesc")).asString();
    const QString path = list.field(s("GPath")).asString();
    try {
        if (!Core::CompanyOpening::openCompany(m_dm1f, m_dataModule, dataFolder(), code, name,
                                               path))
            return false;
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
        return false;
    }
    // Set before accept(), so that groupOpened() and groupName() are already right when the dialog
    // reports that it is finished.
    m_groupOpened = true;
    m_groupName = name;
    // The launcher's company-chosen mark, for callers other than the launcher's own items.
    if (FirstForm) {
        FirstForm->GroupOpened = true;
        FirstForm->CurGroupName = name;
    }
    accept();
    return true;
}

void TGroupUserSelF::DriveCBChange(const QString &letter)
{
    const QString folder = Platform::Paths::dataRootOfDrive(letter);
    if (!QDir(folder).exists()) {
        Platform::messages().showMessage(s("لا توجد مجموعات على الحاوية المختارة"));
        DriveCB->setCurrentText(m_shownDrive);
        return;
    }
    try {
        // Another drive's users database is entered by logging in there.
        if (!Tpasswf::moveToUsersDatabase(QDir(folder).filePath(s("GroupsUsers.mdb")), letter,
                                          this)) {
            DriveCB->setCurrentText(m_shownDrive);
            return;
        }
        m_dataModule.DataFolder = folder;
        m_shownDrive = letter;
        m_dm1f.TGroups.open();
        m_dm1f.TGroupsUsers.open();
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
        DriveCB->setCurrentText(m_shownDrive);
        return;
    }
    DoSql();
}

bool TGroupUserSelF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == DriveCB)
        m_dataModule.DataDrive = DriveCB->currentText();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter in the search box only moves to the grid, so a second Enter is what opens the current
    // company.
    if (watched == Edit1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        wwDBGrid1->setFocus();
        return true;
    }
    if (watched == wwDBGrid1)
        return DBGrid1KeyPress(key);
    return QDialog::eventFilter(watched, event);
}

// Returns true for a key dealt with here, which the grid then does not see; false leaves arrows,
// Tab and the like to the grid.
bool TGroupUserSelF::DBGrid1KeyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        wwDBGrid1DblClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Backspace:
        // Clearing an empty box sends no textChanged, so the reload has to be called directly in
        // that case.
        if (Edit1->text().isEmpty())
            DoSql();
        else
            Edit1->clear();   // reloads through the text change
        return true;
    default:
        break;
    }
    // Any other character typed on the grid goes on the end of the search text.
    const QString text = event->text();
    // Only the first character is tested: control characters fail isPrint, while a space passes.
    // Shift is allowed, so capitals arrive. With "ab" in the box, typing c sets "abc", and the
    // text change reloads the list once.
    if (!text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Edit1->setText(Edit1->text() + text);
        return true;
    }
    return false;
}
