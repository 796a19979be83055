#include "twjobf.h"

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

void TWJobF::nameLeft()
{
    QAbstractButton *save = findButton(QStringLiteral("Bsave"));
    if (save && save->isEnabled())
        save->setFocus();
}
