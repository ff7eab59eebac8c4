// The About box: the program's name, the version of this build, a link and a
// few notes on use. A fixed modal dialog, created anew for every showing.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;
class TDialogs;

class TAbout : public QDialog {
  Q_OBJECT

 public:
  // Opens an address with the desktop's handler; false when nothing opened it.
  using UrlOpener = std::function<bool(const QUrl&)>;

  // address: what the link label shows and opens. openUrl: null for
  // QDesktopServices::openUrl. dialogs: where a link that nothing opens is
  // reported; null reports nothing.
  TAbout(QWidget* parent, const QString& address, UrlOpener openUrl = nullptr,
         TDialogs* dialogs = nullptr);

  // "Version 1.0.0 (2026-12-20)": the project version and build date.
  static QString VersionText();

  // The link label's click: opens the address held in the label's hint.
  void lblURLClick(QObject* sender);

  QLabel* lblName = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblURL = nullptr;
  QLabel* lblInfo[6] = {};
  QPushButton* btnOK = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UrlOpener openUrl_;
  TDialogs* dialogs_ = nullptr;
};
