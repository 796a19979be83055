/*
 * Copies the salary rows of ticked employees from one month to another, and can re-price a month
 * at a typed price. The months found in WRATB fill the left grid; taking one from it fills medit1
 * and yedit1, and these two boxes decide which employees the right grid lists. BitBtn3Click()
 * reads the four month boxes and the ticks, asks for a missing price and passes the work to
 * transferSalaryMonth(). The employee list is a copy made at the last refresh, so each change of
 * the source month has to be followed by refreshEmployees().
 */
#include "twfratb_dupl.h"

#include "incometax.h"
#include "payrollprices.h"
#include "salarytransfer.h"
#include "twcur_price.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

int number(const QLineEdit *box)
{
    return Platform::typedInt(box->text());
}

} // namespace

// DM_WORKERS must exist before this window is built, as the months dataset is tied to its
// connection in the initialiser list.
Twfratb_dupl::Twfratb_dupl(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_months(std::make_unique<Platform::Dataset>(&DM_WORKERS->connection()))
{
    setObjectName(name("wfratb_dupl"));
    setWindowTitle(text("نقل احتساب رواتب الموظفين"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // Builds one month and year group and sets the members through the pointer references. The
    // boxes call updateButtons() on each change of text, and that needs buttons created further
    // down, so no text may be put into them before then.
    auto monthBox = [this](const char *title, QLineEdit *&month, QLineEdit *&year,
                           const char *monthName, const char *yearName) {
        auto *box = new QGroupBox(text(title), this);
        auto *grid = new QGridLayout(box);
        month = new QLineEdit(box);
        month->setObjectName(name(monthName));
        year = new QLineEdit(box);
        year->setObjectName(name(yearName));
        for (QLineEdit *edit : {month, year}) {
            Core::setNumberInput(edit, Core::NumberInput::Whole);
            connect(edit, &QLineEdit::textChanged, this, [this] { updateButtons(); });
        }
        grid->addWidget(new QLabel(text("الشهر"), box), 0, 0);
        grid->addWidget(month, 0, 1);
        grid->addWidget(new QLabel(text("السنة"), box), 0, 2);
        grid->addWidget(year, 0, 3);
        return box;
    };
    top->addWidget(monthBox("تكرار بيانات شهر و سنة", medit1, yedit1, "medit1", "yedit1"));
    top->addWidget(monthBox("حفظ البيانات في شهر و سنة", medit2, yedit2, "medit2", "yedit2"));
    layout->addLayout(top);
    // editingFinished comes from Enter or from leaving the box, not from setText(); code that
    // fills these boxes has to refresh the employees itself, as BitBtn1Click() does.
    for (QLineEdit *source : {medit1, yedit1})
        connect(source, &QLineEdit::editingFinished, this,
                [this] { Platform::runReportingErrors([this] { refreshEmployees(); }); });

    auto *lists = new QHBoxLayout;
    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(name("wwDBGrid1"));
    wwDBGrid1->horizontalHeader()->setMinimumSectionSize(24);
    wwDBGrid1->setMaximumWidth(220);
    lists->addWidget(wwDBGrid1);
    wwDBGrid2 = new QTableWidget(0, 3, this);
    wwDBGrid2->setObjectName(name("wwDBGrid2"));
    wwDBGrid2->setHorizontalHeaderLabels({text(" اختر"), text("رقم الموظف"), text("اسم الموظف")});
    wwDBGrid2->horizontalHeader()->setStretchLastSection(true);
    wwDBGrid2->horizontalHeader()->setMinimumSectionSize(24);
    wwDBGrid2->setColumnWidth(0, 50);
    wwDBGrid2->setColumnWidth(1, 90);
    wwDBGrid2->verticalHeader()->setVisible(false);
    wwDBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lists->addWidget(wwDBGrid2, 1);
    layout->addLayout(lists, 1);

    auto *price = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(name("Edit1"));
    Core::setNumberInput(Edit1, Core::NumberInput::Decimal);
    Edit1->setMaximumWidth(120);
    QPushButton *reprice = addButton("Button10", "تعديل سعر الدولار");
    // An empty box has sent no textChanged yet, so the starting state is set by hand.
    reprice->setEnabled(false);
    price->addWidget(new QLabel(text("سعر الدولار"), this));
    price->addWidget(Edit1);
    price->addWidget(reprice);
    price->addStretch();
    layout->addLayout(price);
    // This looks only for some text; whether it is a price above 0 is checked in Button10Click().
    connect(Edit1, &QLineEdit::textChanged, reprice,
            [this, reprice] { reprice->setEnabled(!Edit1->text().trimmed().isEmpty()); });

    QPushButton *copyDate = addButton("BitBtn1", "نسخ التاريخ من جدول الأشهر");
    QPushButton *all = addButton("BitBtn2", "تحديد الكل");
    QPushButton *none = addButton("BitBtn5", "مسح الكل");
    QPushButton *apply = addButton("BitBtn3", "تطبيق");
    QPushButton *closeButton = addButton("BitBtn4", "إغلاق");
    layout->addLayout(buttonLines({copyDate, all, none, apply, closeButton}));
    auto on = [this](QPushButton *button, auto handler) {
        connect(button, &QPushButton::clicked, this,
                [handler] { Platform::runReportingErrors(handler); });
    };
    on(copyDate, [this] { BitBtn1Click(); });
    on(all, [this] { setAllChosen(true); });
    on(none, [this] { setAllChosen(false); });
    on(apply, [this] { BitBtn3Click(); });
    on(reprice, [this] { Button10Click(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Platform::runReportingErrors([this] { BitBtn1Click(); }); });
    resize(760, 560);
    Core::MyOnFormCreate(this);
    updateButtons();
}

Twfratb_dupl::~Twfratb_dupl() = default;

void Twfratb_dupl::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // Show events come again, for instance when a minimised window is restored. The query and the
    // columns are set up at the first one only.
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        m_months->setSql(name("SELECT distinct  WRATB.WR_MON , WRATB.WR_YEAR FROM WRATB "
                              "order by WRATB.WR_YEAR, WRATB.WR_MON"));
        refreshMonths();
        wwDBGrid1->setDataset(m_months.get());
        wwDBGrid1->setColumns({name("WR_MON"), name("WR_YEAR")});
        wwDBGrid1->setColumnTitle(name("WR_MON"), text("الشهر"));
        wwDBGrid1->setColumnTitle(name("WR_YEAR"), text("السنة"));
        wwDBGrid1->setColumnWidth(name("WR_MON"), 60);
        wwDBGrid1->setColumnWidth(name("WR_YEAR"), 80);
        wwDBGrid1->setReadOnly(true);
    });
}

// Opens the dataset the first time and reads it again later. The copy-date button needs a row to
// copy from, so it follows whether there are months.
void Twfratb_dupl::refreshMonths()
{
    if (m_months->isActive())
        m_months->requery();
    else
        m_months->open();
    findButton(name("BitBtn1"))->setEnabled(!m_months->isEmpty());
}

// The grid is emptied first, so ticks of the former month cannot carry over; a month or year below
// 1 leaves it empty. Reloading the same month clears the ticks too.
void Twfratb_dupl::refreshEmployees()
{
    wwDBGrid2->setRowCount(0);
    if (number(medit1) < 1 || number(yedit1) < 1) {
        updateButtons();
        return;
    }
    // The LEFT JOIN keeps salary rows whose employee number has no WORKER record; they are listed
    // with an empty name.
    Platform::Statement list(DM_WORKERS->connection(),
                             name("select  wr_num, W_NAME from wratb LEFT JOIN WORKER "
                                  "ON W_NUM = wr_num where wr_mon = :xx and wr_year = :yy "
                                  "ORDER BY wr_num"));
    list.bind({{name("xx"), number(medit1)}, {name("yy"), number(yedit1)}});
    while (list.next()) {
        const int row = wwDBGrid2->rowCount();
        wwDBGrid2->insertRow(row);
        auto *tick = new QTableWidgetItem;
        // The check box answers clicks through these flags; the grid's NoEditTriggers stops only
        // text editing.
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Unchecked);
        wwDBGrid2->setItem(row, 0, tick);
        wwDBGrid2->setItem(row, 1, new QTableWidgetItem(list.value(0).toString()));
        wwDBGrid2->setItem(row, 2, new QTableWidgetItem(list.value(1).toString()));
    }
    updateButtons();
}

