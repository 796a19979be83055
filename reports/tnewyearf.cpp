/*
 * Lets the user pick a source and a destination company and carry chosen parts of the data from
 * one to the other. Both picks pass through sidesChanged, which checks the pair and clears a
 * rejected side, and enableButtons unlocks the start buttons only while both sides are set. Each
 * start button leads to runTransfer with its own Transfer value, which reads the options, runs the
 * checks, asks before tables are emptied, backs up the destination and then works on a separate
 * thread. The members m_source, m_destination, m_backedUp and m_running tie these steps together.
 */
#include "tnewyearf.h"

#include "core/companyopening.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tgroupuserself.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <utility>

// Holds the one open window. showNewYear fills it and the destructor sets it back to null, so a
// non-null value means the window exists.
TNewYearF *NewYearF = nullptr;

using namespace Reports::NewYear;

namespace {

// Decodes the literal as UTF-8, so this source must stay saved in UTF-8 or the Arabic captions
// come out wrong.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Sets the object name and hands the same pointer back, so creation and naming fit in one
// expression. The names matter beyond lookup: constantsPage sorts its buttons by the number in
// them.
template <class Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(s(name));
    return widget;
}

// The widgets arrive without a parent and the layout gives them to the box, which then owns them.
// The button group belongs to the box too and goes with it.
QGroupBox *group(const char *title, std::initializer_list<QWidget *> widgets)
{
    auto *box = new QGroupBox(s(title));
    auto *layout = new QVBoxLayout(box);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    // Radio buttons of one box exclude each other; boxes stay apart.
    auto *buttons = new QButtonGroup(box);
    // Only radio buttons join the group. Check boxes are skipped because an exclusive group would
    // let just one of them stay ticked.
    for (QWidget *widget : widgets)
        if (auto *radio = qobject_cast<QRadioButton *>(widget))
            buttons->addButton(radio);
    return box;
}

QRadioButton *radio(const char *name, const char *caption, bool on = false)
{
    auto *button = named(new QRadioButton(s(caption)), name);
    button->setChecked(on);
    return button;
}

QCheckBox *check(const char *name, const char *caption, bool on)
{
    auto *box = named(new QCheckBox(s(caption)), name);
    box->setChecked(on);
    return box;
}

// A page: its groups two to a row (a lone last one takes the whole row), the start button
// below them.
QWidget *page(std::initializer_list<QWidget *> widgets, QPushButton *start, int columns = 2)
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    auto *grid = new QGridLayout;
    const int count = int(widgets.size());
    int index = 0;
    for (QWidget *child : widgets) {
        // True only for a last child that starts a row. With three children in two columns, index
        // 2 gives 2 == 3 - 1 and 2 % 2 == 0, so it spans both columns; with two children, index 1
        // gives 1 % 2 == 1 and it keeps one. With one column the span is 1 either way.
        const bool last = index == count - 1 && index % columns == 0;
        grid->addWidget(child, index / columns, index % columns, 1, last ? columns : 1);
        ++index;
    }
    layout->addLayout(grid);
    // The stretch takes up the spare height, which keeps the groups at the top and the start
    // button at the bottom.
    layout->addStretch(1);
    if (start) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(start);
        layout->addLayout(row);
    }
    return widget;
}

} // namespace

