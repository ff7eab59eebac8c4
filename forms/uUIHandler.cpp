// The track rows on the window: which rows show for the wheel type and the
// track count, and the No Code boxes applied to their rows.
#include "forms/uUIHandler.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "forms/EntryText.h"
#include "forms/TRadioGroup.h"
#include "forms/frmMain.h"
#include "wheel/NumParse.h"
#include "wheel/TrackRows.h"
#include "wheel/WheelDef.h"

TUIHandler* UIHandler = nullptr;

namespace {

using namespace tarvex;

// A text is set only when it differs, so that the same text raises no change.
void SetText(QWidget* w, const char* text) {
  const QString s = QString::fromUtf8(text);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    ui::SetBoxText(edit, s);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text() == s) return;
    label->setText(s);
    // A label is as wide as its caption, leading blanks included.
    label->resize(label->fontMetrics().horizontalAdvance(s) + 1, label->height());
  }
}

// One row as the arrangement has it. A width of 0 and an empty hint leave the
// box's own.
void ApplyRow(QCheckBox* noCode, QLineEdit* edit, const TrackRowState& row) {
  noCode->setEnabled(row.NoCodeEnabled);
  noCode->setVisible(row.NoCodeVisible);
  if (row.EditVisible) {
    if (row.EditWidth > 0) edit->resize(row.EditWidth, edit->height());
    if (*row.EditHint) edit->setToolTip(QString::fromUtf8(row.EditHint));
  }
  edit->setVisible(row.EditVisible);
  edit->setReadOnly(row.EditReadOnly);
  SetText(edit, row.EditText.c_str());
}

// A hidden label keeps its caption.
void ApplyLabel(QLabel* label, bool visible, const std::string& caption) {
  if (visible) SetText(label, caption.c_str());
  label->setVisible(visible);
}

}  // namespace

void TUIHandler::ApplyTrackRows(const TrackRowsArrangement& a) {
  TMain& m = main_;
  FirstNoCodeRow = a.FirstNoCodeRow;
  LastNoCodeRow = a.LastNoCodeRow;
  for (int i = 1; i <= kMaxTracks; ++i) ApplyRow(m.cbxNoCode[i], m.edTrack[i], a.Rows[i]);
  ApplyLabel(m.lblCodeTrack, a.CodeLabelVisible, a.CodeLabel);
  ApplyLabel(m.lblIndexTrack, a.IndexLabelVisible, a.IndexLabel);
  ApplyLabel(m.lblQuadTrack, a.QuadLabelVisible, a.QuadLabel);
  m.rgpDirection->setEnabled(a.DirectionEnabled);
}

void TUIHandler::ResetTrackRows() {
  // Unchecking runs CheckBoxClick, which finds no No Code rows.
  FirstNoCodeRow = 0;
  LastNoCodeRow = 0;
  for (int i = 1; i <= kMaxTracks; ++i) main_.cbxNoCode[i]->setChecked(false);
  ApplyTrackRows(TrackRowsArrangement{});  // every row hidden, enabled, editable, empty
}

void TUIHandler::SetupTrackRows() {
  TMain& m = main_;
  int32_t n = 0;
  if (!ParseInteger(m.edNumTracksBox->text().toStdString(), n)) return;  // the rows stay
  const TrackRowsArrangement a = ArrangeTrackRows(m.rgpWheelType->ItemIndex(), n);
  ResetTrackRows();
  // A count below the type's minimum is raised in its box; the box's change
  // handler arranges the rows for the raised count, nested, before we go on.
  if (a.Raised) SetText(m.edNumTracksBox, std::to_string(a.Count).c_str());
  ApplyTrackRows(a);
}

void TUIHandler::UpdateNoCodeRows() {
  TMain& m = main_;
  if (FirstNoCodeRow < 1 || LastNoCodeRow < FirstNoCodeRow) return;
  for (int i = FirstNoCodeRow; i <= LastNoCodeRow && i <= kMaxTracks; ++i) {
    if (m.cbxNoCode[i]->isChecked()) {
      SetText(m.edTrack[i], "");
      m.edTrack[i]->setReadOnly(true);
    } else {
      m.edTrack[i]->setReadOnly(false);
    }
  }
}
