// The track rows on the window: which rows show for the wheel type and the
// track count, and the No Code boxes applied to their rows.
#include "forms/uUIHandler.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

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
    if (edit->text() != s) edit->setText(s);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text() == s) return;
    label->setText(s);
    // A label is as wide as its caption, leading blanks included.
    label->resize(label->fontMetrics().horizontalAdvance(s) + 1, label->height());
  }
}

void ShowCountBox(QLineEdit* box, int width, const char* hint) {
  box->resize(width, box->height());
  box->setToolTip(QString::fromUtf8(hint));
  box->show();
}

}  // namespace

void TUIHandler::ResetTrackRows() {
  TMain& m = main_;
  FirstNoCodeRow = 0;
  LastNoCodeRow = 0;
  m.lblCodeTrack->hide();
  m.lblIndexTrack->hide();
  m.lblQuadTrack->hide();
  m.rgpDirection->setEnabled(false);
  for (int i = 1; i <= kMaxTracks; ++i) {
    m.cbxNoCode[i]->setEnabled(true);
    m.cbxNoCode[i]->setChecked(false);  // a change runs CheckBoxClick, which finds no rows
    m.cbxNoCode[i]->hide();
    m.edTrack[i]->hide();
    m.edTrack[i]->setReadOnly(false);
    SetText(m.edTrack[i], "");
  }
}

void TUIHandler::SetupTrackRows() {
  TMain& m = main_;
  int32_t n = 0;
  if (!ParseInteger(m.edNumTracksBox->text().toStdString(), n)) return;
  if (n < 1 || n > kMaxTracks) {
    ResetTrackRows();
    return;
  }
  const int32_t t = m.rgpWheelType->ItemIndex();
  ResetTrackRows();

  // Raising the count sets the box's text; its change handler runs this
  // arrangement again, nested, for the raised count before we go on.
  auto raiseCountTo = [&](int32_t minimum) {
    n = minimum;
    SetText(m.edNumTracksBox, std::to_string(minimum).c_str());
  };

  switch (t) {
    case wtUnencoded:
    case wtCustom: {
      if (n > 1) {
        FirstNoCodeRow = 2;
        LastNoCodeRow = n;
      }
      for (int i = 1; i <= n; ++i) {
        m.cbxNoCode[i]->show();
        if (t == wtUnencoded) ShowCountBox(m.edTrack[i], kNarrowTrackBox, kCellsHint);
        else ShowCountBox(m.edTrack[i], kWideTrackBox, kStringHint);
      }
      m.cbxNoCode[1]->setEnabled(false);  // the outermost track is never blank
      break;
    }
    case wtIndex: {
      if (n > 2) {
        FirstNoCodeRow = 3;
        LastNoCodeRow = n;
      }
      ShowCountBox(m.edTrack[1], kNarrowTrackBox, kCellsHint);
      if (n < 2) raiseCountTo(2);
      for (int i = 3; i <= n; ++i) {
        m.cbxNoCode[i]->show();
        m.cbxNoCode[i]->setEnabled(false);
      }
      SetText(m.lblCodeTrack, kCodeTrackText);
      m.lblCodeTrack->show();
      SetText(m.lblIndexTrack, kIndexTrackText);
      m.lblIndexTrack->show();
      break;
    }
    case wtQuad: {
      if (n > 2) {
        FirstNoCodeRow = 3;
        LastNoCodeRow = n;
      }
      if (n < 2) raiseCountTo(2);
      for (int i = 3; i <= n; ++i) {
        m.cbxNoCode[i]->show();
        m.cbxNoCode[i]->setEnabled(false);
      }
      ShowCountBox(m.edTrack[1], kNarrowTrackBox, kCellsHint);
      SetText(m.lblCodeTrack, kITrackText);
      m.lblCodeTrack->show();
      SetText(m.lblIndexTrack, kQTrackText);
      m.lblIndexTrack->show();
      break;
    }
    case wtQuadIndex: {
      if (n > 3) {
        FirstNoCodeRow = 4;
        LastNoCodeRow = n;
      }
      if (n < 3) raiseCountTo(3);
      for (int i = 4; i <= n; ++i) {
        m.cbxNoCode[i]->show();
        m.cbxNoCode[i]->setEnabled(false);
      }
      ShowCountBox(m.edTrack[1], kNarrowTrackBox, kCellsHint);
      SetText(m.lblCodeTrack, kITrackText);
      SetText(m.lblIndexTrack, kQTrackText);
      SetText(m.lblQuadTrack, kIndexTrackText);
      m.lblCodeTrack->show();
      m.lblIndexTrack->show();
      m.lblQuadTrack->show();
      break;
    }
    case wtGray:
    case wtBinary: {
      FirstNoCodeRow = 0;
      LastNoCodeRow = 0;
      if (n < 2) raiseCountTo(2);
      for (int i = 1; i <= n; ++i) {
        ShowCountBox(m.edTrack[i], kNarrowTrackBox, kCellsHint);
        SetText(m.edTrack[i], kCellLabels[kMaxTracks - n + i]);
        m.edTrack[i]->setReadOnly(true);
      }
      m.rgpDirection->setEnabled(true);
      break;
    }
    default:
      break;  // no type selected: every row stays hidden
  }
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