TNewYearF::TNewYearF(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(s("NewYearF"));
    setWindowTitle(s("سنة مالية جديدة"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    // Builds one side's box and stores the new widgets through the references, so the members are
    // set only once this has run; the connects to Button1 and Button2 have to come after it. The
    // fields are read-only because code and name must come from a company that was really chosen,
    // never from typing.
    auto side = [this](const char *title, QLineEdit *&code, const char *codeName,
                       QLineEdit *&name, const char *nameName, QPushButton *&button,
                       const char *buttonName) {
        auto *box = new QGroupBox(s(title), this);
        code = named(new QLineEdit(box), codeName);
        name = named(new QLineEdit(box), nameName);
        code->setReadOnly(true);
        name->setReadOnly(true);
        code->setMaximumWidth(90);
        button = named(new QPushButton(s("..."), box), buttonName);
        button->setMaximumWidth(40);
        auto *layout = new QHBoxLayout(box);
        layout->addWidget(code);
        layout->addWidget(name, 1);
        layout->addWidget(button);
        return box;
    };
    QGroupBox *source = side("مجموعة سيتم النقل منها (القديمة)", Edit1, "Edit1", Edit2, "Edit2",
                             Button1, "Button1");
    QGroupBox *destination = side("مجموعة سيتم النقل إليها (الجديدة)", Edit3, "Edit3", Edit4,
                                  "Edit4", Button2, "Button2");
    connect(Button1, &QPushButton::clicked, this, &TNewYearF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TNewYearF::Button2Click);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // Every page's name shows whole: the window is as wide as its tabs.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    // The page builders also create the option controls and start buttons as members. All of them
    // must run before enableButtons and options, which use those pointers without a null test.
    PageControl1->addTab(accountsPage(), s("نقل ملف الحسابات"));
    PageControl1->addTab(itemsPage(), s("نقل ملف المخزون"));
    PageControl1->addTab(documentsPage(), s("المشتريات والمصروفات والشيكات"));
    PageControl1->addTab(accountBalancesPage(), s("نقل أرصدة الحسابات "));
    PageControl1->addTab(itemBalancesPage(), s("نقل أرصدة المخزون"));
    PageControl1->addTab(constantsPage(), s("ثوابت وخصائص .."));
    PageControl1->addTab(personnelPage(), s("الموظفين"));

    auto *warning = named(new QLabel(s("تنبيه: من الأفضل عمل نسخة إحتياطية من البيانات قبل تنفيذ سنة مالية جديدة"), this), "Panel1");
    warning->setAutoFillBackground(true);
    QPalette palette = warning->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0, 0));
    palette.setColor(QPalette::WindowText, Qt::white);
    warning->setPalette(palette);
    warning->setMargin(6);
    BClose = named(new QPushButton(s("إغلاق"), this), "BClose");
    connect(BClose, &QPushButton::clicked, this, &QDialog::close);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(warning, 1);
    bottom->addWidget(BClose);

    auto *sides = new QHBoxLayout;
    sides->addWidget(source, 1);
    sides->addWidget(destination, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(sides);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);
    resize(1120, 680);
    // Enter moves on from the options and presses only the button it is on.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // Both sides are still empty here, so the start buttons begin disabled and only the two
    // choosing buttons and the close button work.
    enableButtons();
}

TNewYearF::~TNewYearF()
{
    // The test keeps a second instance from clearing the pointer to the one that showNewYear made.
    if (NewYearF == this)
        NewYearF = nullptr;
}

// The transfer is captured by value because the parameter is gone by the time of the click. The
// button has no parent yet; the page's layout adopts it.
QPushButton *TNewYearF::startButton(const char *name, Transfer transfer)
{
    auto *button = named(new QPushButton(s("تنفيذ")), name);
    button->setMinimumWidth(120);
    connect(button, &QPushButton::clicked, this, [this, transfer] { runTransfer(transfer); });
    return button;
}

// As first shown, the page replaces the destination's accounts, brings no balances and has its
// four zeroing boxes ticked. RadioButton2 and RadioButton3 are not read by options(): they are
// what remains when the other choices of their box are off.
QWidget *TNewYearF::accountsPage()
{
    RadioButton1 = radio("RadioButton1", "إلغاء جميع الحسابات الموجودة في المجموعة الجديدة وقيودها", true);
    RadioButton2 = radio("RadioButton2", "لا تلغي ولكن لا تنقل الحسابات التى تتشابة في أرقامها");
    RadioButton3 = radio("RadioButton3", "نقل الحسابات وعدم نقل ارصدتها", true);
    RadioButton4 = radio("RadioButton4", "تحويل الأرصدة النهائية إلى إفتتاحية");
    RadioButton5 = radio("RadioButton5", "نقل الحسابات دون تغيير الرصيد الافتتاحي");
    CheckBox1 = check("CheckBox1", "تصفير أرصدة حسابات المتاجرة", true);
    CheckBox2 = check("CheckBox2", "تصفير أرصدة حسابات الأرباح والخسائر/إيرادات ومصروفات", true);
    CheckBox7 = check("CheckBox7", "تصفير أرصدة الحسابات التي تصنيفها مصروفات (رقم 4)", true);
    CheckBox12 = check("CheckBox12", "تصفير أرصدة الحسابات التي تصنيفها متاجرة (رقم 8)", true);
    Button3 = startButton("Button3", Transfer::Accounts);
    return page({group("الحسابات", {RadioButton1, RadioButton2}),
                 group("الأرصدة", {RadioButton3, RadioButton4, RadioButton5}),
                 group("بعد النقل", {CheckBox1, CheckBox2, CheckBox7, CheckBox12})},
                Button3);
}

