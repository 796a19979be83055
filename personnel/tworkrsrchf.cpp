/*
 * Shows a modal employee list over one dataset, QWorkrSrch, and leaves the answer in DM_WORKERS,
 * where the caller reads it. pick() sets the tag and work place before showing; the first
 * showEvent turns them into filter members, fills the place list and runs the first query. From
 * then on the controls' handlers change the filter members or m_mode, and RunQuery builds the
 * query afresh from them and the search text. chooseRow writes the picked number and the flag and
 * closes the window.
 */
#include "tworkrsrchf.h"

#include "personnel/tdm_workers.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/inputfilter.h"
#include "platform/widgets/reporterrors.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Decodes the Arabic captions as UTF-8; read as Latin-1, each byte would become a character of its
// own.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both have
// to be tested.
bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TWorkrSrchF::TWorkrSrchF(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("WorkrSrchF"));
    setWindowTitle(text("البحث عن موظف/عامل"));
    QWorkrSrch.setObjectName(QStringLiteral("QWorkrSrch"));
    QWorkrSrch.setConnection(&DM_WORKERS->connection());
    Personnel::WorkerSearch::setUp(QWorkrSrch);
    // A default filter gives the dataset its query before the grid is bound to it below. The rows
    // wait for RunQuery in showEvent, when the tag and work place are known.
    Personnel::WorkerSearch::prepare(QWorkrSrch, {});

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    auto *searchBox = new QGroupBox(this);
    auto *searchLayout = new QGridLayout(searchBox);
    Edit1 = new QLineEdit(searchBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ComboBox1 = new QComboBox(searchBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The position in this list is the mode itself: setMode casts the index to WorkerSearch::Mode,
    // so the order must follow that enumeration.
    ComboBox1->addItems({text("رقم الموظف"), text("اسم الموظف-جزء"), text("اسم الموظف-بداية")});
    searchLayout->addWidget(new QLabel(text("البحث عن"), searchBox), 0, 0);
    searchLayout->addWidget(Edit1, 0, 1);
    searchLayout->addWidget(new QLabel(text("البحث حسب"), searchBox), 1, 0);
    searchLayout->addWidget(ComboBox1, 1, 1);
    top->addWidget(searchBox, 3);

    auto *status = new QGroupBox(text("حالة الموظف"), this);
    auto *statusLayout = new QVBoxLayout(status);
    RadioStatusAll = new QRadioButton(text("الكل"), status);
    RadioStatusActive = new QRadioButton(text("على رأس عمله فقط"), status);
    RadioStatusStopped = new QRadioButton(text("موقوف عن العمل فقط"), status);
    for (QRadioButton *radio : {RadioStatusAll, RadioStatusActive, RadioStatusStopped})
        statusLayout->addWidget(radio);
    top->addWidget(status, 2);

    auto *place = new QGroupBox(text("مكان العمل"), this);
    auto *placeLayout = new QGridLayout(place);
    RadioPlaceAll = new QRadioButton(text("الكل"), place);
    RadioPlaceChosen = new QRadioButton(text("تحديد"), place);
    ComboPlace = new QComboBox(place);
    ComboPlace->setObjectName(QStringLiteral("ComboPlace"));
    placeLayout->addWidget(RadioPlaceAll, 0, 0);
    placeLayout->addWidget(RadioPlaceChosen, 0, 1);
    placeLayout->addWidget(ComboPlace, 1, 0, 1, 2);
    top->addWidget(place, 2);

    DBGrid1 = new Platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataset(&QWorkrSrch);
    DBGrid1->setColumns({field("W_NUM"), field("W_NAME"), field("CaseDesc"), field("WorkPlace")});
    DBGrid1->setColumnTitle(field("W_NUM"), text("الرقم"));
    DBGrid1->setColumnTitle(field("W_NAME"), text("الاسم"));
    DBGrid1->setColumnTitle(field("CaseDesc"), text("الحالة"));
    DBGrid1->setColumnTitle(field("WorkPlace"), text("مكان العمل"));
    DBGrid1->setColumnWidth(field("W_NAME"), 300);
    DBGrid1->setColumnWidth(field("WorkPlace"), 200);
    layout->addWidget(DBGrid1, 1);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    BitBtn1 = addButton("BitBtn1", "موافق");
    BitBtn2 = addButton("BitBtn2", "عودة");
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    // Handlers run inside runReportingErrors because Qt does not support exceptions thrown out of
    // a slot into its event loop.
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { chooseRow(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { goBack(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Platform::runReportingErrors([this] { chooseRow(); }); });
    // textEdited answers the user's typing alone. With textChanged, the clear() in setMode would
    // come through here as well.
    connect(Edit1, &QLineEdit::textEdited, this,
            [this] { Platform::runReportingErrors([this] { searchTextChanged(); }); });
    // activated is sent for a choice by the user and not for setCurrentIndex, so setMode can set
    // the index without calling itself again.
    connect(ComboBox1, &QComboBox::activated, this,
            [this](int mode) { Platform::runReportingErrors([this, mode] { setMode(mode); }); });
    const struct { QRadioButton *radio; int choice; } statuses[] = {
        {RadioStatusAll, 0}, {RadioStatusActive, 1}, {RadioStatusStopped, 2}};
    // The number is copied into each lambda, since the array and the loop variable are gone once
    // the constructor ends.
    for (const auto &choice : statuses)
        connect(choice.radio, &QRadioButton::clicked, this, [this, value = choice.choice] {
            Platform::runReportingErrors([this, value] { chooseStatus(value); });
        });
    connect(RadioPlaceAll, &QRadioButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { chooseAllWorkPlaces(); }); });
    // This opens the list and nothing more; the filter changes when a place is activated there,
    // through chooseWorkPlace.
    connect(RadioPlaceChosen, &QRadioButton::clicked, this, [this] {
        ComboPlace->setEnabled(true);
        ComboPlace->setFocus();
    });
    connect(ComboPlace, &QComboBox::activated, this, [this](int index) {
        const int code = ComboPlace->itemData(index).toInt();
        Platform::runReportingErrors([this, code] { chooseWorkPlace(code); });
    });
    resize(760, 480);
    Core::MyOnFormCreate(this);
}

TWorkrSrchF::~TWorkrSrchF() = default;

bool TWorkrSrchF::pick(int tag, QWidget *parent, int workPlace)
{
    auto *search = new TWorkrSrchF(parent);
    // The window may be destroyed as it closes, so after showModal the result is read from
    // DM_WORKERS and not from `search`.
    search->setAttribute(Qt::WA_DeleteOnClose);
    search->setTag(tag);
    search->WorkPlaceNo = workPlace;
    search->showModal();
    return DM_WORKERS->WorkerPicked;
}

void TWorkrSrchF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // A window can get further show events, for example after being hidden; without this check
    // they would put the user's filters back to the tag's defaults.
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        // Cleared before anything else, so that closing the window by its title bar leaves
        // "nothing chosen" for pick() to return.
        DM_WORKERS->WorkerPicked = false;
        m_mode = Personnel::WorkerSearch::Mode::NamePart;
        ComboBox1->setCurrentIndex(1);
        fillWorkPlaces();
        // 9 switches a filter off and 0 switches it on: Tag 1 ends with both filters on, Tag 2
        // with the status alone, other tags with neither. The default branch leaves StatusNo
        // alone, as StatusAll = 9 makes it irrelevant.
        switch (tag()) {
        case 1:
            WorkPlaceAll = 0;
            StatusNo = 1;
            StatusAll = 0;
            break;
        case 2:
            WorkPlaceAll = 9;
            StatusNo = 1;
            StatusAll = 0;
            break;
        default:
            WorkPlaceAll = 9;
            StatusAll = 9;
            break;
        }
        // setChecked does not send clicked, so setting the buttons starts no query; the single
        // RunQuery at the end sees the finished filters.
        RadioStatusAll->setChecked(StatusAll == 9);
        RadioStatusActive->setChecked(StatusAll != 9 && StatusNo == 1);
        RadioStatusStopped->setChecked(StatusAll != 9 && StatusNo == 2);
        RadioPlaceAll->setChecked(WorkPlaceAll == 9);
        RadioPlaceChosen->setChecked(WorkPlaceAll != 9);
        ComboPlace->setEnabled(WorkPlaceAll != 9);
        // Needs the list filled by fillWorkPlaces. A code that is not in it gives -1 from findData
        // and shows no place, while the filter still uses WorkPlaceNo.
        ComboPlace->setCurrentIndex(WorkPlaceAll != 9 ? ComboPlace->findData(WorkPlaceNo) : -1);
        RunQuery();
    });
}

