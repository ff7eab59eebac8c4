// The main window: layout, events and commands, error display, settings file,
// preview, full-size image, saving and printing.
//
// The class is implemented across several files by concern:
//   frmMain.cpp          construction, layout table, CreateTrackRows, menu
//   frmMainEvents.cpp    FormCreate/FormClose/FormDestroy, control events,
//                        key filters, shortcuts, tool tips, settings file
//   frmMainPreview.cpp   error display, sample pictures, preview, full-size
//                        image, size estimate
//   frmMainOutput.cpp    saving the wheel as a BMP, printing, help, About
#pragma once

#include <QFileDialog>
#include <QMainWindow>
#include <QPointer>
#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "render/MonoImage.h"
#include "render/PrintGeometry.h"
#include "wheel/EntryRules.h"
#include "wheel/WheelDef.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPrinter;
class QRect;
class QUrl;
class QPushButton;
class TDialogs;
class TRadioGroup;
class TReportWarningLabel;
class TThumbImage;
class TUIHandler;

class TMain : public QMainWindow {
  Q_OBJECT

 public:
  // dialogs: the boxes and dialogs the window opens; null for the program's
  // own (QMessageBox and friends). settingsFolder: where "Tarvex.dat" lives;
  // empty for DefaultSettingsFolder() (tests pass a scratch folder).
  explicit TMain(TDialogs* dialogs = nullptr, const QString& settingsFolder = QString(),
                 QWidget* parent = nullptr);
  ~TMain() override;

  // ---- designed controls (names as the layout table has them) ----
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
         *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label15 = nullptr,
         *Label16 = nullptr, *Label24 = nullptr, *Label25 = nullptr;
  QLineEdit *edNumTracksBox = nullptr, *edODBox = nullptr, *edIDBox = nullptr,
            *edPixInBox = nullptr, *edBMPSizeBox = nullptr;
  TRadioGroup* rgpWheelType = nullptr;
  TRadioGroup* rgpDirection = nullptr;
  QCheckBox* cbxNegImage = nullptr;
  QPushButton* btnValidate = nullptr;
  QFrame* sbxThumb = nullptr;
  TThumbImage* imgThumb = nullptr;
  QGroupBox* gbxTrackData = nullptr;
  QLabel *Label9 = nullptr, *Label10 = nullptr, *lblCodeTrack = nullptr,
         *lblIndexTrack = nullptr, *lblQuadTrack = nullptr;

  // ---- menu ----
  QMenu *File1 = nullptr, *Help1 = nullptr;
  QAction *mnuOpenDesign = nullptr, *mnuSaveDesignAs = nullptr, *N0 = nullptr;
  QAction *mnuSaveWheel = nullptr, *mnuExport = nullptr, *mnuWheelReport = nullptr, *N1 = nullptr, *mnuPrint = nullptr,
          *mnuPrintPreview = nullptr, *N2 = nullptr,
          *mnuExit = nullptr, *mnuHelp = nullptr, *N3 = nullptr, *mnuToolTips = nullptr,
          *N4 = nullptr, *mnuAbout = nullptr;

  // ---- dialogs owned by the window ----
  QFileDialog* dlgBmpSave = nullptr;
  QFileDialog* dlgDesignOpen = nullptr;  // "*.tarvex"
  QFileDialog* dlgDesignSave = nullptr;
  QFileDialog* dlgExport = nullptr;  // the vector files: SVG, PDF, DXF, Gerber
  QFileDialog* dlgReportSave = nullptr;  // the wheel report: text, CSV, JSON, C header

  // The first warning of the wheel report, shown after a preview or a save
  // in the free lower part of the track-data group; hidden when the report
  // has none. A click opens the report (frmMainReport.cpp).
  TReportWarningLabel* lblReportWarning = nullptr;
  std::unique_ptr<QPrinter> dlgPrinterSetup;  // the current printer and its settings

