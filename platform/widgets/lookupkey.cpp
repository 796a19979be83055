/*
 * Compares two keys as doubles when both convert, text included, so "007" matches 7; two nulls do
 * not match.
 */
#include "lookupkey.h"

namespace Platform {

bool sameLookupKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    bool aNumber = false;
    bool bNumber = false;
    const double aValue = a.toDouble(&aNumber);
    const double bValue = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return aValue == bValue;
    return a.toString() == b.toString();
}

} // namespace Platform