// The same pattern as accountsPage: RadioButton7 means RadioButton6 is off, and RadioButton8
// stands for zero balances because neither RadioButton9 nor RadioButton10 is on.
QWidget *TNewYearF::itemsPage()
{
    RadioButton6 = radio("RadioButton6", "إلغاء جميع الأصناف الموجودة في المجموعة الجديدة ", true);
    RadioButton7 = radio("RadioButton7", "لا تلغي ولكن لا تنقل الأصناف التى تتشابة في أرقامها");
    RadioButton8 = radio("RadioButton8", "نقل الأصناف وعدم نقل ارصدتها", true);
    RadioButton9 = radio("RadioButton9", "تحويل الأرصدة النهائية إلى إفتتاحية");
    RadioButton10 = radio("RadioButton10", "نقل الأصناف دون تغيير الرصيد الافتتاحي");
    Button4 = startButton("Button4", Transfer::Items);
    return page({group("كرت المخزن", {RadioButton6, RadioButton7}),
                 group("أرصدة كرت المخزن", {RadioButton8, RadioButton9, RadioButton10})},
                Button4);
}

// Every box starts unticked, so the user has to name each kind of document to be moved. One column
// gives each box a row of its own.
QWidget *TNewYearF::documentsPage()
{
    CheckBox3 = check("CheckBox3", "نقل فواتير المشتريات الغير مدخلة في كشوفات ض.م. إلى السنة الجديدة", false);
    CheckBox8 = check("CheckBox8", "نقل فواتير مردودات المشتريات الغير مدخلة في كشوفات ض.م. إلى السنة الجديدة", false);
    CheckBox9 = check("CheckBox9", "نقل فواتير مشتريات الأصول الغير مدخلة في كشوفات ض.م. إلى السنة الجديدة", false);
    CheckBox4 = check("CheckBox4", "نقل فواتير المصروفات الغير مدخلة في كشوفات ض.م. إلى السنة الجديدة", false);
    CheckBox5 = check("CheckBox5", "نقل الشيكات الواردة المستحقة من السنة القديمة إلى السنة الجديدة", false);
    CheckBox6 = check("CheckBox6", "نقل الشيكات الصادرة المستحقة من السنة القديمة إلى السنة الجديدة", false);
    Button5 = startButton("Button5", Transfer::Documents);
    return page({CheckBox3, CheckBox8, CheckBox9, CheckBox4, CheckBox5, CheckBox6}, Button5, 1);
}

// RadioButton12 alone decides between final and opening balances; RadioButton13 is its off state.
// The three ticked boxes leave account classes out of the transfer, while the boxes of
// accountsPage set balances to zero.
QWidget *TNewYearF::accountBalancesPage()
{
    RadioButton12 = radio("RadioButton12", "نقل الأرصدة النهائية في المجموعة القديمة إفتتاحية في الجديدة حيث تتساوى أرقام الحسابات", true);
    RadioButton13 = radio("RadioButton13", "نقل الأرصدة الإفتتاحية في المجموعة القديمة إفتتاحية في الجديدة حيث تتساوى أرقام الحسابات");
    CheckBox10 = check("CheckBox10", "تجاهل نقل أرصدة حسابات المتاجرة", true);
    CheckBox11 = check("CheckBox11", "تجاهل نقل أرصدة حسابات الأرباح والخسائر", true);
    CheckBox13 = check("CheckBox13", "تجاهل نقل أرصدة حسابات الإيرادات والمصروفات", true);
    ProgressBar1 = named(new QProgressBar, "ProgressBar1");
    Button6 = startButton("Button6", Transfer::AccountBalances);
    return page({group("", {RadioButton12, RadioButton13}),
                 group("أثناء النقل", {CheckBox10, CheckBox11, CheckBox13}), ProgressBar1},
                Button6, 1);
}

// RadioButton11 decides as RadioButton12 does on the accounts page: on takes the final balances,
// off the opening ones.
QWidget *TNewYearF::itemBalancesPage()
{
    RadioButton11 = radio("RadioButton11", "نقل الأرصدة النهائية في المجموعة القديمة إفتتاحية في الجديدة حيث تتساوى أرقام الأصناف", true);
    RadioButton14 = radio("RadioButton14", "نقل الأرصدة الإفتتاحية في المجموعة القديمة إفتتاحية في الجديدة حيث تتساوى أرقام الأصناف");
    ProgressBar2 = named(new QProgressBar, "ProgressBar2");
    ProgressBar3 = named(new QProgressBar, "ProgressBar3");
    Button7 = startButton("Button7", Transfer::ItemBalances);
    return page({group("", {RadioButton11, RadioButton14}), new QLabel(s("تقدم ملف المخزون الرئيسي")),
                 ProgressBar2, new QLabel(s("تقدم ملف المخزون الفرعي")), ProgressBar3},
                Button7, 1);
}

