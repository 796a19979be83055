/*
 * Keeps one guarded pointer for each FormList value in a static array, so a destroyed dataset
 * reads back as nullptr, and at() throws past the fifth.
 */
#include "formlists.h"

#include "platform/dataset.h"

#include <QPointer>

#include <array>

namespace Core {

namespace {

std::array<QPointer<Platform::Dataset>, 5> &lists()
{
    static std::array<QPointer<Platform::Dataset>, 5> registered;
    return registered;
}

} // namespace

void FormLists::setList(FormList list, Platform::Dataset *dataset)
{
    lists().at(std::size_t(list)) = dataset;
}

Platform::Dataset *FormLists::list(FormList list)
{
    return lists().at(std::size_t(list)).data();
}

} // namespace Core
