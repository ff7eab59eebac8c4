// One running instance per user. The running instance holds a lock file in
// the user's runtime folder and listens on a local socket beside it; a second
// start finds the lock taken, sends the activation request and gives way.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // name: the instance name; the lock and the socket are named after it and
  // the user's id, in the user's runtime folder.
  explicit SingleInstance(const QString& name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process becomes the running instance: it holds the lock
  // (a lock left by a process that died counts as free) and listens for
  // activation requests. False when another live process holds it.
  [[nodiscard]] bool Claim();

  // Sends the activation request to the running instance, retrying while it
  // is still starting, for at most timeoutMs. True when it was delivered.
  bool RequestActivation(int timeoutMs = 5000);

  QString LockPath() const { return lockPath_; }
  QString ServerPath() const { return serverPath_; }

  // The one message the channel accepts.
  static const QByteArray& ActivationRequest();

 signals:
  // A second start of the same user asked the running instance to come to
  // the front.
  void Activate();

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  QString lockPath_, serverPath_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};