// Each entry is a transfer without options on this page, so the button itself starts it. To add
// one, add a row here; its name must be "Button" and a number, since the sort below reads it, and
// its progress shows in ProgressBar4 through the default case of progressBarOf.
QWidget *TNewYearF::constantsPage()
{
    const struct
    {
        const char *name;
        const char *caption;
        Transfer transfer;
    } buttons[] = {
        {"Button10", "نقل نسبة مبيعات الزبائن", Transfer::SalesPercents},
        {"Button11", "نقل رصيد مجمع إهلاك السنة الماضية رصيد افتتاحي للسنة الحالية", Transfer::Depreciation},
        {"Button12", "نقل ملف أنواع العملات (قبل نقل ملف الحسابات)", Transfer::Currencies},
        {"Button13", "نقل ملف أنواع الأصناف  (قبل نقل الأصناف)", Transfer::ItemTypes},
        {"Button14", "نقل ملف أنواع وحدات الأصناف  (قبل نقل الأصناف)", Transfer::UnitTypes},
        {"Button15", "نقل أرقام الحسابات الثابتة", Transfer::FixedAccounts},
        {"Button16", "نقل أرقام وخصائص الفواتير والمستندات", Transfer::Counters},
        {"Button17", "نقل الترويسة والتذييل والشعار وخصائص المجموعة", Transfer::Options},
        {"Button18", "نقل معادلات التصنيع ", Transfer::Manufacturing},
        {"Button19", "نقل رصيد بضاعة آخر المدة لأول المدة", Transfer::ClosingStock},
        {"Button20", "إظهار أرباح وخسائر/إيرادات ومصروفات ", Transfer::ProfitAndLoss},
        {"Button21", "نقل اسعار البيع (بعد نقل الحسابات)", Transfer::SalePrices},
    };
    auto *widget = new QWidget;
    auto *grid = new QGridLayout(widget);
    int index = 0;
    for (const auto &entry : buttons) {
        auto *button = named(new QPushButton(s(entry.caption)), entry.name);
        // A copy for the lambda to keep, since entry refers to a local array that ends with this
        // method.
        const Transfer transfer = entry.transfer;
        connect(button, &QPushButton::clicked, this, [this, transfer] { runTransfer(transfer); });
        constantButtons << button;
        grid->addWidget(button, index / 2, index % 2);
        ++index;
    }
    ProgressBar4 = named(new QProgressBar, "ProgressBar4");
    // Rounding up finds the first free row. Twelve buttons fill rows 0 to 5 and (12 + 1) / 2 gives
    // 6; thirteen would fill rows 0 to 6 and give 7. The row after the bar takes the stretch.
    grid->addWidget(ProgressBar4, (index + 1) / 2, 0, 1, 2);
    grid->setRowStretch((index + 1) / 2 + 1, 1);
    // Sorted as Button10 .. Button21.
    std::sort(constantButtons.begin(), constantButtons.end(), [](QPushButton *a, QPushButton *b) {
        // Dropping the six letters of "Button" leaves the number, compared as a number and not as
        // text. A name without digits there would count as 0 and sort first.
        return a->objectName().mid(6).toInt() < b->objectName().mid(6).toInt();
    });
    return widget;
}

// All seven parts start ticked. The single group is both first and last on its page, so page()
// lets it span the two columns.
QWidget *TNewYearF::personnelPage()
{
    CheckBox19 = check("CheckBox19", "نقل ثوابت الرواتب (الأقسام والمهن ..الخ)", true);
    CheckBox20 = check("CheckBox20", "ملفات الموظفين والعمال للسنة الجديدة", true);
    CheckBox21 = check("CheckBox21", "نقل إجازات الموظفين والعمال", true);
    CheckBox22 = check("CheckBox22", "نقل الدوام ", true);
    CheckBox23 = check("CheckBox23", "نقل احتساب الرواتب", true);
    CheckBox24 = check("CheckBox24", "نقل الإذونات والمكافآت والجزاءات", true);
    CheckBox25 = check("CheckBox25", "نقل مكافأة نهاية الخدمة", true);
    Button9 = startButton("Button9", Transfer::Personnel);
    return page({group("في السنة الجديدة", {CheckBox19, CheckBox20, CheckBox21, CheckBox22,
                                            CheckBox23, CheckBox24, CheckBox25})},
                Button9);
}

