#pragma once

#include "helptopics.h"

namespace Help {

// Opens a guide's PDF in the desktop's viewer (through Platform::documentViewer()). A guide
// that is not installed, or a desktop with no viewer, gets a message that names the file;
// returns whether the viewer was started.
bool openGuide(Guide guide);

} // namespace Help
