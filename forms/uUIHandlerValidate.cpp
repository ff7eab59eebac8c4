// Validation of the window's entries: the entries in the core's form
// (TMain::ReadEntries), the entry rules decide, and the first error goes to
// the window's error display.
#include "forms/frmMain.h"
#include "forms/uUIHandler.h"
#include "wheel/EntryRules.h"

bool TUIHandler::ValidateData() {
  const tarvex::EntryInput in = main_.ReadEntries();

  // The rules write the window's record directly: on an early error they
  // leave it as it was, on success they fill every field.
  tarvex::EntryReport report;
  if (tarvex::ValidateEntries(in, main_.WheelDef, report)) return true;

  switch (report.Kind) {
    case tarvex::EntryError::EditBox:
      main_.SetEditBoxError(report.Box, QString::fromStdString(report.Text));
      break;
    case tarvex::EntryError::IDGreater:
      main_.SetIDGreaterError();
      break;
    case tarvex::EntryError::TooLarge:
      main_.SetTooLargeError();
      break;
    case tarvex::EntryError::TrackData:
    case tarvex::EntryError::None:  // not produced with a false result
      main_.SetTrackDataError();
      break;
  }
  return false;
}
