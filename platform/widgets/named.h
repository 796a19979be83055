#pragma once

#include <QString>

namespace Platform {

// `widget` with the object name `name` (a component's name, Latin), for building windows in
// one expression.
template<class Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace Platform
