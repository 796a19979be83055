#pragma once

#include "platform/widgets/formwindow.h"

#include <QDate>

#include <optional>

class QLabel;
class QLineEdit;
class QRadioButton;

// "أسعار العملات": the price prompt of the payroll windows. The caller sets the currency, its
// name, a name to show (an employee's, or its own words), the date with the given-date mark
// (without it the prompt uses today) and may propose a price; "حفظ" stores the typed price for
// that day ("حفظ ليوم واحدفقط") or for the missing days of the date's month ("حفظ لشهر كامل")
// through Payroll::storePayrollPrice and closes. A day that has a price keeps it. The price box
// takes digits and one point; leaving it with 0 or no number keeps the focus. Callers read the
// stored price with Payroll::storedPrice afterwards (ask() does).
class Twcur_price : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Twcur_price(QWidget *parent = nullptr);
    ~Twcur_price() override;

    // Shows the prompt modally for `currency` on `date` and returns the price then stored for
    // that day, nothing when none is.
    static std::optional<double> ask(int currency, const QString &currencyName,
                                     const QString &shownName, const QDate &date,
                                     double proposedPrice = 0, QWidget *parent = nullptr);

    // Fills the shown texts from the inputs below; called when shown.
    void showInputs();
    // "حفظ": stores and closes; a price not above 0 is refused with its message.
    void BsaveClick();

    QString CurCode;
    QString CurName;
    QString ShownName;
    QDate PriceDate;
    bool GivenDate = false;

    QLineEdit *edtcur_price = nullptr;
    QRadioButton *OneDay = nullptr;
    QRadioButton *WholeMonth = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDate shownDate() const;

    QLabel *m_name = nullptr;
    QLabel *m_currency = nullptr;
    QLabel *m_date = nullptr;
};
