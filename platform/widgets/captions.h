#pragma once

#include <QLabel>
#include <QWidget>

namespace Platform {

// Shows or hides `field` together with its captions: the labels of its window whose buddy it is
// (QLabel::setBuddy). A window that hides a field by a setting hides it through this, so that no
// caption stands beside a field that is not there.
inline void setVisibleWithCaption(QWidget *field, bool visible)
{
    field->setVisible(visible);
    const auto labels = field->window()->findChildren<QLabel *>();
    for (QLabel *label : labels)
        if (label->buddy() == field)
            label->setVisible(visible);
}

} // namespace Platform
