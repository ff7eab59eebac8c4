// Error display, sample pictures, preview, full-size image, size estimate.
// (Placeholder bodies; replaced by the real ones.)
#include "forms/frmMain.h"

#include <QLocale>

void TMain::SetEditBoxError(int, const QString&) {}
void TMain::SetIDGreaterError() {}
void TMain::SetTooLargeError() {}
void TMain::SetTrackDataError() {}
void TMain::EditBoxClick(QLineEdit*) {}
void TMain::ShowSamplePicture(int) {}
bool TMain::DrawPreview() { return false; }
bool TMain::mnuGenerateWheelClick() { return false; }
void TMain::ClearThumb() { WheelCurrent = false; }
void TMain::EditBoxBMPSizeChange() { ClearThumb(); }
QChar TMain::DecimalSeparator() const { return QLocale().decimalPoint().at(0); }
