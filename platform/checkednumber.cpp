/*
 * Passes on what readTypedNumber makes of a text, turning its refusals into exceptions.
 */
#include "checkednumber.h"

#include "errors.h"
#include "typednumber.h"

namespace Platform {

double checkedTypedNumber(const QString &typed)
{
    double value = 0;
    const NumberReading reading = readTypedNumber(typed, value);
    // Tested first, since the check below would throw for an empty text too.
    if (reading == NumberReading::Empty)
        return 0;
    if (reading != NumberReading::Number)
        throw RuleError(numberRefusal(reading, typed));
    return value;
}

} // namespace Platform
