// Validation of the window's entries: the controls are read into the core's
// entry record, the entry rules decide, and the first error goes to the
// window's error display.
#include <QCheckBox>
#include <QLineEdit>

#include "forms/TRadioGroup.h"
#include "forms/frmMain.h"
#include "wheel/EntryRules.h"
#include "forms/EntryText.h"
#include "forms/uUIHandler.h"

bool TUIHandler::ValidateData() {
  const QChar sep = main_.DecimalSeparator();
  tarvex::EntryInput in;
  in.DecimalSep = tarvex::ui::ParserSeparator(sep);
  in.ODText = tarvex::ui::EntryString(main_.edODBox->text(), sep);
  in.IDText = tarvex::ui::EntryString(main_.edIDBox->text(), sep);
  in.PixInText = main_.edPixInBox->text().toStdString();
  in.NumTracksText = main_.edNumTracksBox->text().toStdString();
  in.WheelType = main_.rgpWheelType->ItemIndex();
  in.Direction = main_.rgpDirection->ItemIndex();
  in.NegImage = main_.cbxNegImage->isChecked();
  for (int i = 1; i <= tarvex::kMaxTracks; ++i) {
    if (main_.edTrack[i]) in.RowText[i] = main_.edTrack[i]->text().toStdString();
    if (main_.cbxNoCode[i]) in.NoCode[i] = main_.cbxNoCode[i]->isChecked();
  }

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