// Each show returns to the first page, but sides are proposed only on the first one and only while
// both are empty, so a pick made earlier is not overwritten.
void TNewYearF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (DataModule1 && DataModule1->ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
    PageControl1->setCurrentIndex(0);
    // std::exchange stands first so that m_shown becomes true whichever of the conditions ends the
    // method.
    if (std::exchange(m_shown, true) || !m_source.code.isEmpty() || !m_destination.code.isEmpty())
        return;
    // The year being closed, or the one being opened, is normally the company the user works
    // in: its fiscal year tells which, and which company is the other one.
    if (const std::optional<Company> known = knownCompany()) {
        const ProposedSides proposed = proposedSides(*known, userCompanies());
        // The source goes in first. With the destination still empty no check runs; setDestination
        // then completes the pair and may bring up a refusal or a question while the window is
        // opening. If the pair is turned down, only the destination is cleared.
        setSource(proposed.source);
        if (!proposed.destination.code.isEmpty())
            setDestination(proposed.destination);
    }
    focusNextStep();
}

// Looks first at the company that is open now, then at the one stored in the user's lgroup. The
// stored one counts only if it is still in the user's list and its file exists. A failed query
// gives no company instead of an error, since the result is only a proposal.
std::optional<Company> TNewYearF::knownCompany() const
{
    if (!Dm1F)
        return std::nullopt;
    if (!Dm1F->CurGroupCode.isEmpty() && Dm1F->ADOAccnt.isOpen())
        return Company{Dm1F->CurGroupCode, Dm1F->CurGroupName, Dm1F->ADOAccnt.path()};
    if (!Dm1F->ADOGroupsUsers.isOpen())
        return std::nullopt;
    QString last;
    try {
        last = Dm1F->ADOGroupsUsers
                   .scalar(s("SELECT lgroup FROM Users WHERE Code = :u"),
                           {{s("u"), Dm1F->CurUserCode}})
                   .toString();
    } catch (const Platform::AppError &) {
        return std::nullopt;
    }
    for (const Company &company : userCompanies())
        if (!last.isEmpty() && company.code == last && QFileInfo::exists(company.file))
            return company;
    return std::nullopt;
}

// Lists the companies linked to the current user, in order of code, each with the file path worked
// out from its code. The path is not tested here, so a caller that needs the file must check it,
// as knownCompany does. The order is what companyAfter steps through.
QList<Company> TNewYearF::userCompanies() const
{
    QList<Company> companies;
    if (!Dm1F || !Dm1F->ADOGroupsUsers.isOpen())
        return companies;
    const QString folder = DataModule1 && !DataModule1->DataFolder.isEmpty()
        ? DataModule1->DataFolder
        : Platform::Paths::dataRoot();
    try {
        Platform::Statement list(Dm1F->ADOGroupsUsers,
                                 s("SELECT Groups.GCode, Groups.GDesc FROM Groups "
                                   "INNER JOIN GroupsUsers ON Groups.GCode = GroupsUsers.GCode "
                                   "WHERE GroupsUsers.UCode = :u ORDER BY Groups.GCode"));
        list.bind({{s("u"), Dm1F->CurUserCode}});
        while (list.next()) {
            const QString code = list.value(0).toString();
            companies.append({code, list.value(1).toString(),
                              Core::CompanyOpening::companyFilePath(folder, code)});
        }
    } catch (const Platform::AppError &) {
        // Drops the rows already read as well, so callers get either the full list or an empty
        // one.
        return {};
    }
    return companies;
}

// Steps round the user's list from the given code. With codes 1, 2, 3 and code 3, at is 2 and (2 +
// 1) % 3 is 0, giving 1. An unknown or empty code has at -1, so the first step lands on index 0. A
// list holding only that code, or nothing, gives an empty string.
QString TNewYearF::companyAfter(const QString &code) const
{
    QStringList codes;
    for (const Company &company : userCompanies())
        codes << company.code;
    const qsizetype at = codes.indexOf(code);
    for (qsizetype step = 1; step <= codes.size(); ++step) {
        const QString next = codes.at((at + step) % codes.size());
        if (next != code)
            return next;
    }
    return {};
}

