/*
 * Runs a modal account search whose state is split between the window's own filter and the shared
 * data module. Each change of mode, group or classification is written to one of those two and
 * then RunQuery rebuilds the list from them, so the state must be set before the call. Typing
 * either moves the cursor in the open list or, for a part of a name, queries again. A pick goes
 * back to the caller through SearchPicked, PickedNum and usually the position of facmast, not
 * through the window itself.
 */
#include "taccsearch.h"

#include "accountrules.h"
#include "tacmastform.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/inputfilter.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/singleinstance.h"

#include <QComboBox>
#include <QFocusEvent>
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

// Captions are Arabic literals, so they are decoded as UTF-8; field names go through the Latin-1
// helper below.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

// Dereferences the global without a check, so the data module must exist before a search window is
// constructed.
TDataModule1 &dm()
{
    return *DataModule1;
}

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// Builds the controls and wires them, but runs no query: the tag is set after construction, so
// whatever depends on it waits for showEvent. The handlers listen to clicked, activated and
// textEdited, which Qt sends for user actions only, so the code can set the same controls without
// starting a handler again.
Taccsearch::Taccsearch(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("accsearch"));
    setWindowTitle(text("شاشة البحث عن حساب"));
    QAcSearch.setConnection(&dm().connection());
    QAcSearch.setObjectName(QStringLiteral("QAcSearch"));
    Accounting::AccountSearchQuery::prepare(QAcSearch, m_filter);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    auto *searchBox = new QGroupBox(this);
    auto *searchLayout = new QGridLayout(searchBox);
    Edit1 = new QLineEdit(searchBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ComboBox1 = new QComboBox(searchBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({text("رقم الحساب"), text("اسم الحساب - بداية"), text("جزء من الاسم")});
    searchLayout->addWidget(new QLabel(text("البحث عن"), searchBox), 0, 0);
    searchLayout->addWidget(Edit1, 0, 1);
    searchLayout->addWidget(new QLabel(text("البحث حسب"), searchBox), 1, 0);
    searchLayout->addWidget(ComboBox1, 1, 1);
    top->addWidget(searchBox, 3);

    auto *classification = new QGroupBox(text("البحث حسب التصنيف"), this);
    auto *classificationLayout = new QGridLayout(classification);
    RadioButton1 = new QRadioButton(text("الكل"), classification);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(text("تحديد"), classification);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    ComboBox333 = new QComboBox(classification);
    ComboBox333->setObjectName(QStringLiteral("ComboBox333"));
    classificationLayout->addWidget(RadioButton1, 0, 0);
    classificationLayout->addWidget(RadioButton2, 0, 1);
    classificationLayout->addWidget(ComboBox333, 1, 0, 1, 2);
    top->addWidget(classification, 2);

    DBGrid1 = new Platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataset(&QAcSearch);
    DBGrid1->setColumns({field("MS_NUM"), field("ShownDesc"), field("MS_LBAL"), field("CurDesc"),
                         field("MS_LBAL2")});
    DBGrid1->setColumnTitle(field("MS_NUM"), text("رقم الحساب"));
    DBGrid1->setColumnTitle(field("ShownDesc"), text("اسم الحساب"));
    DBGrid1->setColumnTitle(field("MS_LBAL"), text("رصيد ع.م"));
    DBGrid1->setColumnTitle(field("CurDesc"), text("العملة"));
    DBGrid1->setColumnTitle(field("MS_LBAL2"), text("رصيد ع.أ"));
    // About thirty characters of an Arabic name, and as wide as the longest name listed (its
    // column holds fifty).
    DBGrid1->setColumnWidth(field("ShownDesc"), 300);
    Platform::keepColumnWideForTexts(*DBGrid1, field("ShownDesc"));
    DBGrid1->setKeepsColumnsWholeUpToScreen(true);
    DBGrid1->setCellStyler([this](const Platform::GridCell &cell, Platform::CellStyle &style) {
        styleCell(cell, style);
    });
    DBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(DBGrid1, 1);

    BitBtn1 = addButton("BitBtn1", "موافق");
    BitBtn2 = addButton("BitBtn2", "عودة");
    BGroup = addButton("BGroup", "حسابات المجموعة");
    BNewAccount = addButton("BNewAccount", "تسجيل حساب جديد");
    BShowAccount = addButton("BShowAccount", "عرض بيانات الحساب");
    layout->addLayout(buttonLines({BitBtn1, BitBtn2, BGroup, BNewAccount, BShowAccount}));

    // With Tag 1 chooseRow returns with the window still showing, and this is where OK closes it.
    // With other tags, or an empty list, chooseRow has already accepted and hidden the window, and
    // the isVisible test prevents a second accept.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] { chooseRow(); });
        if (tag() == 1 && isVisible())
            accept();
    });
    // With Tag 1 an earlier pick may have left SearchPicked true while the search stayed open, so
    // leaving by this button clears it.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        dm().SearchPicked = false;
        reject();
    });
    connect(BGroup, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { toggleGroup(); }); });
    connect(BNewAccount, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { newAccount(); }); });
    connect(BShowAccount, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { showAccount(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Platform::runReportingErrors([this] { chooseRow(); }); });
    connect(Edit1, &QLineEdit::textEdited, this,
            [this] { Platform::runReportingErrors([this] { searchTextChanged(); }); });
    connect(ComboBox1, &QComboBox::activated, this,
            [this](int mode) { Platform::runReportingErrors([this, mode] { setMode(mode); }); });
    connect(RadioButton1, &QRadioButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { chooseAllClassifications(); }); });
    // Only moves the focus to the list; the query and the stored preset stay as they are until a
    // classification is chosen there.
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { ComboBox333->setFocus(); });
    connect(ComboBox333, &QComboBox::activated, this, [this](int index) {
        Platform::runReportingErrors(
            [this, index] { chooseClassification(ComboBox333->itemText(index)); });
    });
    resize(860, 500);
    Core::MyOnFormCreate(this);
}

