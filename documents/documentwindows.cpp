#include "documentwindows.h"

#include "tbillform.h"

#include "admin/menuwindows.h"

namespace Documents {

void registerDocumentWindows()
{
    Admin::MenuWindow bills = Admin::MenuWindow::singleInstance<Tbillform>(billform);
    bills.prepare = [](QWidget *window, const Admin::MenuEntry &) {
        if (auto *form = qobject_cast<Platform::FormWindow *>(window))
            form->setTag(window->property("Tag").toInt());
    };
    Admin::MenuWindows::add(QStringLiteral("Tbillform"), bills);
}

} // namespace Documents
