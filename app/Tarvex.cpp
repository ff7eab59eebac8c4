// The program's entry: one instance per user; a second start brings the
// running window to the front and ends with exit code 0.
#include <QApplication>
#include <QDir>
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

  SingleInstance instance(QStringLiteral("TarvexGenerator_by_Vosk"));
  if (!instance.Claim()) {
    instance.RequestActivation();
    return 0;
  }

  // Tests run the program against a scratch settings folder.
  const QString settingsFolder = qEnvironmentVariable("TARVEX_SETTINGS_DIR");
  TMain window(nullptr, settingsFolder);
  QApplication::setWindowIcon(window.windowIcon());
  QObject::connect(&instance, &SingleInstance::Activate, &window, &TMain::BringToFront);
  window.show();
  return app.exec();
}