// Collects the choices of all pages, whichever transfer is to run. It reads widgets, so it must be
// called on the window's thread; runTransfer takes its copy before the worker starts.
Options TNewYearF::options() const
{
    Options options;
    options.replaceAccounts = RadioButton1->isChecked();
    // The last branch is the fallback: with neither RadioButton4 nor RadioButton5 on, balances are
    // zero, which is the case of RadioButton3.
    options.accountBalances = RadioButton4->isChecked()
        ? Options::AccountBalancesMode::FinalAsOpening
        : RadioButton5->isChecked() ? Options::AccountBalancesMode::AsTheyAre
                                    : Options::AccountBalancesMode::Zero;
    options.zeroTrading = CheckBox1->isChecked();
    options.zeroProfitAndLoss = CheckBox2->isChecked();
    options.zeroExpenses = CheckBox7->isChecked();
    options.zeroTradingClass = CheckBox12->isChecked();
    options.replaceItems = RadioButton6->isChecked();
    options.itemBalances = RadioButton9->isChecked() ? Options::ItemBalancesMode::FinalAsOpening
        : RadioButton10->isChecked()                 ? Options::ItemBalancesMode::AsTheyAre
                                                     : Options::ItemBalancesMode::Zero;
    options.purchaseBills = CheckBox3->isChecked();
    options.expenseBills = CheckBox4->isChecked();
    options.purchaseReturns = CheckBox8->isChecked();
    options.assetPurchases = CheckBox9->isChecked();
    options.chequesReceived = CheckBox5->isChecked();
    options.chequesPaid = CheckBox6->isChecked();
    options.accountFinalBalances = RadioButton12->isChecked();
    options.skipTrading = CheckBox10->isChecked();
    options.skipProfitAndLoss = CheckBox11->isChecked();
    options.skipRevenuesExpenses = CheckBox13->isChecked();
    options.itemFinalBalances = RadioButton11->isChecked();
    options.payrollConstants = CheckBox19->isChecked();
    options.employees = CheckBox20->isChecked();
    options.leave = CheckBox21->isChecked();
    options.attendance = CheckBox22->isChecked();
    options.salaries = CheckBox23->isChecked();
    options.permissionsAndPenalties = CheckBox24->isChecked();
    options.endOfService = CheckBox25->isChecked();
    return options;
}

// Runs the company selection window and reads the pick back from Dm1F, the same fields
// knownCompany looks at, so a pick here can also change what that method returns. On false the
// caller's company is left untouched.
bool TNewYearF::chooseCompany(Company *company, const QString &proposed)
{
    if (!Dm1F || !DataModule1)
        return false;
    TGroupUserSelF selection(*Dm1F, *DataModule1, this);
    selection.setProposedCompany(proposed);
    selection.exec();
    if (!selection.groupOpened())
        return false;
    company->code = Dm1F->CurGroupCode;
    company->name = Dm1F->CurGroupName;
    company->file = Dm1F->ADOAccnt.path();
    return true;
}

// Proposes the present source again, or the known company if there is none. Cancelling the
// selection keeps the present source.
void TNewYearF::Button1Click()
{
    QString proposed = m_source.code;
    if (proposed.isEmpty())
        if (const std::optional<Company> known = knownCompany())
            proposed = known->code;
    Company chosen;
    if (!chooseCompany(&chosen, proposed))
        return;
    setSource(chosen);
    focusNextStep();
}

// Without a destination it proposes the company that follows the source in the user's list, or
// follows the known company while no source is set.
void TNewYearF::Button2Click()
{
    QString proposed = m_destination.code;
    if (proposed.isEmpty()) {
        QString source = m_source.code;
        if (source.isEmpty())
            if (const std::optional<Company> known = knownCompany())
                source = known->code;
        proposed = companyAfter(source);
    }
    Company chosen;
    if (!chooseCompany(&chosen, proposed))
        return;
    setDestination(chosen);
    focusNextStep();
}

// Moves the focus to what is still missing: source, then destination, then the page's first usable
// control. After a rejected pick the side is empty again, so the focus returns to its button.
void TNewYearF::focusNextStep()
{
    if (m_source.code.isEmpty()) {
        Button1->setFocus();
        return;
    }
    if (m_destination.code.isEmpty()) {
        Button2->setFocus();
        return;
    }
    // The first control of the page shown.
    QWidget *page = PageControl1->currentWidget();
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the page, and controls outside the page are passed over. isVisibleTo(this) also works while
    // the window itself is not yet on screen.
    for (QWidget *widget = page ? page->nextInFocusChain() : nullptr; widget && widget != page;
         widget = widget->nextInFocusChain())
        if (page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus)
            && widget->isVisibleTo(this) && widget->isEnabled()) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// The member is set before sidesChanged because the check reads both sides from the members. The
