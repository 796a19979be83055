#include "rounding.h"

#include <cfenv>
#include <cmath>

namespace Platform {

double roundTo(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    const double step = std::pow(10.0, -decimals);
    const long double quotient = static_cast<long double>(x) / static_cast<long double>(step);
    // nearbyint follows the current rounding mode, which the program never changes from
    // round-to-nearest-even; say so explicitly rather than rely on it.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double whole = std::nearbyintl(quotient);
    std::fesetround(previous);
    return static_cast<double>(whole * static_cast<long double>(step));
}

} // namespace Platform
