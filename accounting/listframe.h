#pragma once

#include "windowinstance.h"

#include "platform/widgets/formwindow.h"

#include <QList>

#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Platform {
class DataGrid;
class Report;
} // namespace Platform

namespace Accounting {

// What the list and report windows share (the cheque register, the entry index, the expected
// bank balance and the report windows): their handlers run through run(), which shows what a
// handler throws instead of letting it into Qt; FormShow() fills the window once, the first time
// it shows, while the window may keep itself in its class's global pointer until it closes; and
// the parts of their face: the list's read-only grid under the filters, the row of totals (and
// buttons) under the grid, read-only figure boxes, sorting by the grid's titles and printing
// through the preview window. A window builds its controls in its constructor and then calls
// Core::MyOnFormCreate(this) as every window does.
//
//     auto *layout = new QVBoxLayout(this);
//     layout->addLayout(filters);
//     wwDBGrid1 = addListGrid(layout);
//     addTotalsRow(layout, {{"العدد", Edit1}}, {BPrint, BClose = addCloseButton("Esc")});
class ListFrame : public Platform::FormWindow
{
    Q_OBJECT

public:
    ~ListFrame() override;

    // A read-only line edit named `name` that takes no focus: a figure the window shows.
    static QLineEdit *readOnlyBox(QWidget *parent, const QString &name);
    // The same for an amount: its text reads left to right (a minus sign stays in front),
    // against the box's right edge as the other boxes of the window.
    static QLineEdit *amountBox(QWidget *parent, const QString &name);
    // A click on a title of `grid` sorts its dataset through the accounting data module's one
    // sort state and shows that title's arrow; without the module it sorts by that field alone.
    static void sortByTitles(Platform::DataGrid *grid);

protected:
    // `name` is the window's name (objectName) and `title` its Arabic caption; null leaves them.
    explicit ListFrame(QWidget *parent = nullptr, const char *name = nullptr,
                       const char *title = nullptr);

    // Keeps the window in `instance` from its first show until it closes or is deleted.
    template <class Window>
    void keepInstance(Window *&instance)
    {
        m_instance.keep(instance, static_cast<Window *>(this));
    }

    // Runs `handler`; a rule or database error it throws is shown through the message service,
    // an abort is swallowed. Returns true when the handler completed.
    bool run(const std::function<void()> &handler);
    // Holds the window's instance and runs FormShow() through run() the first time the window
    // shows.
    void showEvent(QShowEvent *event) override;
    // Lets the window's instance go.
    void closeEvent(QCloseEvent *event) override;
    // Fills the window when it first shows (its tag and properties are set by then).
    virtual void FormShow() {}
    // True from the first show on, FormShow() included.
    bool isShown() const { return m_shown; }
    // True once FormShow() has returned or thrown.
    bool isFormShown() const { return m_formShown; }
    // Maximises the window on a screen 800 pixels wide.
    void maximiseOnSmallScreen();

    // The list's grid, named wwDBGrid1 and read only, added to `layout` to take its free height;
    // it keeps a list's rows in sight (DataGrid::LeastListRows).
    Platform::DataGrid *addListGrid(QVBoxLayout *layout);
    // A box of the totals row with its caption before it (none: the box alone).
    struct Captioned
    {
        const char *caption;
        QWidget *box;
    };
    // The row under the grid, added to `layout`: the boxes with their captions, free room, then
    // `buttons`.
    QHBoxLayout *addTotalsRow(QVBoxLayout *layout, std::initializer_list<Captioned> boxes,
                              const QList<QPushButton *> &buttons = {});
    // The button BClose with `caption`, closing the window.
    QPushButton *addCloseButton(const char *caption);
    // Whether there is a preview window to print through.
    static bool mayPrint();
    // Previews `report` or, when `direct`, prints it at once, with the group's print options.
    static void previewOrPrint(Platform::Report &report, bool direct);

private:
    WindowInstance m_instance;
    bool m_shown = false;
    bool m_formShown = false;
};

} // namespace Accounting
