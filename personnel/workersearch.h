#pragma once

#include <QString>

namespace Platform {
class Dataset;
}

namespace Personnel {

// The list of the employee search: employees filtered by work place, status and a part of the
// name, ordered by number or by name, with their status in words ("CaseDesc") and the name of
// their work place ("WorkPlace"). A switch of 9 turns its filter off.
//
//     Personnel::WorkerSearch::Filter filter;
//     filter.mode = Personnel::WorkerSearch::Mode::NamePart;
//     filter.text = typed;
//     Personnel::WorkerSearch::prepare(list, filter);
//     list.open();
namespace WorkerSearch {

enum class Mode {
    Number,      // "رقم الموظف": ordered by number, typing moves to a number
    NamePart,    // "اسم الموظف-جزء": ordered by name, typing keeps the names that contain it
    NameStart,   // "اسم الموظف-بداية": ordered by name, typing moves to a name
};

struct Filter
{
    Mode mode = Mode::NamePart;
    QString text;
    int workPlace = 0;
    int workPlaceAll = 9;
    int status = 1;
    int statusAll = 9;
};

// Gives a new list dataset its calculated status column; once, before the first prepare.
void setUp(Platform::Dataset &list);

// Sets the list's text and parameters for `filter` (the list is closed first and left
// closed). The name filter applies only in NamePart with a text.
void prepare(Platform::Dataset &list, const Filter &filter);

// Moves the open list to the first row whose number (Number) or name (NameStart) begins with
// `text`; false, staying put, when none does. Other modes do not move.
bool moveTo(Platform::Dataset &list, Mode mode, const QString &text);

} // namespace WorkerSearch
} // namespace Personnel
