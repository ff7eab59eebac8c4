// The program's entry: one instance per user; a second start brings the
// running window to the front and ends with exit code 0.
//
//   Tarvex [DESIGN.tarvex]
// opens the design file; with a window already running, that window opens
// it and comes to the front.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <QSettings>

#include "app/SingleInstance.h"
#include "forms/frmMain.h"
#include "io/FileWriter.h"

int main(int argc, char** argv) {
  // Before any thread starts: an interrupted save leaves no temporary file.
  tarvex::InstallOutputCleanup();
  QApplication::setAttribute(Qt::AA_Use96Dpi);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarvex"));
  // No display name: the platform would append it to every dialog's title
  // ("Confirm" must read "Confirm").

  // The program keeps its configuration in its own settings file and nothing
  // else. Qt's file dialog would otherwise remember its last folder in the
  // user's QtProject.conf and enter that folder again at the next start (a
  // folder such as /proc can then hang every start). Qt's own settings are
  // pointed at a place where no file can be made: they read nothing and
  // write nothing.
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(format, scope, QStringLiteral("/dev/null"));

  // The design to open: the first argument (Qt's own options are taken out).
  const QStringList arguments = QApplication::arguments().mid(1);
  const QString design = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).absoluteFilePath();
  if (arguments.size() > 1)
    std::fprintf(stderr, "Tarvex: opens one design; ignoring %s\n",
                 qPrintable(arguments.mid(1).join(QLatin1Char(' '))));

  SingleInstance instance(QStringLiteral("TarvexGenerator_by_Vosk"));
  if (!instance.Claim()) {
    // The running window checks the path again; a path that is no file is
    // reported here and only brings the window to the front.
    if (!design.isEmpty() && QFileInfo(design).isFile()) {
      instance.RequestOpen(design);
    } else {
      if (!design.isEmpty())
        std::fprintf(stderr, "Tarvex: %s is not a file; the running window only comes to the front\n",
                     qPrintable(QDir::toNativeSeparators(design)));
      instance.RequestActivation();
    }
    return 0;
  }

  // Tests run the program against a scratch settings folder.
  const QString settingsFolder = qEnvironmentVariable("TARVEX_SETTINGS_DIR");
  TMain window(nullptr, settingsFolder);
  QApplication::setWindowIcon(window.windowIcon());
  QObject::connect(&instance, &SingleInstance::Activate, &window, &TMain::BringToFront);
  QObject::connect(&instance, &SingleInstance::OpenFile, &window, [&window](const QString& path) {
    window.BringToFront();
    window.OpenDesignWhenIdle(path);
  });
  window.show();
  // Once the window is up, so that a file that cannot be opened is reported over it.
  if (!design.isEmpty()) QTimer::singleShot(0, &window, [&window, design] { window.OpenDesign(design); });
  return app.exec();
}