  // ---- run-time track rows, indexed 1..8 (index 0 unused) ----
  std::array<QCheckBox*, tarvex::kMaxTracks + 1> cbxNoCode{};
  std::array<QLineEdit*, tarvex::kMaxTracks + 1> edTrack{};

  // ---- state ----
  tarvex::WheelDef WheelDef;
  bool ShowToolTips = true;
  bool WheelAllocated = false;
  bool WheelCurrent = false;
  std::unique_ptr<tarvex::MonoImage> WheelBmp;  // exists exactly while WheelAllocated
  QString AppPath;                              // settings folder, trailing separator
  TUIHandler* UIHandler = nullptr;
  TDialogs* Dialogs = nullptr;

  // ---- help and About (frmMainOutput.cpp) ----
  // Opens a file or web address with the desktop's handler; false when the
  // desktop has no program for it. Tests replace it.
  std::function<bool(const QUrl&)> OpenUrl;
  // Where the help files are looked for; empty for beside the executable
  // and then the installed documentation folder.
  QString HelpFolder;
  // The full path of a help file ("TarvexHelp.chm", "TarvexHelp.html"), or
  // an empty string when it is nowhere to be found.
  QString FindHelpFile(const QString& name) const;

  // ---- layout ----
  void CreateTrackRows();

  // ---- events and commands ----
  void FormCreate();
  void FormClose();
  void FormDestroy();
  void btnValidateClick();
  void rgpWheelTypeClick();
  void edNumTracksBoxChange();
  void EditBoxBMPSizeChange();
  void CheckBoxClick();
  void rgpDirectionClick();
  void cbxNegImageClick();
  void EditBoxClick(QLineEdit* sender);
  void mnuSaveWheelAsClick();
  // ---- designs (frmMainDesign.cpp) ----
  void mnuOpenDesignClick();
  void mnuSaveDesignAsClick();
  // Opens the design file at `path`: every control set as if the user had
  // typed its entries, the full-size image out of date, the type's sample
  // picture shown and the file's name in the title. A file that cannot be
  // read, or is no valid design, is reported and changes nothing.
  bool OpenDesign(const QString& path);
  // The same once no modal box or dialog is running (a request of a second
  // start may come while one is): the latest path asked for is opened then.
  void OpenDesignWhenIdle(const QString& path);
  // Sets the controls from a design's entries (full stop as the separator)
  // in the order a user fills them.
  void EnterDesign(const tarvex::EntryInput& design);
  // The open design's full path; empty while none is open.
  QString DesignPath;
  void mnuExportClick();
  // "Wheel Report": validates the entries as the preview does and shows the
  // report of the wheel, which the dialog saves as text, CSV, JSON or a C
  // header (frmMainReport.cpp).
  void mnuWheelReportClick();
  // Shows the report's first warning for the wheel just validated, or hides
  // the warning line.
  void ShowReportWarning();
  void mnuPrintClick();
  void mnuPrintPreviewClick();
  void mnuExitClick();
  void mnuHelpClick();
  void mnuToolTipsClick();
  void mnuAboutClick();
  // Copies the whole bitmap onto the painter's device into rect (device
  // pixels), without smoothing and without lossy re-encoding.
  void PrintBitmap(QPainter& surface, const QRect& rect, const QImage& bitmap,
                   bool smooth);

