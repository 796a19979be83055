#pragma once

#include <QDialog>

class QDateEdit;
class QPushButton;
class QStackedWidget;

// The date window of the task notebook "عين التاريخ": panel one asks for one date ("اختر
// التاريخ"), panel two for a period ("من تاريخ", "و حتى تاريخ"). The caller brings the wanted
// panel to the front and shows the window modally; "موافق" closes it with OK. Each showing puts
// today's date in the three date boxes.
class TFrmMsg : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmMsg(QWidget *parent = nullptr);
    ~TFrmMsg() override;

    // Brings panel 1 (one date) or 2 (a period) to the front.
    void showPanel(int panel);

    QStackedWidget *Panels = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;   // the date
    QDateEdit *DateTimePicker2 = nullptr;   // from
    QDateEdit *DateTimePicker3 = nullptr;   // to
    QPushButton *BOk1 = nullptr;
    QPushButton *BOk2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
