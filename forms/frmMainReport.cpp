// The wheel report: the "Wheel Report" command and the warning line.
#include <QString>
#include <utility>

#include "forms/Dialogs.h"
#include "forms/ReportDialog.h"
#include "forms/WaitCursor.h"
#include "forms/frmMain.h"
#include "forms/uUIHandler.h"
#include "report/ReportFormats.h"
#include "report/WheelReport.h"

namespace {

// The hourglass stays up until the report is built and goes before the caller gets it, so no
// dialog opens under it.
tarvex::WheelReport ReportOf(const tarvex::WheelDef& def) {
  WaitCursor wait;
  return tarvex::MakeWheelReport(def);
}

// An empty summary sends an empty text, just as ClearThumb does to take back an outdated warning.
void ShowWarningOf(TReportWarningLabel* line, const tarvex::WheelReport& report) {
  const std::string summary = tarvex::ReportWarningSummary(report);
  line->ShowWarning(summary.empty() ? QString()
                                    : QStringLiteral("Warning: ") + QString::fromStdString(summary) +
                                          QStringLiteral(". Click for the report."));
}

}  // namespace

void TMain::mnuWheelReportClick() {
  if (!UIHandler || !UIHandler->ValidateData()) return;  // the entry's own report was shown
  tarvex::WheelReport report = ReportOf(WheelDef);
  // Must come before the dialog is made, because the report is moved into it there.
  ShowWarningOf(lblReportWarning, report);
  TReportDialog dialog(std::move(report), Dialogs, dlgReportSave, this);
  Dialogs->RunDialog(dialog);
}

// DrawPreview calls this once the entries have passed ValidateData, so WheelDef isn't checked
// again here.
void TMain::ShowReportWarning() { ShowWarningOf(lblReportWarning, ReportOf(WheelDef)); }
