#include "rounding.h"

#include <array>
#include <cfenv>
#include <cmath>

namespace Platform {

namespace {

// 10^-decimals for the places amounts are rounded to, worked out once by the same pow.
constexpr int FewestPlaces = -15;
constexpr int MostPlaces = 15;

const std::array<double, MostPlaces - FewestPlaces + 1> &steps()
{
    static const auto table = [] {
        std::array<double, MostPlaces - FewestPlaces + 1> powers{};
        for (int places = FewestPlaces; places <= MostPlaces; ++places)
            powers[std::size_t(places - FewestPlaces)] = std::pow(10.0, -places);
        return powers;
    }();
    return table;
}

} // namespace

double roundTo(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    const double step = decimals >= FewestPlaces && decimals <= MostPlaces
        ? steps()[std::size_t(decimals - FewestPlaces)]
        : std::pow(10.0, -decimals);
    const long double quotient = static_cast<long double>(x) / static_cast<long double>(step);
    // nearbyint follows the current rounding mode, which the program never changes from
    // round-to-nearest-even; say so explicitly rather than rely on it.
    const int previous = std::fegetround();
    if (previous != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const long double whole = std::nearbyintl(quotient);
    if (previous != FE_TONEAREST)
        std::fesetround(previous);
    return static_cast<double>(whole * static_cast<long double>(step));
}

} // namespace Platform
