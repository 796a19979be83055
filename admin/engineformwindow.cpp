/*
 * Builds the row of form buttons and ties the four navigation buttons to the form button engine,
 * and the close button to the window. A click goes through run, which hands the table, the window
 * and the action name to the engine and has errors reported. The table is held by reference, so it
 * must outlive the window.
 */
#include "engineformwindow.h"

#include "core/formbuttonengine.h"

#include "platform/widgets/reporterrors.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace Admin {

EngineFormWindow::EngineFormWindow(Platform::Dataset &table, QWidget *parent)
    : Platform::FormWindow(parent)
    , m_table(table)
{
}

EngineFormWindow::~EngineFormWindow() = default;

QHBoxLayout *EngineFormWindow::addButtonRow()
{
    auto *buttons = new QHBoxLayout;
    const struct { const char *name; const char *caption; } captions[] = {
        {"bfirst", "الأول"}, {"BPrior", "السابق"}, {"BNext", "التالي"}, {"BLast", "الأخير"},
        {"BCancel", "تجاهل"}, {"BNew", "جديد"}, {"BEdit", "تعديل"}, {"Bsave", "حفظ"},
        {"BFind", "بحث"}, {"BDel", "حذف"}, {"BPrint", "طباعة"}, {"BClose", "خروج"},
    };
    for (const auto &button : captions)
        buttons->addWidget(addButton(button.name, button.caption));
    // Button name and action are paired because they can differ in case: the button "bfirst" runs
    // the action "BFirst".
    const struct { const char *name; const char *action; } navigation[] = {
        {"bfirst", "BFirst"}, {"BPrior", "BPrior"}, {"BNext", "BNext"}, {"BLast", "BLast"}};
    // The lambda keeps only the pointer; it stays valid after this function returns because the
    // actions are string literals.
    for (const auto &move : navigation)
        connect(findButton(QString::fromLatin1(move.name)), &QAbstractButton::clicked, this,
                [this, action = move.action] { run(action); });
    connect(findButton(QStringLiteral("BClose")), &QAbstractButton::clicked, this,
            &QWidget::close);
    return buttons;
}

void EngineFormWindow::run(const char *action)
{
    Platform::runReportingErrors([this, action] {
        Core::FormButtonAction(m_table, *this, QString::fromLatin1(action));
    });
}

} // namespace Admin