void TWorkrSrchF::fillWorkPlaces()
{
    // Emptied first so that a second call does not double the entries. Each entry shows desc11 and
    // carries its code as item data, which the ComboPlace handler and findData rely on.
    ComboPlace->clear();
    Platform::Statement places(DM_WORKERS->connection(),
                               QStringLiteral("SELECT code, desc11 FROM WPROJ ORDER BY code"));
    while (places.next())
        ComboPlace->addItem(places.value(1).toString(), places.value(0));
}

void TWorkrSrchF::RunQuery()
{
    Personnel::WorkerSearch::Filter filter;
    filter.mode = m_mode;
    filter.text = Edit1->text().trimmed();
    filter.workPlace = WorkPlaceNo;
    filter.workPlaceAll = WorkPlaceAll;
    filter.status = StatusNo;
    filter.statusAll = StatusAll;
    Personnel::WorkerSearch::prepare(QWorkrSrch, filter);
    QWorkrSrch.open();
    // The focus returns to the search text after each run, so typing can go on straight after a
    // choice in the lists or radio buttons.
    Edit1->setFocus();
}

void TWorkrSrchF::searchTextChanged()
{
    const QString typed = Edit1->text().trimmed();
    if (typed.isEmpty())
        return;
    // A part of a name needs a new query for each change of the text; the other modes keep the
    // query and hand the text to moveTo on the same dataset.
    if (m_mode == Personnel::WorkerSearch::Mode::NamePart)
        RunQuery();
    else
        Personnel::WorkerSearch::moveTo(QWorkrSrch, m_mode, typed);
}

