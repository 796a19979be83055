#pragma once

#include "stock/itemmovements.h"
#include "stock/stockprint.h"

#include "platform/widgets/formwindow.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataGrid;
}

// The item movement card "مراجعة حركة صنف محدد": the movements of one item after its previous
// balance, with the running balance, the totals and the final balance (Stock::ItemMovementCard),
// for all dates or a period, all stores or one, with or without internal transfers, counting
// quantities or pieces; printed in three layouts, also for a range of items one after the
// other. A double-click or Enter on a movement opens its document through the window
// registry. The item can be handed over in DataModule1.CardNum (the item lists do).
class TInvTran : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TInvTran(QWidget *parent = nullptr);
    ~TInvTran() override;

    // Builds the card of the item in Edit1 with the window's choices (F11); nothing without an
    // item. Returns false when the period is the wrong way round.
    bool buildCard(bool focusGrid = true);
    // Prints the card in `layout`, directly when `direct`, else in the preview.
    void printCard(Stock::CardLayout layout, bool direct);
    // Opens the document of the current movement; false when its type has no window.
    bool openMovementDocument();
    // Takes item `number` as typed into Edit1 and left: shows it or refuses it.
    bool takeItem(double number);
    // Starts the range printing from the range box ("إبدأ"); returns the items selected.
    int startRange();

    Stock::ItemMovementCard &card() { return m_card; }

    QLineEdit *Edit1 = nullptr;    // item number
    QLineEdit *Edit5 = nullptr;    // name
    QLineEdit *Edit2 = nullptr;    // unit
    QCheckBox *CheckBox1 = nullptr; // count report
    QLineEdit *Edit3 = nullptr;    // previous balance
    QLineEdit *Edit4 = nullptr;    // final balance
    QGroupBox *StoreBox = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QGroupBox *PeriodBox = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QDateEdit *wwDBDateTimePicker1 = nullptr;
    QDateEdit *wwDBDateTimePicker2 = nullptr;
    QGroupBox *TransferBox = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QLineEdit *Edit8 = nullptr;    // number of movements
    QLineEdit *Edit7 = nullptr;    // total out
    QLineEdit *Edit6 = nullptr;    // total in
    QLineEdit *Edit9 = nullptr;    // final balance
    QGroupBox *ItemBox = nullptr;
    QGroupBox *RangeBox = nullptr;
    QLineEdit *Edit10 = nullptr;
    QLineEdit *Edit12 = nullptr;
    QLineEdit *Edit11 = nullptr;
    QLineEdit *Edit13 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BClose = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void Edit1Exit(Qt::FocusReason reason);
    // The focus went from `from` to `to`: leaving the period box builds the card.
    void focusMoved(QWidget *from, QWidget *to);
    void storeChosen(int index);
    void rangeItemExit(QLineEdit *edit, QLineEdit *name);
    void runRange(int from);
    void backToItem();
    void showTotals();
    QString itemName(double number);
    Stock::MovementCardOptions options() const;

    Stock::ItemMovementCard m_card;
    std::vector<Stock::ItemStoreRow> m_stores;
    QList<double> m_rangeItems;
    int m_rangePosition = 0;
    bool m_shown = false;
    bool m_busy = false;
};

// The open card; nullptr when there is none.
extern TInvTran *InvTran;
