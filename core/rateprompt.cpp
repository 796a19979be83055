/*
 * Keeps one program-wide pointer to the installed prompt, with a built-in prompt behind it.
 */
#include "rateprompt.h"

namespace Core {

namespace {

class NoRatePrompt : public RatePrompt
{
public:
    std::optional<double> askRate(int, const QDate &) override { return std::nullopt; }
};

NoRatePrompt noRatePrompt;
// Not owned: whoever installs a prompt keeps it alive until it is replaced.
RatePrompt *currentPrompt = nullptr;

} // namespace

RatePrompt &ratePrompt()
{
    return currentPrompt ? *currentPrompt : noRatePrompt;
}

RatePrompt *setRatePrompt(RatePrompt *prompt)
{
    RatePrompt *previous = currentPrompt;
    currentPrompt = prompt;
    return previous;
}

} // namespace Core
