/*
 * Describes the job list to CodeFileWindow, which does the rest, and adds one step for leaving the
 * title.
 */
#include "twjobf.h"

#include "platform/widgets/leavetobutton.h"

#include <QAbstractButton>

TWJobF::TWJobF(QWidget *parent)
    : CodeFileWindow({Personnel::CodeFileRules::Kind::Job,
                      "WJobF",
                      "الوظائف و المهن",
                      "TWJOB",
                      {{"code", "الرقم"}, {"desc11", "اسم الوظيفة"}},
                      {{"code", "الرقم", 80}, {"desc11", "اسم الوظيفة", 300}},
                      "WJobs",
                      "TWJOB",
                      {QStringLiteral("TWJOB")}},
                     parent)
{
}

// Without an enabled save button the focus stays where it went; the reason is passed on to
// focusOnward().
void TWJobF::nameLeft(Qt::FocusReason reason)
{
    QAbstractButton *save = findButton(QStringLiteral("Bsave"));
    if (save && save->isEnabled())
        Platform::focusOnward(save, reason);
}
