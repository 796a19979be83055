#pragma once

#include "tcalculatorform.h"

class QAction;

// The desk calculator every window opens with F4: the standard calculator with a scientific key
// block (ln, Exp, tan, cos, sin, log, x^2, x^3, n!, x^y, Pi) and the menu "عرض" switching between
// "عادي" (standard keys, 270 pixels wide) and "علمي" (both blocks, 402 pixels). It opens in
// the standard mode. Closing it clears the shared calculation as "C" does and releases the
// window.
class TSciCalcForm : public TCalculatorForm
{
    Q_OBJECT

public:
    explicit TSciCalcForm(QWidget *parent = nullptr);

    // "عادي" and "علمي".
    void showStandard();
    void showScientific();
    bool isScientific() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_scientific = nullptr;
    QAction *m_standardAction = nullptr;
    QAction *m_scientificAction = nullptr;
};

// Shows the calculator window without waiting (F4 and the calculator buttons and menu items):
// one window, created when there is none and brought to the front otherwise. It belongs to the
// modal window in front, when there is one, so that it takes keys and clicks beside it (and
// closes with it); it releases itself when closed.
TSciCalcForm *ShowSciCalc();
