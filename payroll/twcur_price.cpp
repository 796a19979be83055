/*
 * Asks for the price of one currency on one date and stores it. ask() fills the public inputs of a
 * local prompt, shows it modally and then reads the price back from the database, so its answer is
 * what is stored and not what was typed. The inputs must be set before the prompt is shown,
 * because showEvent() copies them to the labels at that moment. Showing, storing and reading back
 * all take their day from shownDate().
 */
#include "twcur_price.h"

#include "payrollprices.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "personnel/tdm_workers.h"
#include "platform/clock.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/reporterrors.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

Twcur_price::Twcur_price(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("wcur_price"));
    setWindowTitle(s("أسعار العملات"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    m_name = new QLabel(this);
    m_currency = new QLabel(this);
    m_date = new QLabel(this);
    edtcur_price = new QLineEdit(this);
    edtcur_price->setObjectName(QStringLiteral("edtcur_price"));
    Core::setNumberInput(edtcur_price, Core::NumberInput::Decimal);
    edtcur_price->installEventFilter(this);
    form->addRow(s("الاسم"), m_name);
    form->addRow(s("العملة"), m_currency);
    form->addRow(s("التاريخ"), m_date);
    form->addRow(s("السعر"), edtcur_price);

    auto *options = new QGroupBox(s("خيارات الحفظ"), this);
    auto *optionsLayout = new QVBoxLayout(options);
    OneDay = new QRadioButton(s("حفظ ليوم واحدفقط"), options);
    WholeMonth = new QRadioButton(s("حفظ لشهر كامل"), options);
    OneDay->setChecked(true);
    optionsLayout->addWidget(OneDay);
    optionsLayout->addWidget(WholeMonth);
    layout->addWidget(options);

    QPushButton *save = addButton("Bsave", "حفظ");
    layout->addWidget(save, 0, Qt::AlignHCenter);
    connect(save, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { BsaveClick(); }); });
    resize(420, 300);
}

Twcur_price::~Twcur_price() = default;

// Closing the prompt without saving is no special case: the price already stored for that day is
// returned, or nothing when there is none.
std::optional<double> Twcur_price::ask(int currency, const QString &currencyName,
                                       const QString &shownName, const QDate &date,
                                       double proposedPrice, QWidget *parent)
{
    Twcur_price prompt(parent);
    prompt.CurCode = QString::number(currency);
    prompt.CurName = currencyName;
    prompt.ShownName = shownName;
    prompt.PriceDate = date;
    prompt.GivenDate = date.isValid();
    // A proposal of 0 or less leaves the box empty; 3.5 is put in as "3.500".
    if (proposedPrice > 0)
        prompt.edtcur_price->setText(QString::number(proposedPrice, 'f', 3));
    prompt.showModal();
    return Payroll::storedPrice(DM_WORKERS->connection(), currency, prompt.shownDate());
}

// Today is used both when no date was given and when the given one is invalid, so setting
// PriceDate without GivenDate has no effect.
QDate Twcur_price::shownDate() const
{
    return GivenDate && PriceDate.isValid() ? PriceDate : Platform::Clock::today();
}

void Twcur_price::showInputs()
{
    m_name->setText(ShownName);
    m_currency->setText(CurName);
    m_date->setText(shownDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void Twcur_price::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    showInputs();
    edtcur_price->setFocus();
}

void Twcur_price::BsaveClick()
{
    bool ok = false;
    const double price = Platform::typedNumber(edtcur_price->text(), &ok);
    // Written as !(price > 0) because a NaN fails every comparison and is refused this way too.
    if (!ok || !(price > 0)) {
        Platform::messages().showMessage(s("يجب أن يكون السعر أكبر من صفر"));
        edtcur_price->setFocus();
        return;
    }
    // accept() comes after the store, so an exception thrown here leaves the prompt open with the
    // typed text.
    Payroll::storePayrollPrice(DM_WORKERS->connection(), CurCode.toInt(), shownDate(), price,
                               WholeMonth->isChecked() ? Payroll::PriceSpan::WholeMonth
                                                       : Payroll::PriceSpan::OneDay);
    // Only an open price table is read again; a closed one stays closed.
    if (DM_WORKERS->TCurPrices.isActive())
        DM_WORKERS->TCurPrices.requery();
    accept();
}

bool Twcur_price::eventFilter(QObject *watched, QEvent *event)
{
    // The visibility test lets the focus go while the prompt is closing. Losing it to another
    // window or to a popup is let through as well, since pulling it back then would fight the
    // window switch or the menu.
    if (watched == edtcur_price && event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        bool ok = false;
        const double price = Platform::typedNumber(edtcur_price->text(), &ok);
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && (!ok || price == 0))
            edtcur_price->setFocus();
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
