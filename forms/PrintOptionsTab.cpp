/*
 * Builds the page of print options from a PrintOptions value and reads the widgets back into a new
 * one. The widgets hold the state, so a change reaches the caller's options only when it calls
 * Options(). OptionsChanged tells a listener such as the print preview to do so and repaint; the
 * painting then reports through SetMarksLeftOut.
 */
#include "forms/PrintOptionsTab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be private to this source file.
const char* const kMarksLeftOutNote =
    "The page has no room for the scale marks beside the wheel: they are left out.";

namespace {
const char* const kRoomHint =
    "Where the page has no room for the scale marks beside the wheel, they are left out, "
    "and the program says so before printing.";
}  // namespace

TPrintOptionsTab::TPrintOptionsTab(const tarvex::PrintOptions& options, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("tabWheelOptions"));
  setWindowTitle(QStringLiteral("Wheel"));  // the tab's caption in the print dialog

  cbxScaleMarks = new QCheckBox(QStringLiteral("Scale marks (a 50 mm and a 2 inch bar, centre "
                                               "ticks and a caption)"),
                                this);
  cbxScaleMarks->setObjectName(QStringLiteral("cbxScaleMarks"));
  cbxScaleMarks->setChecked(options.ScaleMarks);

  auto* copies = new QGroupBox(QStringLiteral("Copies per sheet"), this);
  // Both buttons have the group box as parent, which makes them exclusive: checking one clears the
  // other.
  rbnOneCopy = new QRadioButton(QStringLiteral("1"), copies);
  rbnOneCopy->setObjectName(QStringLiteral("rbnOneCopy"));
  rbnFillSheet = new QRadioButton(QStringLiteral("As many as fit"), copies);
  rbnFillSheet->setObjectName(QStringLiteral("rbnFillSheet"));
  (options.FillSheet ? rbnFillSheet : rbnOneCopy)->setChecked(true);
  auto* copiesLayout = new QVBoxLayout(copies);
  copiesLayout->addWidget(rbnOneCopy);
  copiesLayout->addWidget(rbnFillSheet);

  cbxMirror = new QCheckBox(QStringLiteral("Mirror (flipped left to right, for printing on the "
                                           "back of a film)"),
                            this);
  cbxMirror->setObjectName(QStringLiteral("cbxMirror"));
  cbxMirror->setChecked(options.Mirror);

  lblNote = new QLabel(QString::fromLatin1(kRoomHint), this);
  lblNote->setObjectName(QStringLiteral("lblNote"));
  lblNote->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cbxScaleMarks);
  layout->addWidget(copies);
  layout->addWidget(cbxMirror);
  layout->addWidget(lblNote);
  layout->addStretch(1);

  // Switching the copies toggles both radio buttons, so only rbnFillSheet is connected; with both,
  // one click would send OptionsChanged twice and redraw the preview twice.
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(cbxScaleMarks),
                             static_cast<QAbstractButton*>(rbnFillSheet),
                             static_cast<QAbstractButton*>(cbxMirror)})
    connect(b, &QAbstractButton::toggled, this, &TPrintOptionsTab::OptionsChanged);
}

// The three flags go in by position, so a swapped pair would still compile.
tarvex::PrintOptions TPrintOptionsTab::Options() const {
  return {cbxScaleMarks->isChecked(), rbnFillSheet->isChecked(), cbxMirror->isChecked()};
}

// Touches the label only and so sends no OptionsChanged; a preview that calls this while painting
// does not set off another paint.
void TPrintOptionsTab::SetMarksLeftOut(bool leftOut) {
  lblNote->setText(QString::fromLatin1(leftOut ? kMarksLeftOutNote : kRoomHint));
}
