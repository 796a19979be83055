#pragma once

#include <QString>
#include <QStringView>

#include <span>

struct QMetaObject;

namespace Help {

// The user manual's section of one window: the window's class and the anchor of its section in
// the manual. The anchor is the window's help context number where it carries one ("610" for
// the bills); windows without a number have a named section ("personnel").
struct Topic
{
    const char *windowClass;
    const char *anchor;
};

// Every window with a section of its own, in one table: a window needs no code of its own to
// have F1 help, only its row here and its section in the manual.
std::span<const Topic> topics();

// The anchor of the section of the window class `className` (a namespace before the name is
// ignored); empty when that class has no section.
QString anchorOfClass(QStringView className);
// The anchor of a window of class `meta`: its own class's section, else the nearest base
// class's (a window built on another keeps that one's section); empty when none has one.
QString anchorOf(const QMetaObject *meta);

// The two guides of the program.
enum class Guide { Steps, UserManual };

// Where the guides live: the share folder's help folder.
QString helpFolder();
// The PDF of a guide ("Steps.pdf", "UserManual.pdf").
QString guidePdf(Guide guide);
// The HTML page of a guide ("Steps.html", "UserManual.html") that the help window shows.
QString guidePage(Guide guide);

} // namespace Help