Taccsearch::~Taccsearch() = default;

// The tag has to be set before showModal, because showEvent and the pick handlers read it. The
// result comes from the data module after the modal loop ends, so the window pointer is not used
// again.
bool Taccsearch::pick(int tag, QWidget *parent)
{
    Taccsearch *search = Platform::SingleInstance<Taccsearch>::openOrNew(parent);
    search->setTag(tag);
    search->showModal();
    return DataModule1->SearchPicked;
}

// Prepares the search on the first show only; m_shown keeps a later show event from discarding the
// user's text position, group and classification. The order matters: SearchPicked is cleared
// before anything can be picked, and the mode and classification are settled before RunQuery reads
// them.
void Taccsearch::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        TDataModule1 &module = dm();
        module.SearchPicked = false;
        m_filter = {};
        BGroup->setText(text("حسابات المجموعة"));
        // A stored mode outside the list is pulled to its nearest end, for example 5 becomes 2 and
        // -1 becomes 0.
        ComboBox1->setCurrentIndex(qBound(0, module.AcSearchMode, 2));
        m_filter.mode = Accounting::AccountSearchQuery::Mode(ComboBox1->currentIndex());
        Core::setNumberInput(Edit1, Core::NumberInput::Whole);
        if (m_filter.mode != Accounting::AccountSearchQuery::Mode::Number)
            Platform::InputFilterHook::install(Edit1, {});
        BShowAccount->setVisible(tag() != 9);
        Core::FillAcClassifComboBox(this, module);
        // The remembered classification is restored only when classifications are in use and its
        // number is above zero. Otherwise the switch is set to 9, which lists all of them; 0
        // limits the list to AcSearchClassif.
        if (module.UseAcClassif && module.AcSearchClassif > 0) {
            ComboBox333->setCurrentIndex(module.AcSearchClassif < ComboBox333->count()
                                             ? module.AcSearchClassif : -1);
            module.AcSearchClassifAll = 0;
            RadioButton2->setChecked(true);
        } else {
            ComboBox333->setCurrentIndex(-1);
            RadioButton1->setChecked(true);
            module.AcSearchClassifAll = 9;
        }
        RunQuery();
        Edit1->setFocus();
    });
}

// The two balances and the currency are shown or hidden together. An administrator sees them
// whatever the group settings say; for other users balancesHidden decides from the groups table
// and the current user code.
void Taccsearch::applyRights()
{
    const bool hidden = !dm().IsAdmin && Dm1F
        && Accounting::AccountSearchQuery::balancesHidden(Dm1F->ADOGroupsUsers, Dm1F->CurUserCode);
    for (const char *name : {"MS_LBAL2", "CurDesc", "MS_LBAL"})
        DBGrid1->setColumnVisible(field(name), !hidden);
}

