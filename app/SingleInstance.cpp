#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

TSingleInstance::TSingleInstance(const QString& name, QObject* parent) : QObject(parent) {
  const QString base = QStringLiteral("%1/%2-%3").arg(RuntimeFolder(), name).arg(static_cast<qulonglong>(getuid()));
  lockPath_ = base + QStringLiteral(".lock");
  serverPath_ = base + QStringLiteral(".socket");
}

TSingleInstance::~TSingleInstance() {
  if (server_) server_->close();
}

const QByteArray& TSingleInstance::ActivationRequest() {
  static const QByteArray request("activate\n");
  return request;
}

bool TSingleInstance::Claim() {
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
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
  return true;
}

namespace {

const QByteArray kOpenVerb("open\n");
// The longest path a request may carry, in bytes (the system's PATH_MAX).
constexpr qsizetype kMaxPathBytes = 4096;
constexpr qsizetype kMaxOpenRequest = 5 + kMaxPathBytes + 1;  // "open\n", the path, NUL

// Drops a connection whose request is not taken, with a note in the log.
void Ignore(QLocalSocket* socket, const QString& why) {
  qWarning("Tarvex: ignored a request of a second start: %s", qPrintable(why));
  socket->abort();
}

// Why a path may not be opened, or an empty text when it may.
QString RefusedPath(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("no file named");
  if (!QDir::isAbsolutePath(path)) return QStringLiteral("\"%1\" is not an absolute path").arg(path);
  const QFileInfo file(path);
  if (!file.exists()) return QStringLiteral("\"%1\" does not exist").arg(path);
  if (file.isDir()) return QStringLiteral("\"%1\" is a folder").arg(path);
  if (!file.isFile()) return QStringLiteral("\"%1\" is not a regular file").arg(path);
  return {};
}

}  // namespace

void TSingleInstance::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (const long uid = PeerUid(socket->socketDescriptor()); uid != static_cast<long>(getuid())) {
      Ignore(socket, uid < 0 ? QStringLiteral("the sender's user is unknown")
                             : QStringLiteral("it came from another user (uid %1)").arg(uid));
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    QTimer::singleShot(kReadTimeoutMs, socket, [socket] {
      if (socket->state() != QLocalSocket::UnconnectedState)
        Ignore(socket, QStringLiteral("no whole request came in time"));
    });
    if (socket->bytesAvailable() > 0) Read(socket);
  }
}

QByteArray TSingleInstance::OpenRequest(const QString& absolutePath) {
  return kOpenVerb + QFile::encodeName(absolutePath) + '\0';
}

// Reads no more than the longest request; anything else ends the connection.
void TSingleInstance::Read(QLocalSocket* socket) {
  const QByteArray& activation = ActivationRequest();
  const QByteArray got = socket->peek(kMaxOpenRequest + 1);
  if (got.startsWith(kOpenVerb)) return ReadOpen(socket, got);
  if (got != activation) {
    if (activation.startsWith(got) || kOpenVerb.startsWith(got)) return;  // wait for the rest
    return Ignore(socket, QStringLiteral("not a request the program makes"));
  }
  socket->read(activation.size());
  socket->abort();
  emit Activate();
}

void TSingleInstance::ReadOpen(QLocalSocket* socket, const QByteArray& got) {
  const qsizetype end = got.indexOf('\0', kOpenVerb.size());
  if (end < 0) {
    if (got.size() >= kMaxOpenRequest) Ignore(socket, QStringLiteral("the path is too long"));
    return;  // otherwise wait for the rest
  }
  if (end + 1 != got.size()) return Ignore(socket, QStringLiteral("more than one request"));
  const QString path = QFile::decodeName(got.mid(kOpenVerb.size(), end - kOpenVerb.size()));
  if (const QString refused = RefusedPath(path); !refused.isEmpty()) return Ignore(socket, refused);
  socket->read(got.size());
  socket->abort();
  emit OpenFile(QDir::cleanPath(path));
}

bool TSingleInstance::RequestActivation(int timeoutMs) { return Send(ActivationRequest(), timeoutMs); }

bool TSingleInstance::RequestOpen(const QString& path, int timeoutMs) {
  return Send(OpenRequest(QFileInfo(path).absoluteFilePath()), timeoutMs);
}

bool TSingleInstance::Send(const QByteArray& request, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(serverPath_);
    if (socket.waitForConnected(500)) {
      socket.write(request);
      const bool sent = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(500);
      if (sent) return true;
    }
    QThread::msleep(50);  // the running instance may still be starting
  }
  return false;
}
