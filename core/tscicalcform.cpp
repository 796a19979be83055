/*
 * Adds a block of scientific keys to the calculator window, with a menu that shows or hides it,
 * and keeps at most one such window in openCalculator. The keys work on Calculator::shared(), not
 * on state of the window, so closing the window has to clear that calculator. ShowSciCalc is the
 * way in: it creates the window, or moves the open one to a new owner where needed, and brings it
 * to the front.
 */
#include "tscicalcform.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPointer>

namespace {

using Core::Calculator;
using Operation = Calculator::Operation;

constexpr int standardWidth = 270;
constexpr int scientificWidth = 402;

} // namespace

TSciCalcForm::TSciCalcForm(QWidget *parent)
    : TCalculatorForm(parent)
{
    setObjectName(QStringLiteral("SciCalcForm"));

    m_scientific = new QWidget(this);
    m_scientific->setObjectName(QStringLiteral("ScientificPanel"));
    m_scientific->setLayoutDirection(Qt::LeftToRight);
    auto *grid = new QGridLayout(m_scientific);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);

    Calculator &c = Calculator::shared();
    // The operation is copied into the returned key handler because the parameter is gone by the
    // time a key is pressed; c refers to the shared calculator, which is not local.
    auto one = [&c](Operation operation) {
        return [&c, operation] { c.oneNumberOperation(operation); };
    };
    addKey(grid, QStringLiteral("xUPyButton"), QStringLiteral("x^y"), 0, 0,
           [&c] { c.binaryOperation(Operation::xUPy); });
    addKey(grid, QStringLiteral("FactorButton"), QStringLiteral("n!"), 0, 1, one(Operation::Factor));
    addKey(grid, QStringLiteral("PiButton"), QStringLiteral("Pi"), 0, 2, [&c] { c.showPi(); });
    addKey(grid, QStringLiteral("SinButton"), QStringLiteral("sin"), 1, 0, one(Operation::Sin));
    addKey(grid, QStringLiteral("CosButton"), QStringLiteral("cos"), 1, 1, one(Operation::Cos));
    addKey(grid, QStringLiteral("TanButton"), QStringLiteral("tan"), 1, 2, one(Operation::Tan));
    addKey(grid, QStringLiteral("LnButton"), QStringLiteral("ln"), 2, 0, one(Operation::Ln));
    addKey(grid, QStringLiteral("LogButton"), QStringLiteral("log"), 2, 1, one(Operation::Log));
    addKey(grid, QStringLiteral("ExpButton"), QStringLiteral("Exp"), 2, 2, one(Operation::Exp));
    addKey(grid, QStringLiteral("SquareButton"), QStringLiteral("x^2"), 3, 0,
           one(Operation::Square));
    addKey(grid, QStringLiteral("CubeButton"), QStringLiteral("x^3"), 3, 1, one(Operation::Cube));
    // The keys fill rows 0 to 3. Row 5 is empty and takes the spare height, so the keys are not
    // spread apart.
    grid->setRowStretch(5, 1);
    // Rows line up with the standard block's rows below its clearing keys.
    grid->setRowMinimumHeight(4, 30);
    keyBlocks()->addWidget(m_scientific);

    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("عرض"));
    auto *modes = new QActionGroup(this);
    m_standardAction = viewMenu->addAction(QStringLiteral("عادي"), this,
                                           &TSciCalcForm::showStandard);
    m_scientificAction = viewMenu->addAction(QStringLiteral("علمي"), this,
                                             &TSciCalcForm::showScientific);
    // The group is exclusive, so checking one action unchecks the other and isScientific needs to
    // ask only one.
    for (QAction *action : {m_standardAction, m_scientificAction}) {
        action->setCheckable(true);
        modes->addAction(action);
    }
    showStandard();
}

void TSciCalcForm::showStandard()
{
    // Hidden first, so that adjustSize measures a layout without the block. setChecked does not
    // send triggered, so marking the action does not call this method again.
    m_scientific->hide();
    m_standardAction->setChecked(true);
    setFixedWidth(standardWidth);
    adjustSize();
}

void TSciCalcForm::showScientific()
{
    m_scientific->show();
    m_scientificAction->setChecked(true);
    setFixedWidth(scientificWidth);
    adjustSize();
}

bool TSciCalcForm::isScientific() const
{
    return m_scientificAction->isChecked();
}

void TSciCalcForm::showEvent(QShowEvent *event)
{
    TCalculatorForm::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // keeps the mode in use. A show by the program starts in standard mode.
    if (!event->spontaneous())
        showStandard();
}

void TSciCalcForm::closeEvent(QCloseEvent *event)
{
    Calculator::shared().clearAll();
    TCalculatorForm::closeEvent(event);
}

namespace {

// The QPointer turns null when the window is deleted, by closing or along with its owner. It is
// returned by reference so that ShowSciCalc can store a new window in it.
QPointer<TSciCalcForm> &openCalculator()
{
    static QPointer<TSciCalcForm> calculator;
    return calculator;
}

// Whether `window` takes input while `modal` is the modal window in front: it must be that
// window or belong to it.
bool isUsableBeside(const QWidget *window, const QWidget *modal)
{
    for (const QWidget *owner = window; owner; owner = owner->parentWidget())
        if (owner == modal)
            return true;
    return false;
}

} // namespace

TSciCalcForm *ShowSciCalc()
{
    // A window shown beside a modal window takes keys and clicks only when it belongs to it:
    // the calculator is owned by the modal window in front (the menu, a data-entry window, the
    // preview), and moves to the next one when it is opened again from there.
    QWidget *modal = QApplication::activeModalWidget();
    QPointer<TSciCalcForm> &form = openCalculator();
    if (form && modal && !isUsableBeside(form, modal)) {
        // setParent hides the window and may lose its place, so the position is put back and
        // show() follows below. The old flags are passed on because the call replaces them, and
        // Qt::Window keeps it from becoming a child drawn inside the owner.
        const QPoint place = form->pos();
        form->setParent(modal, form->windowFlags() | Qt::Window);
        form->move(place);
    }
    if (!form) {
        form = new TSciCalcForm(modal);
        // Closing deletes the window, so the next call finds a null pointer and creates another.
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->show();
    // show() does nothing for a window already visible, perhaps behind others, so it is raised and
    // activated as well.
    form->raise();
    form->activateWindow();
    return form;
}