// Rebuilds the list from the data module's mode and classification and the window's group filter.
// The rights are applied again on each run, so a change in them shows at the next query.
void Taccsearch::RunQuery()
{
    TDataModule1 &module = dm();
    applyRights();
    m_filter.mode = Accounting::AccountSearchQuery::Mode(qBound(0, module.AcSearchMode, 2));
    // Only a search by part of the name lists by the text; the number and the name's beginning
    // move the grid over every named account.
    m_filter.text = m_filter.mode == Accounting::AccountSearchQuery::Mode::NameContains
        ? Edit1->text()
        : QString();
    m_filter.classification = module.AcSearchClassif;
    m_filter.classificationSwitch = module.AcSearchClassifAll;
    // The dataset is closed before its query is prepared with the new filter, then opened again;
    // the display formats are set once the fields of the new result are there. A balance of 1234.5
    // then reads 1,234.50.
    QAcSearch.close();
    Accounting::AccountSearchQuery::prepare(QAcSearch, m_filter);
    QAcSearch.open();
    for (const char *name : {"MS_LBAL", "MS_LBAL2"})
        QAcSearch.field(field(name)).setDisplayFormat(QStringLiteral("#,###,###,##0.00"));
}

// Reacts to typing according to the mode of the last query. An empty box or a closed list is left
// alone, and in number mode text that does not parse as an account number leaves the cursor where
// it is.
void Taccsearch::searchTextChanged()
{
    const QString typed = Edit1->text().trimmed();
    if (typed.isEmpty() || !QAcSearch.isActive())
        return;
    switch (m_filter.mode) {
    case Accounting::AccountSearchQuery::Mode::Number:
        if (const auto number = Accounting::AccountRules::parseNumber(typed))
            QAcSearch.locate(field("MS_NUM"), double(*number));
        break;
    // PartialKey matches the start of the name, so each further letter narrows the match while the
    // whole list stays visible.
    case Accounting::AccountSearchQuery::Mode::NameBegins:
        QAcSearch.locate(field("MS_DESC"), typed,
                         Platform::LocateOption::PartialKey
                             | Platform::LocateOption::CaseInsensitive);
        break;
    case Accounting::AccountSearchQuery::Mode::NameContains:
        RunQuery();
        break;
    }
}

// Stores the mode for later openings, then swaps the input filter so that letters can be typed for
// a name search. Clearing the box from code does not send textEdited, so the query has to be run
// here explicitly.
void Taccsearch::setMode(int mode)
{
    dm().AcSearchMode = qBound(0, mode, 2);
    ComboBox1->setCurrentIndex(dm().AcSearchMode);
    if (dm().AcSearchMode == 0)
        Core::setNumberInput(Edit1, Core::NumberInput::Whole);
    else
        Platform::InputFilterHook::install(Edit1, {});
    Edit1->clear();
    Edit1->setFocus();
    RunQuery();
}

// Publishes the current row to the data module. On an empty or closed list it accepts without
// touching SearchPicked, so the caller must test that flag and not the dialog's result.
void Taccsearch::chooseRow()
{
    TDataModule1 &module = dm();
    if (!QAcSearch.isActive() || QAcSearch.isEmpty()) {
        accept();
        return;
    }
    const double number = QAcSearch.field(field("MS_NUM")).asFloat();
    // Tag 7 skips this block because moving facmast would disturb the record its caller is
    // editing; PickedNum below carries the account instead.
    if (tag() != 7) {
        if (!module.facmast.isActive())
            module.facmast.open();
        module.facmast.locate(field("MS_NUM"), number);
    }
    module.PickedNum = number;
    module.SearchPicked = true;
    if (tag() != 1) {
        accept();
        return;
    }
    // The document type and the card's tag are set first because showModal does not return until
    // the card is closed; after that the search is still open for another pick.
    module.DocType = 240;
    TAcmastForm *card = Platform::SingleInstance<TAcmastForm>::open(this);
    card->setTag(8);
    card->showModal();
}

// groupSwitch 9 means no group limit and 0 limits the list to groupParent. With the cursor on
// account 12, the first click stores 0 and 12, the second 9 and 0. The caption names what the next
// click will do.
void Taccsearch::toggleGroup()
{
    if (m_filter.groupSwitch == 9) {
        if (QAcSearch.isEmpty())
            return;
        m_filter.groupSwitch = 0;
        m_filter.groupParent = QAcSearch.field(field("MS_NUM")).asLongLong();
        BGroup->setText(text("كل الحسابات"));
    } else {
        m_filter.groupSwitch = 9;
        m_filter.groupParent = 0;
        BGroup->setText(text("حسابات المجموعة"));
    }
    RunQuery();
}

