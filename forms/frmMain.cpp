// The main window's construction: the layout table of every designed control,
// the menu, the two dialogs and the eight run-time track rows.
#include "forms/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <type_traits>
#include <vector>

#include "forms/Dialogs.h"
#include "forms/Fonts.h"
#include "forms/ReportDialog.h"
#include "forms/TRadioGroup.h"
#include "forms/TThumbImage.h"
#include "wheel/DesignCodec.h"
#include "wheel/EntryRules.h"
#include "wheel/TrackRows.h"
#include "forms/uUIHandler.h"

TMain* Main = nullptr;

namespace {

// Client area under the menu: 794 wide; 463 high as designed, 532 once the
// window takes its run-time height (an outer height of 580 less the title
// bar, the menu and the borders), which holds the track group (bottom edge at
// 497) with a margin under it.
constexpr int kClientWidth = 794;
constexpr int kDesignClientHeight = 463;

const QColor kMaroon(0x80, 0x00, 0x00);

// The text colour of an enabled control; a disabled one keeps the greyed
// text of the style.
void SetTextColour(QWidget* w, const QColor& colour) {
  QPalette palette = w->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, colour);
    palette.setColor(group, QPalette::Text, colour);
  }
  w->setPalette(palette);
}

// ---------------------------------------------------------------------------
// The layout table.
enum class Kind {
  Label,       // caption left-aligned; grows to the right when the font is wider
  LabelRight,  // a label ending at the box right of it; grows to the left
  Edit,
  ReadOnlyEdit,
  RadioGroup,  // caption, then one item per line
  CheckBox,
  Button,
  ScrollBox,  // the thumbnail's frame: a two-pixel flat raised bevel
  Image,
  GroupBox,
};

enum class Look {
  Window,    // the window's font: "Tahoma" 8 pt, window text colour
  Maroon8,   // "Tahoma" 8 pt, maroon
  Maroon10,  // "Tahoma" 10 pt, maroon
  Black8,    // "Tahoma" 8 pt, black
};

struct ControlRow {
  void (*bind)(TMain&, QWidget*);  // stores the control in its member
  Kind kind;
  const char* name;
  const char* parent;  // nullptr: the window's client area
  QRect geometry;      // in the parent's client area
  const char* caption;
  Look look;
  const char* hint;
  int tabOrder;  // position in the window's tab sequence; 0: not a tab stop
};

template <auto Member>
void Bind(TMain& main, QWidget* w) {
  using Pointer = std::remove_reference_t<decltype(main.*Member)>;
  main.*Member = static_cast<Pointer>(w);
}

constexpr const char* kWheelTypeItems =
    "Wheel Type\nUnencoded\nUnencoded with Index Track\nTwo Track Quadrature\n"
    "Two Track Quad with Index\nAbsolute Postion Gray Code\nAbsolute Position Binary\nCustom";

// Parents come before their children.
// The report's warning line inside gbxTrackData: below the eighth track row
// (which ends at y 270) and right of "Inner Track" (which ends at x 63).
const QRect kReportWarningRect(75, 277, 640, 17);

