#pragma once

#include <functional>

namespace Platform {

// Runs `action` for a window: a RuleError or DatabaseError it throws is shown through
// messages() (the user message, else the technical detail), an Abort is swallowed silently,
// any other exception is shown with its text. Returns true when the action completed. Window
// slots use it so that nothing is thrown into Qt.
bool runReportingErrors(const std::function<void()> &action);

} // namespace Platform