void TWorkrSrchF::setMode(int mode)
{
    // Values outside the list are pulled to its ends before the cast: -1 becomes 0 and 5 becomes
    // 2.
    m_mode = Personnel::WorkerSearch::Mode(qBound(0, mode, 2));
    ComboBox1->setCurrentIndex(int(m_mode));
    // The digits-only filter belongs to the number mode; the name modes install an empty one in
    // its place.
    if (m_mode == Personnel::WorkerSearch::Mode::Number)
        Core::setNumberInput(Edit1, Core::NumberInput::Whole);
    else
        Platform::InputFilterHook::install(Edit1, {});
    Edit1->clear();
    RunQuery();
}

void TWorkrSrchF::chooseStatus(int choice)
{
    // Choice 2 gives StatusAll 0 and StatusNo 2; choice 0 gives StatusAll 9 and keeps the last
    // StatusNo.
    StatusAll = choice == 0 ? 9 : 0;
    if (choice != 0)
        StatusNo = choice;
    RunQuery();
}

void TWorkrSrchF::chooseAllWorkPlaces()
{
    WorkPlaceAll = 9;
    ComboPlace->setCurrentIndex(-1);
    ComboPlace->setEnabled(false);
}

void TWorkrSrchF::chooseWorkPlace(int code)
{
    RadioPlaceChosen->setChecked(true);
    WorkPlaceNo = code;
    WorkPlaceAll = 0;
    RunQuery();
}

void TWorkrSrchF::chooseRow()
{
    if (!QWorkrSrch.isActive() || QWorkrSrch.isEmpty())
        return;
    // Written only when a row is chosen. Otherwise PickedWorkerNo keeps its earlier value, so
    // callers must test WorkerPicked first.
    DM_WORKERS->PickedWorkerNo = QWorkrSrch.field(field("W_NUM")).asLongLong();
    DM_WORKERS->WorkerPicked = true;
    accept();
}

void TWorkrSrchF::goBack()
{
    if (QWorkrSrch.isActive() && !QWorkrSrch.isEmpty()) {
        chooseRow();
        return;
    }
    DM_WORKERS->WorkerPicked = false;
    reject();
}

bool TWorkrSrchF::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow): Enter in the grid chooses,
    // the Down arrow in the search text goes to the grid.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == DBGrid1 && isEnter(key) && key->modifiers() == Qt::NoModifier) {
            Platform::runReportingErrors([this] { chooseRow(); });
            // Returning true ends the key press here, so neither the grid nor a default button
            // acts on it too.
            return true;
        }
        if (watched == Edit1 && key->key() == Qt::Key_Down) {
            DBGrid1->setFocus();
            return true;
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
