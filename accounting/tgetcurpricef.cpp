/*
 * Asks for one exchange rate in a modal window and returns it as an optional. ask() notes the
 * currency and day, showEvent fills the boxes from them, priceChanged keeps OK in step with the
 * typed text, and okClicked stores the rate before it closes the window. m_rate carries the result
 * out of the modal loop. m_leaving marks that a way out has been chosen, so reject and okClicked
 * both set it before the dialog closes.
 */
#include "tgetcurpricef.h"

#include "currencyrules.h"

#include "core/formhelpers.h"
#include "core/tdatamodule1.h"
#include "platform/messageservice.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TGetCurPricef::TGetCurPricef(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("GetCurPricef"));
    setWindowTitle(text("اسعار العملات"));
    // No close box: OK gives the rate, Esc and Cancel give none.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setFocusPolicy(Qt::NoFocus);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaxLength(15);
    Core::setNumberInput(Edit3, Core::NumberInput::Decimal);
    form->addRow(text("العملة"), Edit1);
    form->addRow(text("التاريخ"), Edit2);
    form->addRow(text("السعر"), Edit3);
    BitBtn1 = new QPushButton(text("موافق"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setEnabled(false);
    BCancel = addButton("BCancel", "إلغاء");
    BCancel->setAutoDefault(true);   // Enter presses it when it has the focus, as OK
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BCancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(Edit3, &QLineEdit::textChanged, this, [this] { priceChanged(); });
    // Enter in the price box moves on to OK only when the typed price is acceptable; with OK
    // disabled this handler does nothing.
    connect(Edit3, &QLineEdit::returnPressed, this, [this] {
        if (BitBtn1->isEnabled())
            BitBtn1->setFocus();
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(BCancel, &QPushButton::clicked, this, &TGetCurPricef::reject);
}

TGetCurPricef *TGetCurPricef::instance()
{
    // The window has no parent to delete it. Should it be destroyed elsewhere, the QPointer turns
    // null and the next call builds a new one instead of returning a dangling pointer.
    static QPointer<TGetCurPricef> prompt;
    if (!prompt)
        prompt = new TGetCurPricef;
    return prompt;
}

std::optional<double> TGetCurPricef::ask(int currency, const QDate &date)
{
    CurCode = currency;
    CurDate = date;
    // The window is reused, so a rate from an earlier call could still be here; after the reset
    // only a rate stored during this showing is returned.
    m_rate.reset();
    showModal();
    return m_rate;
}

void TGetCurPricef::reject()
{
    m_rate.reset();
    m_leaving = true;
    QDialog::reject();
}

void TGetCurPricef::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // Still true from the previous exit of this kept window; left so, it would let the window be
    // closed without an answer and switch off the empty price check.
    m_leaving = false;
    TDataModule1 &dm = *DataModule1;
    if (!dm.TCurType.isActive())
        dm.TCurType.open();
    // An invalid result means that no currency has this code. The name box then shows an error
    // text, but a price can still be entered.
    const QVariant name =
        dm.TCurType.lookup(QStringLiteral("Cur_Code"), {CurCode}, QStringLiteral("Cur_Desc"));
    Edit1->setText(name.isValid() ? name.toString() : text("خطأ: قراءة العملة"));
    Edit2->setText(CurDate.toString(QStringLiteral("dd/MM/yyyy")));
    Edit3->clear();
    // clear() emits textChanged only when there was text to remove, so OK is switched off here for
    // a box that was already empty.
    BitBtn1->setEnabled(false);
    Edit3->setFocus();
}

void TGetCurPricef::closeEvent(QCloseEvent *event)
{
    // A close request from the system, such as Alt+F4, is ignored until reject or okClicked has
    // set m_leaving.
    if (!m_leaving)
        event->ignore();
}

bool TGetCurPricef::eventFilter(QObject *watched, QEvent *event)
{
    // The window already watches the application's events (FormWindow). Esc leaves without a
    // rate. Leaving an empty price box is refused; focus taken by a message box or another
    // window, or going to Cancel, is no leaving.
    if (event->type() == QEvent::KeyPress && isVisible() && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out, so Esc counts with or without it, while Shift+Esc or
        // Ctrl+Esc passes on to the base class.
        if (key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier)) {
            reject();
            return true;
        }
    }
    if (watched == Edit3 && event->type() == QEvent::FocusOut && isVisible() && !m_leaving
        && !isFocusGoingToAbandon()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only an empty or blank box is refused here. Other text that is no valid price may be
        // left, but OK stays disabled for it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && Edit3->text().trimmed().isEmpty()) {
            BitBtn1->setEnabled(false);
            Platform::messages().showMessage(text("يجب إدخال سعر العملة"));
            Edit3->setFocus();
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TGetCurPricef::priceChanged()
{
    BitBtn1->setEnabled(Accounting::CurrencyRules::parsePrice(Edit3->text()).has_value());
}

void TGetCurPricef::okClicked()
{
    const std::optional<double> price = Accounting::CurrencyRules::parsePrice(Edit3->text());
    if (!price) {
        BitBtn1->setEnabled(false);
        Platform::messages().showMessage(text("يجب إدخال سعر العملة"));
        Edit3->setFocus();
        return;
    }
    // The rate is stored before m_rate is set. When storing fails, the window stays open with the
    // price still typed, and the caller never receives a rate that was not saved.
    const bool stored = Platform::runReportingErrors([this, &price] {
        Accounting::CurrencyRules(*DataModule1).appendPromptedRate(CurCode, CurDate, *price);
    });
    if (!stored)
        return;
    m_rate = price;
    m_leaving = true;
    done(QDialog::Accepted);
}
