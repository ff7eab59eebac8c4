// One running instance per user. The running instance holds a lock file in
// the user's runtime folder and listens on a local socket beside it; a second
// start finds the lock taken, sends the activation request (or the request to
// open a design file) and gives way.
//
// The channel takes two requests, from the same user only (the peer's uid is
// checked): "activate\n", and "open\n" followed by an absolute path and a
// NUL byte, the path naming an existing regular file. Anything else is
// ignored and logged as a warning.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

class TSingleInstance : public QObject {
  Q_OBJECT

 public:
  // name: the instance name; the lock and the socket are named after it and
  // the user's id, in the user's runtime folder.
  explicit TSingleInstance(const QString& name, QObject* parent = nullptr);
  ~TSingleInstance() override;

  // True when this process becomes the running instance: it holds the lock
  // (a lock left by a process that died counts as free) and listens for
  // activation requests. False when another live process holds it.
  [[nodiscard]] bool Claim();

  // Sends the activation request to the running instance, retrying while it
  // is still starting, for at most timeoutMs. True when it was delivered.
  bool RequestActivation(int timeoutMs = 5000);
  // Sends the request to open the file at `path` (made absolute here), with
  // the same retries. True when it was delivered.
  bool RequestOpen(const QString& path, int timeoutMs = 5000);

  QString LockPath() const { return lockPath_; }
  QString ServerPath() const { return serverPath_; }

  // The requests the channel accepts.
  static const QByteArray& ActivationRequest();
  static QByteArray OpenRequest(const QString& absolutePath);

 signals:
  // A second start of the same user asked the running instance to come to
  // the front.
  void Activate();
  // A second start asked the running instance to open a file: an absolute
  // path that named an existing regular file when the request came.
  void OpenFile(const QString& path);

 private:
  void Accept();
  void Read(QLocalSocket* socket);
  void ReadOpen(QLocalSocket* socket, const QByteArray& got);
  bool Send(const QByteArray& request, int timeoutMs);

  QString lockPath_, serverPath_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};
