/*
 * Reads a field on the cell's own row number, giving an invalid QVariant without an active dataset
 * or such a field.
 */
#include "gridcell.h"

#include "platform/dataset.h"
#include "platform/field.h"

namespace Platform {

QVariant GridCell::value(const QString &field) const
{
    if (!dataset || !dataset->isActive())
        return {};
    const Field *found = dataset->findField(field);
    return found ? dataset->valueAt(row, found->index()) : QVariant();
}

} // namespace Platform
