#pragma once

#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalabel.h"

#include <QString>

namespace Platform {

// An edit box named `name` showing and editing `field` of `dataset`.
inline DataEdit *boundEdit(QWidget *parent, const QString &name, Dataset &dataset,
                           const QString &field)
{
    auto *edit = new DataEdit(parent);
    edit->setObjectName(name);
    edit->setDataField(&dataset, field);
    return edit;
}

// A label showing `field` of `dataset`, named `name` when one is given.
inline DataLabel *boundLabel(QWidget *parent, Dataset &dataset, const QString &field,
                             const QString &name = QString())
{
    auto *label = new DataLabel(parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setDataField(&dataset, field);
    return label;
}

} // namespace Platform
