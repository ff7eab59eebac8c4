// One running instance per user. The running instance holds a lock on a
// file in a folder of the user's own and listens on a local socket beside
// it; a second start finds the lock taken, sends the activation request and
// gives way. The lock is one the system releases when its process ends, so
// nothing a crash leaves behind blocks the next start.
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

  // The one message the channel accepts.
  static const QByteArray& ActivationRequest();

 signals:
  // A second start of the same user asked the running instance to come to
  // the front.
  void Activate();

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  QString lockPath_, serverPath_, problem_;
  int lockFd_ = -1;  // open, and locked, while this process is the running instance
  QLocalServer* server_ = nullptr;
};
