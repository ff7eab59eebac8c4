#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connection that sends nothing useful is dropped after this long.
constexpr int kReadTimeoutMs = 2000;

QString RuntimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}

// The uid of the process at the other end of a local socket, or -1.
long PeerUid(qintptr descriptor) {
#ifdef SO_PEERCRED
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
      size == sizeof credentials)
    return static_cast<long>(credentials.uid);
#else
  (void)descriptor;
#endif
  return -1;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent) {
  const QString base = QStringLiteral("%1/%2-%3").arg(RuntimeFolder(), name).arg(static_cast<qulonglong>(getuid()));
  lockPath_ = base + QStringLiteral(".lock");
  serverPath_ = base + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

const QByteArray& SingleInstance::ActivationRequest() {
  static const QByteArray request("activate\n");
  return request;
}

bool SingleInstance::Claim() {
  lock_ = std::make_unique<QLockFile>(lockPath_);
  // Only a lock whose owner has died is stale, however old it is.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(100)) {
    // Held by a live process; anything else (an unwritable folder) must not
    // stop the program from running.
    if (lock_->error() == QLockFile::LockFailedError) return false;
  }
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(serverPath_);  // a socket left by a crash
  if (server_->listen(serverPath_))
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
  return true;
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (PeerUid(socket->socketDescriptor()) != static_cast<long>(getuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
    if (socket->bytesAvailable() > 0) Read(socket);
  }
}

// Reads no more than the request's length; anything else ends the connection.
void SingleInstance::Read(QLocalSocket* socket) {
  const QByteArray& request = ActivationRequest();
  const QByteArray got = socket->peek(request.size() + 1);
  if (!request.startsWith(got.left(request.size())) || got.size() > request.size()) {
    socket->abort();
    return;
  }
  if (got.size() < request.size()) return;  // wait for the rest
  socket->read(request.size());
  socket->abort();
  emit Activate();
}

bool SingleInstance::RequestActivation(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(serverPath_);
    if (socket.waitForConnected(500)) {
      socket.write(ActivationRequest());
      const bool sent = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(500);
      if (sent) return true;
    }
    QThread::msleep(50);  // the running instance may still be starting
  }
  return false;
}
