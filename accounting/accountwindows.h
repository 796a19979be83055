#pragma once

namespace Accounting {

// Registers, at program start, the windows of the chart of accounts, the account search, the
// currencies and the exchange prices with the accounting menu (by their window class names
// TAcmastForm, Taccsearch, TCurrencyTpF and TCurpricef), the account search as the program's
// account picker (Core::SearchWindows) and the rate prompt as the prompt GetCurrencyRate asks
// (Core::ratePrompt). Calling it again changes nothing.
void registerAccountWindows();

} // namespace Accounting
