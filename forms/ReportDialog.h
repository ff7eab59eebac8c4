// The wheel report in the window: the dialog that shows its text form and
// saves any of its forms, and the line in the track-data group that shows
// the report's first warning after a preview or a save.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QStringList>

#include "report/ReportFormats.h"
#include "report/WheelReport.h"

class QFileDialog;
class QPlainTextEdit;
class QPushButton;
class TDialogs;

class TReportDialog : public QDialog {
  Q_OBJECT

 public:
  // saveDialog: the window's save dialog for reports, which keeps the last
  // folder and name.
  TReportDialog(tarvex::WheelReport report, TDialogs* dialogs, QFileDialog* saveDialog,
                QWidget* parent);

  // "Save As...": asks for a name; the extension (or, without one, the
  // filter chosen) gives the form. False when nothing was written.
  bool SaveAs();

  // The save dialog's filters, in the order of tarvex::ReportFormat, and the
  // extension of filter i without its dot.
  static QStringList SaveFilters();
  static QString SaveSuffix(int filter);

  QPlainTextEdit* Text = nullptr;
  QPushButton* btnSaveAs = nullptr;
  QPushButton* btnClose = nullptr;

 private:
  void SizeToText();
  tarvex::WheelReport report_;
  TDialogs* dialogs_;
  QFileDialog* saveDialog_;
};

// A one-line label that reports a click: the warning line, with the report
// behind it.
class TReportWarningLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TReportWarningLabel(QWidget* parent) : QLabel(parent) {}
  // Shows the text elided to the label's width (the whole text in the tool
  // tip), or hides the label for an empty text.
  void ShowWarning(const QString& text);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};
