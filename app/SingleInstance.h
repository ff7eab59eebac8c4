// One running instance per user. The running instance holds a lock on a
// file in a folder of the user's own and listens on a local socket beside
// it; a second start finds the lock taken, sends the activation request and
// gives way. The lock is one the system releases when its process ends, so
// nothing a crash leaves behind blocks the next start.
//
// The channel takes two requests, from the same user only (the peer's uid is
// checked): "activate\n", and "open\n" followed by an absolute path and a
// NUL byte, the path naming an existing regular file; a second start with a
// design file sends the second. Anything else is ignored and logged as a
// warning.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // name: the instance name; the lock and the socket are named after it and
  // the user's id, in InstanceFolder().
  explicit SingleInstance(const QString& name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process becomes the running instance: it holds the lock
  // (a lock file left by a process that died is free) and listens for
  // activation requests. False when another live process holds it. Where no
  // private folder or lock can be had, the start runs all the same, as the
  // only instance, and Problem() says why.
  [[nodiscard]] bool Claim();

  // Sends the activation request to the running instance, retrying while it
  // is still starting, for at most timeoutMs. True when it was delivered.
  bool RequestActivation(int timeoutMs = 5000);
  // Sends the request to open the file at `path` (made absolute here), with
  // the same retries. True when it was delivered.
  bool RequestOpen(const QString& path, int timeoutMs = 5000);

  QString LockPath() const { return lockPath_; }
  QString ServerPath() const { return serverPath_; }
  QString Problem() const { return problem_; }

  // The folder of the lock and the socket: one that no other user can
  // write. XDG_RUNTIME_DIR when it is such a folder; otherwise the user's
  // own "tarvex-UID" made with mode 0700 under TMPDIR (or /tmp), and then
  // under the user's cache folder, each refused when it is a symbolic link,
  // belongs to another user or is writable by others. Empty, with the
  // reason in `why`, when there is none.
  static QString InstanceFolder(QString* why = nullptr);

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

  QString lockPath_, serverPath_, problem_;
  int lockFd_ = -1;  // open, and locked, while this process is the running instance
  QLocalServer* server_ = nullptr;
};
