/*
 * Builds a group of two radio buttons and two date pickers for choosing a report's period, and
 * works out a default fiscal year. The constructor creates and lays out the controls, and handTo
 * copies their pointers out, so a window and this object act on the same widgets. The window wires
 * the buttons' signals itself, since nothing is connected here. The other methods go straight
 * through the stored pointers, so they need a box that was built with the full constructor.
 */
#include "periodbox.h"

#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/report/report.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/readonlylook.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace Reports {

namespace {

// Returns the widget it was given, so that creating, naming and storing a control fit in one
// expression.
template <class Widget>
Widget *named(Widget *widget, const char *name)
{
    if (name)
        widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

PeriodBox::PeriodBox(QWidget *parent, const QString &title, const Names &names,
                     const Options &options)
    : m_lock(options.lock)
{
    // Qt's parent chain owns the controls: the box belongs to the parent and the rest to the box.
    // This class deletes nothing, and a copied PeriodBox points to the same widgets.
    box = named(new QGroupBox(title, parent), names.box);
    all = named(new QRadioButton(QStringLiteral("الكل"), box), names.all);
    pick = named(new QRadioButton(QStringLiteral("تحديد"), box), names.pick);
    all->setChecked(true);
    from = named(new Platform::DataDatePicker(box), names.from);
    to = named(new Platform::DataDatePicker(box), names.to);
    if (options.displayFormat)
        for (Platform::DataDatePicker *picker : {from, to})
            picker->setDisplayFormat(QString::fromLatin1(options.displayFormat));
    // A null text yields a null label, which the layout code below tests for. Captions are read as
    // UTF-8 because they may be Arabic, unlike the Latin-1 object names.
    const auto caption = [this](const char *text) {
        return text ? new QLabel(QString::fromUtf8(text), box) : nullptr;
    };
    QLabel *fromLabel = caption(options.fromCaption);
    QLabel *toLabel = caption(options.toCaption);
    if (options.oneLine) {
        auto *line = new QHBoxLayout(box);
        // The casts give the list one element type, which a braced list in a range-for needs.
        for (QWidget *widget : {static_cast<QWidget *>(all), static_cast<QWidget *>(pick),
                                static_cast<QWidget *>(fromLabel), static_cast<QWidget *>(from),
                                static_cast<QWidget *>(toLabel), static_cast<QWidget *>(to)})
            if (widget)
                line->addWidget(widget);
        return;
    }
    auto *grid = new QGridLayout(box);
    grid->addWidget(all, 0, 0);
    grid->addWidget(pick, 0, 1);
    if (fromLabel && toLabel) {
        grid->addWidget(fromLabel, 1, 0);
        grid->addWidget(from, 1, 1);
        grid->addWidget(toLabel, 2, 0);
        grid->addWidget(to, 2, 1);
        return;
    }
    grid->addWidget(from, 1, 0);
    grid->addWidget(to, 1, 1);
}

// Only pointers are copied, so call it after the box is built; building another one later leaves
// the window's members on the old controls.
void PeriodBox::handTo(QGroupBox **groupBox, QRadioButton **allButton, QRadioButton **pickButton,
                       Platform::DataDatePicker **fromPicker,
                       Platform::DataDatePicker **toPicker) const
{
    if (groupBox)
        *groupBox = box;
    if (allButton)
        *allButton = all;
    if (pickButton)
        *pickButton = pick;
    if (fromPicker)
        *fromPicker = from;
    if (toPicker)
        *toPicker = to;
}

void PeriodBox::lockPickers(bool locked) const
{
    for (Platform::DataDatePicker *picker : {from, to}) {
        switch (m_lock) {
        case Lock::Disable:
            picker->setEnabled(!locked);
            break;
        case Lock::ReadOnly:
            picker->setReadOnly(locked);
            break;
        }
    }
}

void PeriodBox::keepChoice() const
{
    // Both kinds of lock are cleared before lockPickers sets the one in m_lock. Otherwise a picker
    // disabled elsewhere would stay disabled under Lock::ReadOnly, which never touches the enabled
    // state.
    for (QRadioButton *choice : {all, pick})
        choice->setEnabled(true);
    for (Platform::DataDatePicker *picker : {from, to}) {
        picker->setWindowReadOnly(false);
        Platform::applyReadOnlyLook(picker, false);
        picker->setEnabled(true);
        picker->setReadOnly(false);
    }
    lockPickers(!pick->isChecked());
}

void PeriodBox::setDates(const QDate &first, const QDate &last) const
{
    from->setDateValue(first);
    to->setDateValue(last);
}

bool PeriodBox::isPicked() const
{
    return pick->isChecked();
}

// The caller decides `period`; it is not taken from isPicked(). Both dates are set even when it is
// false, and an invalid date becomes an empty string.
void PeriodBox::setReportVariables(Platform::Report &report, bool period) const
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    report.setVariable(QStringLiteral("opdate"), period);
    report.setVariable(QStringLiteral("bgdate"), from->dateValue().toString(format));
    report.setVariable(QStringLiteral("endate"), to->dateValue().toString(format));
}

std::pair<QDate, QDate> optionsFiscalYear()
{
    const QDate today = Platform::Clock::today();
    std::pair<QDate, QDate> year{QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    if (Dm1F && Dm1F->TGroupOptions.isActive()) {
        Platform::Dataset &options = Dm1F->TGroupOptions;
        const QDate start = options.field(QStringLiteral("beg_econ_year")).value().toDate();
        const QDate end = options.field(QStringLiteral("end_econ_year")).value().toDate();
        // Each end is replaced on its own. With today in 2025 and only a start of 2024-07-01
        // stored, the result is 2024-07-01 to 2025-12-31.
        if (start.isValid())
            year.first = start;
        if (end.isValid())
            year.second = end;
    }
    return year;
}

} // namespace Reports