const ControlRow kLayout[] = {
    {Bind<&TMain::Label1>, Kind::LabelRight, "Label1", nullptr, {432, 23, 55, 13}, "# of Tracks", Look::Window, "", 0},
    {Bind<&TMain::Label2>, Kind::Label, "Label2", nullptr, {562, 23, 61, 13}, "(8 maximum)", Look::Window, "", 0},
    {Bind<&TMain::Label4>, Kind::LabelRight, "Label4", nullptr, {441, 56, 46, 13}, "Outer Dia", Look::Window, "", 0},
    {Bind<&TMain::Label5>, Kind::Label, "Label5", nullptr, {562, 56, 77, 13}, "(inches.decimal)", Look::Window, "", 0},
    {Bind<&TMain::Label6>, Kind::LabelRight, "Label6", nullptr, {443, 88, 44, 13}, "Inner Dia", Look::Window, "", 0},
    {Bind<&TMain::Label7>, Kind::Label, "Label7", nullptr, {562, 88, 77, 13}, "(inches.decimal)", Look::Window, "", 0},
    {Bind<&TMain::Label3>, Kind::LabelRight, "Label3", nullptr, {440, 119, 47, 13}, "Pixels / In", Look::Window, "", 0},
    {Bind<&TMain::Label15>, Kind::Label, "Label15", nullptr, {562, 113, 69, 13}, "Maximum size:", Look::Window, "", 0},
    {Bind<&TMain::Label16>, Kind::Label, "Label16", nullptr, {562, 126, 85, 13}, "Pix x OD = 28800", Look::Window, "", 0},
    {Bind<&TMain::Label24>, Kind::LabelRight, "Label24", nullptr, {441, 151, 46, 13}, ".BMP Size", Look::Window, "", 0},
    {Bind<&TMain::Label25>, Kind::Label, "Label25", nullptr, {562, 151, 14, 13}, "Mb", Look::Window, "", 0},

    {Bind<&TMain::edNumTracksBox>, Kind::Edit, "edNumTracksBox", nullptr, {491, 20, 65, 21}, "", Look::Maroon8,
     "Enter the total of blank + coded tracks for your wheel", 2},
    {Bind<&TMain::edODBox>, Kind::Edit, "edODBox", nullptr, {491, 52, 65, 21}, "", Look::Maroon8,
     "The outer diameter, inches.decimal, must be greater than inner diameter", 3},
    {Bind<&TMain::edIDBox>, Kind::Edit, "edIDBox", nullptr, {491, 84, 65, 21}, "", Look::Maroon8,
     "The inner diameter, in inches.decimal, must be less than the outer diameter", 4},
    {Bind<&TMain::edPixInBox>, Kind::Edit, "edPixInBox", nullptr, {491, 116, 65, 21}, "", Look::Maroon8,
     "Image resolution.  Set this for a number greater than or equal to your printer's maximum resolution.", 5},
    {Bind<&TMain::edBMPSizeBox>, Kind::ReadOnlyEdit, "edBMPSizeBox", nullptr, {491, 148, 65, 21}, "", Look::Window,
     "Approximate size, in megabytes, of the generated .BMP image file", 0},

    {Bind<&TMain::rgpWheelType>, Kind::RadioGroup, "rgpWheelType", nullptr, {209, 15, 198, 154}, kWheelTypeItems,
     Look::Window, "Select your desired wheel type.", 1},
    {Bind<&TMain::rgpDirection>, Kind::RadioGroup, "rgpDirection", nullptr, {672, 16, 89, 81},
     "Direction\nIncr CW\nIncr CCW", Look::Window,
     "Select increasing-value direction for the Absolute Gray and Absolute Binary wheels.", 6},
    {Bind<&TMain::cbxNegImage>, Kind::CheckBox, "cbxNegImage", nullptr, {682, 112, 65, 17}, "Negative", Look::Window,
     "Check this to generate a negative image.", 7},
    {Bind<&TMain::btnValidate>, Kind::Button, "btnValidate", nullptr, {668, 144, 97, 25}, "Preview (Ctrl+W)",
     Look::Window, "Validates data and generates a preview of your wheel design.", 8},
    {Bind<&TMain::sbxThumb>, Kind::ScrollBox, "sbxThumb", nullptr, {30, 20, 148, 148}, "", Look::Window, "", 0},
    {Bind<&TMain::imgThumb>, Kind::Image, "imgThumb", "sbxThumb", {0, 0, 144, 144}, "", Look::Window,
     "Shows an example of the selected wheel type, or a preview of the wheel that will be generated and/or printed.",
     0},
    {Bind<&TMain::gbxTrackData>, Kind::GroupBox, "gbxTrackData", nullptr, {30, 192, 735, 305}, "Track Data Entry",
     Look::Maroon10, "", 0},

    {Bind<&TMain::Label9>, Kind::Label, "Label9", "gbxTrackData", {8, 28, 57, 13}, "Outer Track", Look::Black8, "", 0},
    {Bind<&TMain::Label10>, Kind::Label, "Label10", "gbxTrackData", {8, 280, 55, 13}, "Inner Track", Look::Black8, "",
     0},
    {Bind<&TMain::lblCodeTrack>, Kind::Label, "lblCodeTrack", "gbxTrackData", {16, 53, 54, 13}, "Code Track",
     Look::Black8, "", 0},
    {Bind<&TMain::lblIndexTrack>, Kind::Label, "lblIndexTrack", "gbxTrackData", {16, 81, 54, 13}, "Code Track",
     Look::Black8, "", 0},
    {Bind<&TMain::lblQuadTrack>, Kind::Label, "lblQuadTrack", "gbxTrackData", {16, 109, 54, 13}, "Code Track",
     Look::Black8, "", 0},
};

