#pragma once

#include "platform/widgets/formwindow.h"

#include <functional>

class QLineEdit;

namespace Platform {
class DataGrid;
}

namespace Reports {

// The base of the report windows: their handlers run through run(), which shows what a handler
// throws instead of letting it into Qt, and FormShow() fills the window once, the first time it
// shows. A window builds its controls in its constructor and then calls
// Core::MyOnFormCreate(this) as every window does.
class ReportWindow : public Platform::FormWindow
{
    Q_OBJECT

public:
    // `name` is the window's name (objectName) and `title` its Arabic caption; null leaves them.
    explicit ReportWindow(QWidget *parent = nullptr, const char *name = nullptr,
                          const char *title = nullptr);
    ~ReportWindow() override;

    // A read-only line edit named `name` that takes no focus: a figure the report shows.
    static QLineEdit *readOnlyBox(QWidget *parent, const QString &name);
    // The same for an amount: its text reads left to right (a minus sign stays in front),
    // against the box's right edge as the other boxes of the window.
    static QLineEdit *amountBox(QWidget *parent, const QString &name);
    // A click on a title of `grid` sorts its dataset through the accounting data module's one
    // sort state and shows that title's arrow; without the module it sorts by that field alone.
    static void sortByTitles(Platform::DataGrid *grid);

protected:
    // Runs `handler`; a rule or database error it throws is shown through the message service,
    // an abort is swallowed. Returns true when the handler completed.
    bool run(const std::function<void()> &handler);
    // Runs FormShow() through run() the first time the window shows.
    void showEvent(QShowEvent *event) override;
    // Fills the window when it first shows (its tag and properties are set by then).
    virtual void FormShow() {}
    // True from the first show on, FormShow() included.
    bool isShown() const { return m_shown; }
    // True once FormShow() has returned or thrown.
    bool isFormShown() const { return m_formShown; }
    // Maximises the window on a screen 800 pixels wide.
    void maximiseOnSmallScreen();
    // F4 shows the scientific calculator.
    void addCalculatorKey();

private:
    bool m_shown = false;
    bool m_formShown = false;
};

} // namespace Reports
