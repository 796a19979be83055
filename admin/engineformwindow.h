#pragma once

#include "platform/widgets/formwindow.h"

class QHBoxLayout;

namespace Platform {
class Dataset;
}

namespace Admin {

// The base of the administration's data-entry windows over one table (the companies and the
// users files): the form button engine's row of buttons, whose navigation buttons move the
// table through the engine and whose close button closes the window; the window connects the
// others (new, edit, save, cancel, delete) to its own handlers.
class EngineFormWindow : public Platform::FormWindow
{
    Q_OBJECT

public:
    EngineFormWindow(Platform::Dataset &table, QWidget *parent = nullptr);
    ~EngineFormWindow() override;

protected:
    // Adds the row: first, prior, next, last, cancel, new, edit, save, find, delete, print
    // and close ("bfirst" ... "BClose"); find and print do nothing.
    QHBoxLayout *addButtonRow();
    // Runs an engine action on the table; an error is shown.
    void run(const char *action);

private:
    Platform::Dataset &m_table;
};

} // namespace Admin