// Does nothing while an account card instance exists, as when the search was opened from the
// card's own find button. The query runs again after the card closes so that a newly added account
// can appear.
void Taccsearch::newAccount()
{
    if (Platform::SingleInstance<TAcmastForm>::instance())
        return;
    TAcmastForm *card = Platform::SingleInstance<TAcmastForm>::open(this);
    card->setTag(9);
    card->showModal();
    RunQuery();
}

// Shows the card without marking a pick: SearchPicked and PickedNum are not changed. facmast must
// be open and found on the account first; if the account is not found, no card opens.
void Taccsearch::showAccount()
{
    TDataModule1 &module = dm();
    if (!module.facmast.isActive())
        module.facmast.open();
    if (QAcSearch.isEmpty())
        return;
    const double number = QAcSearch.field(field("MS_NUM")).asFloat();
    if (!module.facmast.locate(field("MS_NUM"), number))
        return;
    TAcmastForm *card = Platform::SingleInstance<TAcmastForm>::open(this);
    module.CardNum = number;
    card->setTag(5);
    card->showModal();
}

void Taccsearch::chooseAllClassifications()
{
    RadioButton1->setChecked(true);
    ComboBox333->setCurrentIndex(-1);
    dm().AcSearchClassifAll = 9;
    RunQuery();
    Edit1->setFocus();
}

void Taccsearch::chooseClassification(const QString &name)
{
    // The list's first item ("كل تصنيفات الحسابات") names no classification: it lists them all.
    const QVariant number =
        dm().Classif.isActive()
            ? dm().Classif.lookup(field("Name"), {name}, field("Num"))
            : QVariant();
    // findText gives 0 for the first item and -1 for a name not in the list, and an inactive
    // Classif leaves the number invalid; each of these falls back to listing all classifications.
    if (!number.isValid() || ComboBox333->findText(name) <= 0) {
        chooseAllClassifications();
        return;
    }
    RadioButton2->setChecked(true);
    ComboBox333->setCurrentIndex(ComboBox333->findText(name));
    dm().AcSearchClassif = number.toInt();
    dm().AcSearchClassifAll = 0;
    RunQuery();
    Edit1->setFocus();
}

// Balances are tested first, so on a group's row they keep the colour of their sign: red below
// zero, green otherwise, zero included. The group's number and name are the cells that turn red
// for being a group.
void Taccsearch::styleCell(const Platform::GridCell &cell, Platform::CellStyle &style) const
{
    const QString &name = cell.fieldName;
    const bool group = cell.value(field("IsGroup")).toInt() == 1;
    if (name.compare(field("MS_LBAL"), Qt::CaseInsensitive) == 0
        || name.compare(field("MS_LBAL2"), Qt::CaseInsensitive) == 0) {
        style.font.setBold(true);
        if (cell.value().toDouble() < 0) {
            style.foreground = QColor(Qt::red);
            style.font.setPointSize(10);
        } else {
            style.foreground = QColor(0x00, 0x80, 0x00);
        }
    } else if (group && name.compare(field("ShownDesc"), Qt::CaseInsensitive) == 0) {
        style.foreground = QColor(Qt::red);
        style.font.setPointSize(9);
        style.font.setBold(true);
    } else if (group && name.compare(field("MS_NUM"), Qt::CaseInsensitive) == 0) {
        style.foreground = QColor(Qt::red);
        style.font.setPointSize(10);
        style.font.setBold(true);
    }
}

// Returning true consumes the key, so the grid or the box does not act on it as well. The focus
// change is not consumed: the box still receives its FocusOut through the base class. Shift+Tab
// has a different focus reason and so moves backwards as usual.
bool Taccsearch::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow): Enter in the grid picks, the
    // Down arrow in the search box goes to the grid, and so does leaving the box with Tab when
    // something is listed.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == DBGrid1 && isEnter(key) && key->modifiers() == Qt::NoModifier) {
            Platform::runReportingErrors([this] { chooseRow(); });
            return true;
        }
        if (watched == Edit1 && key->key() == Qt::Key_Down) {
            DBGrid1->setFocus();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == Edit1 && isVisible()
               && static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason
               && !Edit1->text().isEmpty() && QAcSearch.isActive() && !QAcSearch.isEmpty()) {
        DBGrid1->setFocus();
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
