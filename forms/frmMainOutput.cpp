// Saving the wheel as a BMP, printing, help and the About box.
// (Placeholder bodies; replaced by the real ones.)
#include "forms/frmMain.h"

void TMain::mnuSaveWheelAsClick() {}
void TMain::mnuPrintClick() {}
void TMain::mnuHelpClick() {}
void TMain::mnuAboutClick() {}