  // ---- the printed page (frmMainOutput.cpp) ----
  // Scale marks, copies per sheet and mirror, as last chosen in this run.
  tarvex::PrintOptions PrintOptions;
  // The page on this printer: the copies and marks for its resolution and
  // printable area, the texts measured in its font.
  tarvex::PrintSheet LayOutSheet(QPrinter& printer, const tarvex::PrintOptions& options) const;
  // Prints the page as one document: the print image, mirrored when asked,
  // at every copy's place, then the marks. The error text, or an empty
  // string when the printer took the document.
  QString PrintSheetOn(QPrinter& printer, const tarvex::PrintSheet& sheet,
                       const tarvex::PrintOptions& options);
  void PaintScaleMarks(QPainter& surface, const tarvex::PrintSheet& sheet, const QString& caption,
                       bool smooth);
  // The caption line of the marks for a printer of dx dots per inch.
  QString PrintCaption(int32_t dx) const;
  // Key preview: every key-down in the window comes here first (Ctrl+W).
  void FormKeyDown(QKeyEvent* key);
  // Key filters of the entry boxes; true when the character is dropped.
  bool IntBoxKeyPress(QLineEdit* sender, QKeyEvent* key);
  bool FloatBoxKeyPress(QLineEdit* sender, QKeyEvent* key);

  // The running instance was asked to come to the front by a second start:
  // restores the window from minimised and activates it.
  void BringToFront();
  // Where "Tarvex.dat" lives when no folder is given: the executable's folder
  // when it is writable, otherwise the user's configuration folder (created).
  static QString DefaultSettingsFolder();
  // The export dialog's filters, one a vector format in the order of
  // tarvex::VectorFormat, and the extension of filter i without its dot.
  static QStringList ExportFilters();
  static QString ExportSuffix(int filter);
  // How long a tool tip stays up, in milliseconds.
  static constexpr int kHintHidePause = 9000;

  // ---- settings file ----
  void LoadSettings();
  void SaveSettings();

  // ---- error display ----
  void SetEditBoxError(int index, const QString& message);
  void SetIDGreaterError();
  void SetTooLargeError();
  void SetTrackDataError();

  // ---- preview, sample pictures, full-size image ----
  void ShowSamplePicture(int wheelType);
  bool DrawPreview();
  bool mnuGenerateWheelClick();
  // The steps every output command takes first: the preview, then the
  // full-size image unless it is current. False when a step failed (it told
  // the user) or the image has no pixels ("... Nothing was <undone>.").
  bool PrepareWheelImage(const QString& undone);
  // True when the file may be written: it does not exist (or is a folder,
  // which the writer refuses), or the user answers Yes to overwriting it.
  bool MayWriteTo(const QString& path);
  void ClearThumb();
  // Releases WheelBmp if it exists and clears WheelAllocated.
  void ReleaseWheelBmp();
  // Full-size drawings and releases of WheelBmp so far (read by tests).
  int GenerationCount = 0;
  int ReleaseCount = 0;

  // The locale's decimal separator used for diameters and the estimate.
  QChar DecimalSeparator() const;

  // The entries as they stand, in the core's form: the texts as the core's
  // parsers take them, the choices, the track rows and their No Code marks
  // (frmMainEntries.cpp). Reads only; any command may call it.
  tarvex::EntryInput ReadEntries() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Construction steps (frmMain.cpp).
  void BuildControls();
  void BuildMenu();
  void BuildDialogs();
  void TryPendingDesign();
  void ShowDesignTitle();
  void BuildTabOrder();
  // Wiring of the events, key preview and filters (frmMainEvents.cpp).
  void ConnectEvents();
  void SetClientHeight(int height);
  void SetHintHidePause(int ms);
  void ApplyToolTips();
  void MoveOntoScreen(QPoint topLeft);
  // Filters installed on the application: key preview, menu shortcuts before
  // the focused control, and the window-wide tool-tip switch.
  bool AppEventFilter(QObject* watched, QEvent* event);

  std::unique_ptr<TDialogs> ownDialogs_;
  QString pendingDesign_;  // OpenDesignWhenIdle
  QObject* appFilter_ = nullptr;
  QString settingsFolder_;
  int hintHidePause_ = 0;
  // The key event last previewed and the widget it reached, so that one key
  // propagating to the parents is previewed once.
  const QEvent* lastPreviewed_ = nullptr;
  QPointer<QWidget> lastPreviewedAt_;

  friend class AppFilter;
};

// The program-wide main window and track-row handler.
extern TMain* Main;
