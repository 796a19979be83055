#pragma once

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;

namespace Platform {

// "Go to a date": a date and the view to show it in (day, working week, week, month, time
// grid, year, in the order of the scheduler's view modes).
class GoToDateDialog : public QDialog
{
    Q_OBJECT

public:
    GoToDateDialog(const QDate &date, int viewIndex, QWidget *parent = nullptr);
    ~GoToDateDialog() override;

    QDate date() const;
    int viewIndex() const;
    QDateEdit *dateEdit() const { return m_date; }
    QComboBox *viewBox() const { return m_view; }

private:
    QDateEdit *m_date = nullptr;
    QComboBox *m_view = nullptr;
};

} // namespace Platform