// The number is read back from the text of column 1, so that column must keep the plain number.
// Rows come only from refreshEmployees(), which fills both cells read here. With no ticks the
// result is empty.
std::vector<qint64> Twfratb_dupl::chosenEmployees() const
{
    std::vector<qint64> chosen;
    for (int row = 0; row < wwDBGrid2->rowCount(); ++row)
        if (wwDBGrid2->item(row, 0)->checkState() == Qt::Checked)
            chosen.push_back(wwDBGrid2->item(row, 1)->text().toLongLong());
    return chosen;
}

void Twfratb_dupl::setAllChosen(bool chosen)
{
    for (int row = 0; row < wwDBGrid2->rowCount(); ++row)
        wwDBGrid2->item(row, 0)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
}

// A 0 in any of the four boxes counts as not filled: from 5/2023 to 0/2023 leaves the apply button
// disabled. The two tick buttons depend only on the list having rows.
void Twfratb_dupl::updateButtons()
{
    const bool filled = number(medit1) != 0 && number(yedit1) != 0 && number(medit2) != 0
        && number(yedit2) != 0;
    findButton(name("BitBtn3"))->setEnabled(filled);
    const bool listed = wwDBGrid2->rowCount() > 0;
    findButton(name("BitBtn2"))->setEnabled(listed);
    findButton(name("BitBtn5"))->setEnabled(listed);
}