// backup mark stays, since it concerns the destination only.
void TNewYearF::setSource(const Company &company)
{
    m_source = company;
    Edit1->setText(company.code);
    Edit2->setText(company.name);
    sidesChanged(&m_source, Edit1, Edit2);
}

void TNewYearF::setDestination(const Company &company)
{
    m_destination = company;
    Edit3->setText(company.code);
    Edit4->setText(company.name);
    // Forgets the earlier backup, so the next transfer makes a new copy even when the same company
    // is picked again.
    m_backedUp.clear();
    sidesChanged(&m_destination, Edit3, Edit4);
}

Sides TNewYearF::sides() const
{
    Sides sides;
    sides.source = m_source;
    sides.destination = m_destination;
    if (Dm1F) {
        sides.usersFile = Dm1F->ADOGroupsUsers.path();
        sides.userCode = Dm1F->CurUserCode;
    }
    return sides;
}

// Checks the pair once both sides are set. The side passed in must be the one just changed: on a
// refusal, or a No to the question, it alone is emptied, and its earlier value is not brought
// back.
void TNewYearF::sidesChanged(Company *side, QLineEdit *code, QLineEdit *name)
{
    if (!m_source.code.isEmpty() && !m_destination.code.isEmpty()) {
        SidesCheck check;
        try {
            check = checkSides(sides());
        } catch (const Platform::AppError &error) {
            // A failed check is treated as a refusal, so a pair that could not be checked is never
            // kept.
            check.refusal = error.userMessage().isEmpty() ? error.detail() : error.userMessage();
        }
        // The question is asked only when there is no refusal; the order of the conditions keeps a
        // hopeless pair from raising both messages.
        const bool declined = check.refusal.isEmpty() && !check.question.isEmpty()
            && !Platform::messages().askYesNo(check.question);
        if (!check.refusal.isEmpty())
            Platform::messages().showMessage(check.refusal);
        if (!check.refusal.isEmpty() || declined) {
            *side = Company{};
            code->clear();
            name->clear();
        }
    }
    enableButtons();
}

// Derives every button's state from the sides and m_running, so it has to be called after each
// change to any of them.
void TNewYearF::enableButtons()
{
    const bool both = !m_source.code.isEmpty() && !m_destination.code.isEmpty() && !m_running;
    for (QPushButton *button : {Button3, Button4, Button5, Button6, Button7, Button9})
        button->setEnabled(both);
    for (QPushButton *button : std::as_const(constantButtons))
        button->setEnabled(both);
    Button1->setEnabled(!m_running);
    Button2->setEnabled(!m_running);
    BClose->setEnabled(!m_running);
}

// Null means the page has no bar of its own and only the progress dialog shows. A Transfer value
// added later falls to the constants page's bar unless it gets a case here.
QProgressBar *TNewYearF::progressBarOf(Transfer transfer) const
{
    switch (transfer) {
    case Transfer::AccountBalances:
        return ProgressBar1;
    case Transfer::ItemBalances:
        return ProgressBar2;
    case Transfer::Accounts:
    case Transfer::Items:
    case Transfer::Documents:
    case Transfer::Personnel:
        return nullptr;
    default:
        return ProgressBar4;
    }
}

