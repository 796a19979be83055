/*
 * Builds a right-to-left date dialog from two stacked pages, either of which closes it as
 * accepted. The constructor makes both pages at once; showPanel then picks the visible page and
 * its default button, and showEvent refills the date boxes as the window appears. The boxes are
 * public members, so the chosen dates can be read straight from them.
 */
#include "tfrmmsg.h"

#include "platform/clock.h"
#include "platform/widgets/datadatepicker.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QDateEdit *dateBox(QWidget *parent, const char *name)
{
    auto *box = new Platform::DataDatePicker(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TFrmMsg::TFrmMsg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmMsg"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(s("عين التاريخ"));
    auto *layout = new QVBoxLayout(this);
    Panels = new QStackedWidget(this);
    layout->addWidget(Panels);

    auto *one = new QWidget(Panels);
    one->setObjectName(QStringLiteral("Panel1"));
    auto *oneLayout = new QGridLayout(one);
    DateTimePicker1 = dateBox(one, "DateTimePicker1");
    BOk1 = new QPushButton(s("موافق"), one);
    BOk1->setObjectName(QStringLiteral("BOk1"));
    BOk1->setDefault(true);
    oneLayout->addWidget(new QLabel(s("اختر التاريخ"), one), 0, 0);
    oneLayout->addWidget(DateTimePicker1, 0, 1);
    oneLayout->addWidget(BOk1, 1, 0, 1, 2, Qt::AlignCenter);
    Panels->addWidget(one);

    auto *two = new QWidget(Panels);
    two->setObjectName(QStringLiteral("Panel2"));
    auto *twoLayout = new QGridLayout(two);
    DateTimePicker2 = dateBox(two, "DateTimePicker2");
    DateTimePicker3 = dateBox(two, "DateTimePicker3");
    BOk2 = new QPushButton(s("موافق"), two);
    BOk2->setObjectName(QStringLiteral("BOk2"));
    twoLayout->addWidget(new QLabel(s("من تاريخ"), two), 0, 0);
    twoLayout->addWidget(DateTimePicker2, 0, 1);
    twoLayout->addWidget(new QLabel(s("و حتى تاريخ"), two), 1, 0);
    twoLayout->addWidget(DateTimePicker3, 1, 1);
    twoLayout->addWidget(BOk2, 2, 0, 1, 2, Qt::AlignCenter);
    Panels->addWidget(two);

    connect(BOk1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BOk2, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmMsg::~TFrmMsg() = default;

void TFrmMsg::showPanel(int panel)
{
    // Stack indexes start at 0, so panel 2 is index 1; any other number, such as 0 or 5, falls
    // back to the one-date page. The default flag moves with the page so that Enter presses the
    // visible button.
    Panels->setCurrentIndex(panel == 2 ? 1 : 0);
    BOk1->setDefault(panel != 2);
    BOk2->setDefault(panel == 2);
}

void TFrmMsg::showEvent(QShowEvent *event)
{
    const QDate today = Platform::Clock::today();
    // Dates left from an earlier showing are overwritten here, so a caller that wants another
    // starting date has to set it after the dialog is shown.
    for (QDateEdit *box : {DateTimePicker1, DateTimePicker2, DateTimePicker3})
        box->setDate(today);
    QDialog::showEvent(event);
}