QWidget* CreateControl(const ControlRow& row, QWidget* parent) {
  const QString caption = QString::fromUtf8(row.caption);
  switch (row.kind) {
    case Kind::Label:
    case Kind::LabelRight: {
      auto* label = new QLabel(caption, parent);
      label->setAlignment((row.kind == Kind::LabelRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      return label;
    }
    case Kind::Edit:
      return new QLineEdit(parent);
    case Kind::ReadOnlyEdit: {
      auto* edit = new QLineEdit(parent);
      edit->setReadOnly(true);
      return edit;
    }
    case Kind::RadioGroup: {
      QStringList lines = caption.split(QLatin1Char('\n'));
      const QString title = lines.takeFirst();
      auto* group = new TRadioGroup(title, lines, parent);
      group->SetItemIndex(0);
      return group;
    }
    case Kind::CheckBox:
      return new QCheckBox(caption, parent);
    case Kind::Button:
      return new QPushButton(caption, parent);
    case Kind::ScrollBox: {
      auto* frame = new QFrame(parent);
      frame->setFrameStyle(QFrame::Box | QFrame::Raised);
      frame->setLineWidth(1);
      frame->setMidLineWidth(0);
      return frame;
    }
    case Kind::Image:
      return new TThumbImage(parent);
    case Kind::GroupBox:
      return new QGroupBox(caption, parent);
  }
  return nullptr;
}

void ApplyLook(QWidget* w, Look look) {
  switch (look) {
    case Look::Window:
      break;  // inherits the window's font and colours
    case Look::Maroon8:
      w->setFont(TahomaFont(11));
      SetTextColour(w, kMaroon);
      break;
    case Look::Maroon10:
      w->setFont(TahomaFont(13));
      SetTextColour(w, kMaroon);
      break;
    case Look::Black8:
      w->setFont(TahomaFont(11));
      SetTextColour(w, Qt::black);
      break;
  }
}

// A label is as wide as its caption; the table's widths fit "Tahoma", a wider
// stand-in font widens the label away from the control it names.
void FitLabel(QLabel* label, Kind kind) {
  const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 1;
  QRect g = label->geometry();
  if (needed <= g.width()) return;
  if (kind == Kind::LabelRight) g.setLeft(g.right() + 1 - needed);
  else g.setWidth(needed);
  label->setGeometry(g);
}

}  // namespace

// ---------------------------------------------------------------------------
TMain::TMain(TDialogs* dialogs, const QString& settingsFolder, QWidget* parent)
    : QMainWindow(parent), Dialogs(dialogs), settingsFolder_(settingsFolder) {
  if (!Dialogs) {
    ownDialogs_ = std::make_unique<TQtDialogs>();
    Dialogs = ownDialogs_.get();
  }
  if (settingsFolder_.isEmpty()) settingsFolder_ = DefaultSettingsFolder();
  Main = this;

  BuildControls();
  BuildMenu();
  BuildDialogs();
  BuildTabOrder();
  ConnectEvents();
  FormCreate();
}

TMain::~TMain() {
  if (appFilter_) qApp->removeEventFilter(appFilter_);
  FormDestroy();
  // The controls go with the window; none of their signals may reach the
  // half-destroyed window on the way.
  for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
  if (Main == this) Main = nullptr;
}

// Every designed control from the layout table, at its place in its parent.
void TMain::BuildControls() {
  Q_INIT_RESOURCE(icon);
  setObjectName(QStringLiteral("Main"));
  setWindowTitle(QStringLiteral("Tarvex Generator"));
  setWindowIcon(QIcon(QStringLiteral(":/icon/tarvex.png")));
  setFont(TahomaFont(11));

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  client->setAutoFillBackground(true);
  setCentralWidget(client);

  for (const ControlRow& row : kLayout) {
    QWidget* parent = row.parent ? client->findChild<QWidget*>(QString::fromLatin1(row.parent)) : client;
    Q_ASSERT(parent);
    QWidget* w = CreateControl(row, parent);
    w->setObjectName(QString::fromLatin1(row.name));
    ApplyLook(w, row.look);
    QRect geometry = row.geometry;
    if (auto* frame = qobject_cast<QFrame*>(parent); frame && row.parent)
      geometry.translate(frame->contentsRect().topLeft());  // inside the bevel
    w->setGeometry(geometry);
    if (auto* label = qobject_cast<QLabel*>(w)) FitLabel(label, row.kind);
    if (*row.hint) w->setToolTip(QString::fromUtf8(row.hint));
    if (row.tabOrder == 0 && !qobject_cast<QLabel*>(w))
      w->setFocusPolicy(row.kind == Kind::ReadOnlyEdit ? Qt::ClickFocus : Qt::NoFocus);
    row.bind(*this, w);
  }
  SetClientHeight(kDesignClientHeight);

  // The warning line: in the group's free strip under the last track row,
  // right of "Inner Track", clear of every designed control.
  lblReportWarning = new TReportWarningLabel(gbxTrackData);
  lblReportWarning->setObjectName(QStringLiteral("lblReportWarning"));
  lblReportWarning->setGeometry(kReportWarningRect);
  lblReportWarning->setFont(TahomaFont(11));
  lblReportWarning->setCursor(Qt::PointingHandCursor);
  lblReportWarning->hide();
  connect(lblReportWarning, &TReportWarningLabel::clicked, this, [this] { mnuWheelReportClick(); });
}

void TMain::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("mnuMenu"));
  auto menu = [&](const char* name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    return m;
  };
  auto item = [&](QMenu* m, const char* name, const QString& caption, const QKeySequence& shortcut) {
    QAction* a = m->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(shortcut);
    addAction(a);  // the shortcut works while the menu is closed
    return a;
  };
  auto separator = [&](QMenu* m, const char* name) {
    QAction* a = m->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };

  File1 = menu("File1", QStringLiteral("File"));
  mnuOpenDesign = item(File1, "mnuOpenDesign", QStringLiteral("Open Design..."), QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuSaveDesignAs = item(File1, "mnuSaveDesignAs", QStringLiteral("Save Design As..."),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  N0 = separator(File1, "N0");
  mnuSaveWheel = item(File1, "mnuSaveWheel", QStringLiteral("Save Tarvex As..."), QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuExport = item(File1, "mnuExport", QStringLiteral("Export..."), QKeySequence(Qt::CTRL | Qt::Key_E));
  mnuWheelReport = item(File1, "mnuWheelReport", QStringLiteral("Wheel Report"),
                        QKeySequence(Qt::CTRL | Qt::Key_R));
  N1 = separator(File1, "N1");
  mnuPrint = item(File1, "mnuPrint", QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
  mnuPrintPreview = item(File1, "mnuPrintPreview", QStringLiteral("Print Preview..."),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  N2 = separator(File1, "N2");
  mnuExit = item(File1, "mnuExit", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Z));

  Help1 = menu("Help1", QStringLiteral("Help"));
  mnuHelp = item(Help1, "mnuHelp", QStringLiteral("Help"), QKeySequence(Qt::Key_F1));
  N3 = separator(Help1, "N3");
  mnuToolTips = item(Help1, "mnuToolTips", QStringLiteral("Tool Tips"), QKeySequence());
  mnuToolTips->setCheckable(true);
  N4 = separator(Help1, "N4");
  mnuAbout = item(Help1, "mnuAbout", QStringLiteral("About..."), QKeySequence());
}

void TMain::BuildDialogs() {
  dlgBmpSave = new QFileDialog(this);
  dlgBmpSave->setObjectName(QStringLiteral("dlgBmpSave"));
  dlgBmpSave->setAcceptMode(QFileDialog::AcceptSave);
  dlgBmpSave->setNameFilter(QStringLiteral("Bitmap Files (*.bmp)"));
  dlgBmpSave->setDefaultSuffix(QStringLiteral("bmp"));
  // The save command asks before it overwrites.
  dlgBmpSave->setOption(QFileDialog::DontConfirmOverwrite);
  const QString designs = QStringLiteral("Tarvex Designs (*.%1)").arg(QLatin1String(tarvex::kDesignSuffix));
  dlgDesignOpen = new QFileDialog(this);
  dlgDesignOpen->setObjectName(QStringLiteral("dlgDesignOpen"));
  dlgDesignOpen->setAcceptMode(QFileDialog::AcceptOpen);
  dlgDesignOpen->setFileMode(QFileDialog::ExistingFile);
  dlgDesignOpen->setNameFilter(designs);
  dlgDesignSave = new QFileDialog(this);
  dlgDesignSave->setObjectName(QStringLiteral("dlgDesignSave"));
  dlgDesignSave->setAcceptMode(QFileDialog::AcceptSave);
  dlgDesignSave->setNameFilter(designs);
  dlgDesignSave->setDefaultSuffix(QLatin1String(tarvex::kDesignSuffix));
  dlgDesignSave->setOption(QFileDialog::DontConfirmOverwrite);
  // The vector files: the filter chosen gives a name typed without an
  // extension its extension.
  dlgExport = new QFileDialog(this);
  dlgExport->setObjectName(QStringLiteral("dlgExport"));
  dlgExport->setWindowTitle(QStringLiteral("Export"));  // not Qt's own "Save As"
  dlgExport->setAcceptMode(QFileDialog::AcceptSave);
  dlgExport->setNameFilters(ExportFilters());
  dlgExport->setDefaultSuffix(QStringLiteral("svg"));
  dlgExport->setOption(QFileDialog::DontConfirmOverwrite);
  connect(dlgExport, &QFileDialog::filterSelected, dlgExport, [this](const QString& filter) {
    const int i = static_cast<int>(ExportFilters().indexOf(filter));
    if (i >= 0) dlgExport->setDefaultSuffix(ExportSuffix(i));
  });
  dlgReportSave = new QFileDialog(this);
  dlgReportSave->setObjectName(QStringLiteral("dlgReportSave"));
  dlgReportSave->setAcceptMode(QFileDialog::AcceptSave);
  dlgReportSave->setNameFilters(TReportDialog::SaveFilters());
  dlgReportSave->setDefaultSuffix(QStringLiteral("txt"));
  dlgReportSave->setOption(QFileDialog::DontConfirmOverwrite);
  connect(dlgReportSave, &QFileDialog::filterSelected, dlgReportSave, [this](const QString& filter) {
    const int i = static_cast<int>(TReportDialog::SaveFilters().indexOf(filter));
    if (i >= 0) dlgReportSave->setDefaultSuffix(TReportDialog::SaveSuffix(i));
  });
  dlgPrinterSetup = std::make_unique<QPrinter>(QPrinter::HighResolution);
}

// The designed controls in the order of their tab positions; each radio
// group is entered at its selected item.
void TMain::BuildTabOrder() {
  std::vector<const ControlRow*> stops;
  for (const ControlRow& row : kLayout)
    if (row.tabOrder > 0) stops.push_back(&row);
  std::stable_sort(stops.begin(), stops.end(),
                   [](const ControlRow* a, const ControlRow* b) { return a->tabOrder < b->tabOrder; });
  QWidget* last = nullptr;
  auto chain = [&last](QWidget* w) {
    if (last) QWidget::setTabOrder(last, w);
    last = w;
  };
  for (const ControlRow* row : stops) {
    QWidget* w = centralWidget()->findChild<QWidget*>(QString::fromLatin1(row->name));
    if (auto* group = qobject_cast<TRadioGroup*>(w)) {
      for (int i = 0; i < group->Count(); ++i) chain(group->Button(i));
    } else {
      chain(w);
    }
  }
}

// The window's client area under the menu; the window itself is fixed to it.
void TMain::SetClientHeight(int height) {
  centralWidget()->setFixedSize(kClientWidth, height);
  setFixedSize(kClientWidth, menuBar()->sizeHint().height() + height);
}

// The sixteen row controls, hidden; their tab positions follow btnValidate,
// row by row, each No Code box before its track box.
void TMain::CreateTrackRows() {
  QWidget* last = btnValidate;
  for (int i = 1; i <= tarvex::kMaxTracks; ++i) {
    auto* check = new QCheckBox(gbxTrackData);
    cbxNoCode[i] = check;
    check->setObjectName(QStringLiteral("cbxNoCode%1").arg(i));
    check->setFont(TahomaFont(11));
    SetTextColour(check, Qt::black);
    check->setGeometry(15, 54 + 28 * (i - 1), 65, 17);
    check->setText(QStringLiteral("No Code"));
    check->hide();
    check->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(last, check);
    connect(check, &QCheckBox::toggled, this, [this] { CheckBoxClick(); });
    if (i > 1) check->setToolTip(QString::fromLatin1(tarvex::kNoCodeHint));
    check->setToolTipDuration(hintHidePause_);

    auto* edit = new QLineEdit(gbxTrackData);
    edTrack[i] = edit;
    edit->setObjectName(QStringLiteral("edTrack%1").arg(i));
    edit->setGeometry(85, 52 + 28 * (i - 1), tarvex::kNarrowTrackBox, 22);
    edit->setFont(CourierFont(11));  // colour from the group: maroon
    edit->setToolTip(QString::fromLatin1(tarvex::kCellsHint));
    edit->setToolTipDuration(hintHidePause_);
    edit->hide();
    edit->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(check, edit);
    // A custom track string may be as long as a track may have cells, and
    // one character more, so that an over-long string is refused by the
    // entry rules instead of being cut short without a word.
    edit->setMaxLength(tarvex::kMaxTrackCells + 1);
    edit->installEventFilter(this);  // IntBoxKeyPress
    // Every change of an entry marks the full-size image out of date, also
    // one that bypasses the key filter (Delete, cut, a paste by mouse).
    connect(edit, &QLineEdit::textChanged, this, [this] { ClearThumb(); });
    last = edit;
  }
}
