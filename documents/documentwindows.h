#pragma once

namespace Documents {

// Registers, at program start, the bill window (window class Tbillform) and the document list
// (Tbilist) with the window
// registry, so that the accounting menu's rows of sales, purchases, their returns and asset
// bills and other windows open it, and hands the maintenance tools the saves that repost their
// documents (registerDocumentReposting). Calling it again changes nothing.
void registerDocumentWindows();

} // namespace Documents
