/*
 * Builds a small right-to-left dialog that asks for a date and a view; the caller reads the choice
 * back through date() and viewIndex(), and the two buttons close it with accept or reject.
 */
#include "gotodatedialog.h"

#include "readingformat.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace Platform {

GoToDateDialog::GoToDateDialog(const QDate &date, int viewIndex, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GoToDateDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("اذهب الى تاريخ محدد"));
    auto *layout = new QGridLayout(this);
    m_date = new QDateEdit(date, this);
    m_date->setCalendarPopup(true);
    // Has to follow the dialog's layout direction and the box's parent being set, because
    // setReadingFormat asks the box for its direction.
    setReadingFormat(m_date, QStringLiteral("dd/MM/yyyy"));
    m_view = new QComboBox(this);
    // viewIndex() hands back the position in this list, so its order is a contract with the
    // caller: index 3 is the month view.
    for (const char *name : {"يومي", "عمل اسبوعي", "اسبوعي", "شهري", "شبكة الزمن", "سنوي"})
        m_view->addItem(QString::fromUtf8(name));
    m_view->setCurrentIndex(viewIndex);
    layout->addWidget(new QLabel(QStringLiteral("التاريخ:"), this), 0, 0);
    layout->addWidget(m_date, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("العرض:"), this), 1, 0);
    layout->addWidget(m_view, 1, 1);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("موافق"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("إلغاء"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

GoToDateDialog::~GoToDateDialog() = default;

QDate GoToDateDialog::date() const
{
    return m_date->date();
}

int GoToDateDialog::viewIndex() const
{
    return m_view->currentIndex();
}

} // namespace Platform
