// The window's entries in the core's form: the one reading of the entry
// boxes, choices and track rows that validation, the settings file, the
// size estimate and every output command share.
#include <QCheckBox>
#include <QLineEdit>

#include "forms/EntryText.h"
#include "forms/TRadioGroup.h"
#include "forms/frmMain.h"

namespace {

// A control not built yet reads as empty, unselected or unchecked.
QString TextOf(const QLineEdit* box) { return box ? box->text() : QString(); }
int32_t IndexOf(const TRadioGroup* group) { return group ? group->ItemIndex() : -1; }
bool CheckedOf(const QCheckBox* box) { return box && box->isChecked(); }

}  // namespace

tarvex::EntryInput TMain::ReadEntries() const {
  const QChar sep = DecimalSeparator();
  tarvex::EntryInput in;
  in.DecimalSep = tarvex::ui::ParserSeparator(sep);
  in.ODText = tarvex::ui::EntryString(TextOf(edODBox), sep);
  in.IDText = tarvex::ui::EntryString(TextOf(edIDBox), sep);
  in.PixInText = TextOf(edPixInBox).toStdString();
  in.NumTracksText = TextOf(edNumTracksBox).toStdString();
  in.WheelType = IndexOf(rgpWheelType);
  in.Direction = IndexOf(rgpDirection);
  in.NegImage = CheckedOf(cbxNegImage);
  for (int i = 1; i <= tarvex::kMaxTracks; ++i) {
    in.RowText[i] = TextOf(edTrack[i]).toStdString();
    in.NoCode[i] = CheckedOf(cbxNoCode[i]);
  }
  return in;
}
