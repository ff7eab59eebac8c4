// Validation of the window's entries. (Placeholder body; replaced by the real one.)
#include "wheel/ui/uUIHandler.h"

bool TUIHandler::ValidateData() { return false; }
