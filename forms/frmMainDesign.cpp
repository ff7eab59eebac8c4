// Wheel designs: "Open Design..." and "Save Design As...", opening a design
// named on the command line or by a second start, and the window's title.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <cctype>
#include <string>
#include <utility>

#include "forms/Dialogs.h"
#include "forms/EntryText.h"
#include "forms/TRadioGroup.h"
#include "forms/frmMain.h"
#include "forms/uUIHandler.h"
#include "io/DesignFile.h"

namespace {

const QString kProgramTitle = QStringLiteral("Tarvex Generator");

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

void TMain::mnuOpenDesignClick() {
  const QString path = Dialogs->RunOpenDialog(*dlgDesignOpen);
  if (!path.isEmpty()) (void)OpenDesign(path);
}

void TMain::mnuSaveDesignAsClick() {
  const QString path = Dialogs->RunSaveDialog(*dlgDesignSave);
  if (path.isEmpty()) return;
  if (!MayWriteTo(path)) return;
  std::string reason;
  if (!tarvex::WriteDesignFile(QFile::encodeName(path).toStdString(), ReadEntries(), reason)) {
    Dialogs->ShowError(this, QStringLiteral("Cannot save the design \"%1\".\n%2")
                                 .arg(Native(path), QString::fromLocal8Bit(reason.c_str())));
    return;
  }
  DesignPath = QFileInfo(path).absoluteFilePath();
  ShowDesignTitle();
}

bool TMain::OpenDesign(const QString& path) {
  tarvex::EntryInput design;
  std::string reason, note;
  if (!tarvex::ReadDesignFile(QFile::encodeName(path).toStdString(), design, reason, &note)) {
    Dialogs->ShowError(this, QStringLiteral("Cannot open the design \"%1\".\n%2")
                                 .arg(Native(path), QString::fromLocal8Bit(reason.c_str())));
    return false;
  }
  EnterDesign(design);
  DesignPath = QFileInfo(path).absoluteFilePath();
  dlgDesignOpen->setDirectory(QFileInfo(DesignPath).absolutePath());
  ShowDesignTitle();
  if (!note.empty()) {
    note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    Dialogs->ShowMessage(this, QStringLiteral("\"%1\":\n%2.")
                                   .arg(Native(path), QString::fromLocal8Bit(note.c_str())));
  }
  return true;
}

// The controls in the order of the settings file and then the rows, each
// change raising its event as a user's would. The rows are arranged afresh
// even when the type and the count stay the same, so that nothing of the
// rows before remains.
void TMain::EnterDesign(const tarvex::EntryInput& design) {
  using tarvex::ui::DisplayEntry;
  const QChar sep = DecimalSeparator();
  for (QLineEdit* box : {edNumTracksBox, edODBox, edIDBox, edPixInBox}) EditBoxClick(box);
  rgpWheelType->SetItemIndex(design.WheelType);
  tarvex::ui::SetBoxText(edNumTracksBox, QString::fromStdString(design.NumTracksText));
  UIHandler->ResetTrackRows();
  UIHandler->SetupTrackRows();
  tarvex::ui::SetBoxText(edODBox, DisplayEntry(design.ODText, sep));
  tarvex::ui::SetBoxText(edIDBox, DisplayEntry(design.IDText, sep));
  tarvex::ui::SetBoxText(edPixInBox, QString::fromStdString(design.PixInText));
  rgpDirection->SetItemIndex(design.Direction);
  cbxNegImage->setChecked(design.NegImage);
  // Only what the arrangement offers: a hidden or read-only box and a
  // hidden or greyed No Code box take nothing.
  for (int i = 1; i <= tarvex::kMaxTracks; ++i) {
    if (!edTrack[i]->isHidden() && !edTrack[i]->isReadOnly())
      tarvex::ui::SetBoxText(edTrack[i], QString::fromStdString(design.RowText[i]));
    if (design.NoCode[i] && !cbxNoCode[i]->isHidden() && cbxNoCode[i]->isEnabled())
      cbxNoCode[i]->setChecked(true);
  }
  ClearThumb();
  ShowSamplePicture(rgpWheelType->ItemIndex());
}

void TMain::OpenDesignWhenIdle(const QString& path) {
  pendingDesign_ = path;
  QTimer::singleShot(0, this, [this] { TryPendingDesign(); });
}

// A modal box or dialog runs its own event loop: the design waits until it
// has closed, so that no command in progress sees its entries change.
void TMain::TryPendingDesign() {
  if (pendingDesign_.isEmpty()) return;
  if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1) {
    QTimer::singleShot(200, this, [this] { TryPendingDesign(); });
    return;
  }
  (void)OpenDesign(std::exchange(pendingDesign_, QString()));
}

void TMain::ShowDesignTitle() {
  dlgDesignSave->setProperty(kLastPathProperty, DesignPath);
  setWindowTitle(DesignPath.isEmpty() ? kProgramTitle
                                      : QFileInfo(DesignPath).fileName() + QStringLiteral(" - ") + kProgramTitle);
}
