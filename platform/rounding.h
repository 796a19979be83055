#pragma once

namespace Platform {

// Rounds x to `decimals` places the way every amount of the program is rounded: the step
// 10^-decimals is held as a double, x is divided by it in extended precision, the quotient is
// rounded to the nearest whole number with ties to even, and multiplied back. So 2.5 -> 2,
// 3.5 -> 4, and 0.375 at 2 decimals -> 0.37 (the double 0.01 is slightly above a hundredth).
// Negative `decimals` round to tens, hundreds... The same function is the SQL function RoundTo.
double roundTo(double x, int decimals);

} // namespace Platform