void TNewYearF::runTransfer(Transfer transfer)
{
    // The event loop further down keeps handling clicks, so m_running is tested here as well as in
    // the button states to keep a second transfer from starting inside the first.
    if (m_running || m_source.code.isEmpty() || m_destination.code.isEmpty())
        return;
    Platform::MessageService &messages = Platform::messages();
    const Options chosen = options();
    const Sides both = sides();
    // What the engine refuses, and what the user is asked, before anything is written.
    try {
        // Only the refusal counts this time; the question was already put when the pair was
        // picked.
        const SidesCheck check = checkSides(both);
        if (!check.refusal.isEmpty()) {
            messages.showMessage(check.refusal);
            return;
        }
        const QString refused =
            refusal(transfer, chosen, m_source.file, m_destination.file);
        if (!refused.isEmpty()) {
            messages.showMessage(refused);
            return;
        }
        // The user is asked only if the chosen options would empty tables. A No ends the method
        // before the backup, with nothing written.
        const QList<Emptying> emptying = tablesToEmpty(transfer, chosen, m_destination.file);
        if (!emptying.isEmpty() && !messages.askYesNo(emptyingQuestion(emptying)))
            return;
    } catch (const Platform::AppError &error) {
        messages.showMessage(error.userMessage().isEmpty() ? error.detail() : error.userMessage());
        return;
    }
    // One copy is made for each pick of a destination: three transfers in a row into the same file
    // back it up once, before the first. The mark is set only after the copy succeeds, so a failed
    // backup stops the transfer and is tried again next time.
    if (m_backedUp != m_destination.file) {
        QString error;
        const std::optional<QString> copy = backupDestination(m_destination, &error);
        if (!copy) {
            messages.showMessage(s("لم يتم النقل: تعذر عمل نسخة إحتياطية من المجموعة الجديدة")
                                 + QLatin1Char('\n') + error);
            return;
        }
        m_backedUp = m_destination.file;
        messages.showMessage(s("تم عمل نسخة إحتياطية من المجموعة الجديدة قبل النقل:")
                             + QLatin1Char('\n') + *copy);
    }

    // The transfer runs on a thread of its own; the window shows its progress and may cancel.
    m_running = true;
    // Must follow m_running = true, which is what makes it lock the start, choosing and close
    // buttons.
    enableButtons();
    QProgressBar *bar = progressBarOf(transfer);
    QProgressDialog progress(s("جاري النقل إلى المجموعة الجديدة ..."), s("إلغاء"), 0, 100, this);
    progress.setObjectName(s("ProgressDialog"));
    progress.setWindowModality(Qt::WindowModal);
    // Without these two settings the dialog would reset and hide on reaching its maximum, although
    // the worker may still be busy.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    // Atomic because the window's thread sets it while the worker reads it.
    std::atomic<bool> cancel{false};
    connect(&progress, &QProgressDialog::canceled, this, [&cancel] { cancel = true; });
    Result result;
    QString failure;
    bool cancelled = false;
    // The thread uses this method's locals by reference, so the method must not return before the
    // thread has ended. Errors become flags and text here, since an exception must not leave the
    // thread function and messages belong to the window's thread.
    QThread *worker = QThread::create([&] {
        try {
            result = run(transfer, chosen, both, [&](int done, int total) {
                // Widgets may only be touched on their own thread, so the update is queued to the
                // dialog's. The numbers are copied because the call returns before the update
                // runs: 3 of 10 sets the maximum to 10, then the value to 3.
                QMetaObject::invokeMethod(&progress, [&progress, bar, done, total] {
                    progress.setMaximum(total);
                    progress.setValue(done);
                    if (bar) {
                        bar->setMaximum(total);
                        bar->setValue(done);
                    }
                }, Qt::QueuedConnection);
                // False asks the transfer to stop. A cancel pressed after the last such call is
                // not noticed, and the transfer then ends as done.
                return !cancel.load();
            });
        } catch (const Cancelled &) {
            cancelled = true;
        } catch (const Platform::AppError &error) {
            failure = error.userMessage().isEmpty() ? error.detail() : error.userMessage();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    });
    QEventLoop loop;
    // Connected before the start so that the end of a very short transfer is not missed; the
    // signal crosses threads and so waits in the queue until the loop runs.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    progress.show();
    loop.exec();
    // The finished signal comes just before the thread really ends, so wait() is needed before the
    // object is deleted.
    worker->wait();
    delete worker;
    // Closing the dialog also emits canceled, but the worker has ended and no longer reads the
    // flag.
    progress.close();
    m_running = false;
    enableButtons();

    // Shown after both a cancel and a failure, so it relies on run() leaving the destination as it
    // was whenever it throws.
    const QString unchanged = s("لم يتغير شيء في المجموعة الجديدة");
    if (cancelled)
        messages.showMessage(s("تم إلغاء العملية.") + QLatin1Char('\n') + unchanged);
    else if (!failure.isEmpty())
        messages.showMessage(failure + QLatin1Char('\n') + unchanged);
    else
        messages.showMessage(resultText(result));
}

namespace Reports {

// Blocks until the window closes. With WA_DeleteOnClose the window is deleted by the time exec()
// returns and the destructor has cleared NewYearF, so the pointer must not be used after that
// call.
void showNewYear(QWidget *parent)
{
    if (!NewYearF) {
        NewYearF = new TNewYearF(parent);
        NewYearF->setAttribute(Qt::WA_DeleteOnClose);
    }
    NewYearF->exec();
}

} // namespace Reports