// Setting the texts updates the buttons through textChanged, but the employee list needs the
// explicit call.
void Twfratb_dupl::BitBtn1Click()
{
    if (m_months->isEmpty())
        return;
    medit1->setText(m_months->field(name("WR_MON")).asString());
    yedit1->setText(m_months->field(name("WR_YEAR")).asString());
    refreshEmployees();
}

// SalaryMonth takes the year first and then the month, the reverse of the order on the screen.
void Twfratb_dupl::BitBtn3Click()
{
    const Payroll::SalaryMonth from{number(yedit1), number(medit1)};
    const Payroll::SalaryMonth to{number(yedit2), number(medit2)};
    // The years 1950 and 2200 are both still accepted. The focus moves to the first box outside
    // the range before the exception ends the step, and nothing has been asked or copied by then.
    for (QLineEdit *year : {yedit1, yedit2})
        if (number(year) < 1950 || number(year) > 2200) {
            year->setFocus();
            throw Platform::RuleError(text("الرجاء إدخال قيمة صحيحة"));
        }
    Platform::Connection &db = DM_WORKERS->connection();
    // The price of the target month is asked first, so that the copy and its re-pricing are one
    // transaction.
    if (to.month >= 1 && to.month <= 12) {
        const int currency = Payroll::TaxSettings::read(db).currency;
        // The last day is found by going to the first of the next month and one day back: 2/2024
        // gives 01/03/2024 and then 29/02/2024. It needs a real month, which the range test above
        // ensures.
        const QDate lastDay = QDate(to.year, to.month, 1).addMonths(1).addDays(-1);
        if (currency > 1 && !Payroll::storedPrice(db, currency, lastDay)) {
            const QString currencyName =
                db.scalar(name("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"),
                          {{name("c"), currency}})
                    .toString();
            // The prompt stores the price itself, so its result is not kept. Closing it without a
            // price does not stop the copy.
            Twcur_price::ask(currency, currencyName, text("نسخ البيانات من  ملف الرواتب"),
                             lastDay, 0, this);
        }
    }
    const Payroll::MonthTransfer done =
        Payroll::transferSalaryMonth(*DM_WORKERS, from, to, chosenEmployees());
    QString message = text("تم تحديث  : ") + QString::number(done.copied) + text("صفوف");
    // Without a price the rows are still copied and counted, but their amounts stay as they were,
    // and the message says so.
    if (!done.price)
        message += QLatin1Char('\n') + text("لا يوجد سعر للعملة في نهاية الشهر، لم يتم تعديل المبالغ");
    Platform::messages().showMessage(message);
    // The target month may be new to WRATB, so the list of months is read again.
    refreshMonths();
}

// Works on the source month in medit1 and yedit1, not on the target. The ticks are not passed on,
// so they do not limit it.
void Twfratb_dupl::Button10Click()
{
    bool isNumber = false;
    const double price = Platform::typedNumber(Edit1->text(), &isNumber);
    if (!isNumber || !(price > 0))
        throw Platform::RuleError(text("يجب أن يكون السعر أكبر من صفر"));
    const int rows =
        Payroll::repriceMonth(*DM_WORKERS, {number(yedit1), number(medit1)}, price);
    Platform::messages().showMessage(text("تم تحديث  : ") + QString::number(rows) + text("صفوف"));
}

void Twfratb_dupl::closeEvent(QCloseEvent *event)
{
    m_months->close();
    Platform::FormWindow::closeEvent(event);
}
