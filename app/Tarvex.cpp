// The program's entry: one instance per user; a second start brings the
// running window to the front and ends with exit code 0.
#include <QApplication>
#include <QDir>

#include "app/SingleInstance.h"
#include "forms/frmMain.h"

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_Use96Dpi);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarvex"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tarvex Generator"));

  TSingleInstance instance(QStringLiteral("TarvexGenerator_by_Vosk"));
  if (!instance.Claim()) {
    instance.RequestActivation();
    return 0;
  }

  // Tests run the program against a scratch settings folder.
  const QString settingsFolder = qEnvironmentVariable("TARVEX_SETTINGS_DIR");
  TMain window(nullptr, settingsFolder);
  QApplication::setWindowIcon(window.windowIcon());
  QObject::connect(&instance, &TSingleInstance::Activate, &window, &TMain::BringToFront);
  window.show();
  return app.exec();
}
