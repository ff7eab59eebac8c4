// The wheel's own page of print options: scale marks, copies per sheet and
// mirror. It goes on a tab of the print dialog and beside the print preview.
#pragma once

#include <QWidget>

#include "render/PrintGeometry.h"

class QCheckBox;
class QLabel;
class QRadioButton;

class TPrintOptionsTab : public QWidget {
  Q_OBJECT

 public:
  explicit TPrintOptionsTab(const tarvex::PrintOptions& options, QWidget* parent = nullptr);

  tarvex::PrintOptions Options() const;
  // Says under the options whether the scale marks had room on the page.
  void SetMarksLeftOut(bool leftOut);

  QCheckBox* cbxScaleMarks = nullptr;
  QRadioButton* rbnOneCopy = nullptr;
  QRadioButton* rbnFillSheet = nullptr;
  QCheckBox* cbxMirror = nullptr;
  QLabel* lblNote = nullptr;

 signals:
  void OptionsChanged();
};

// Text of the notes, shared with the question before printing.
extern const char* const kMarksLeftOutNote;
