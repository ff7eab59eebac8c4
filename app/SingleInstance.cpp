#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A connection that sends nothing useful is dropped after this long.
constexpr int kReadTimeoutMs = 2000;

// Why `path` is no folder for the lock, or an empty string when it is one:
// a folder (a symbolic link only where `followLink`), owned by this user,
// writable by nobody else, in a parent that nobody else can rearrange.
QString Unsafe(const QByteArray& path, bool followLink) {
  struct stat st {};
  if ((followLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0)
    return QString::fromLocal8Bit(std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return QStringLiteral("it is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("it is not a folder");
  if (st.st_uid != ::geteuid()) return QStringLiteral("it belongs to another user");
  if (st.st_mode & 022) return QStringLiteral("other users may write to it");
  QByteArray parent = path;
  while (parent.size() > 1 && parent.endsWith('/')) parent.chop(1);
  const qsizetype slash = parent.lastIndexOf('/');
  parent = slash > 0 ? parent.left(slash) : QByteArray("/");
  struct stat up {};
  if (::stat(parent.constData(), &up) != 0) return QString::fromLocal8Bit(std::strerror(errno));
  const bool ownedWell = up.st_uid == ::geteuid() || up.st_uid == 0;
  const bool shared = (up.st_mode & 022) != 0 && !(up.st_mode & S_ISVTX);
  if (!ownedWell || shared) return QStringLiteral("other users may rename it");
  return {};
}

// An absolute path from the environment, or an empty one.
QByteArray AbsoluteFromEnv(const char* name) {
  const QByteArray value = qgetenv(name);
  return value.startsWith('/') ? value : QByteArray();
}

}  // namespace

QString SingleInstance::InstanceFolder(QString* why) {
  QStringList refused;
  const QByteArray runtime = AbsoluteFromEnv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) {
    const QString problem = Unsafe(runtime, true);
    if (problem.isEmpty()) return QFile::decodeName(runtime);
    refused << QStringLiteral("%1: %2").arg(QFile::decodeName(runtime), problem);
  }
  // The user's own folders, made private from the start (mkdir 0700) and
  // checked afterwards: a folder of that name planted by another user, or a
  // link, is refused, never used or changed.
  QByteArray temp = AbsoluteFromEnv("TMPDIR");
  if (temp.isEmpty()) temp = "/tmp";
  QByteArray cache = AbsoluteFromEnv("XDG_CACHE_HOME");
  if (cache.isEmpty() && !AbsoluteFromEnv("HOME").isEmpty()) cache = AbsoluteFromEnv("HOME") + "/.cache";
  const QByteArray leaf = "/tarvex-" + QByteArray::number(static_cast<qulonglong>(::geteuid()));
  for (const QByteArray& base : {temp, cache}) {
    if (base.isEmpty()) continue;
    if (base == cache) ::mkdir(base.constData(), 0700);  // the cache folder may not exist yet
    const QByteArray folder = base + leaf;
    ::mkdir(folder.constData(), 0700);
    const QString problem = Unsafe(folder, false);
    if (problem.isEmpty()) return QFile::decodeName(folder);
    refused << QStringLiteral("%1: %2").arg(QFile::decodeName(folder), problem);
  }
  if (why) *why = QStringLiteral("no private folder for the instance lock (%1)").arg(refused.join(QStringLiteral("; ")));
  return {};
}

namespace {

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
  const QString folder = InstanceFolder(&problem_);
  if (folder.isEmpty()) return;
  const QString base = QStringLiteral("%1/%2-%3").arg(folder, name).arg(static_cast<qulonglong>(getuid()));
  lockPath_ = base + QStringLiteral(".lock");
  serverPath_ = base + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
  // Closing releases the lock. The file stays: removing it would let a
  // start that opened it already and one that makes it anew both hold "the"
  // lock.
  if (lockFd_ >= 0) ::close(lockFd_);
}

const QByteArray& SingleInstance::ActivationRequest() {
  static const QByteArray request("activate\n");
  return request;
}

bool SingleInstance::Claim() {
  auto runAlone = [this](const QString& problem) {
    problem_ = problem;
    qWarning("Tarvex: %s; this start does not look for a running instance", qPrintable(problem_));
    return true;
  };
  if (lockPath_.isEmpty()) return runAlone(problem_);
  const QByteArray path = QFile::encodeName(lockPath_);
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0)
    return runAlone(QStringLiteral("the lock %1 cannot be opened: %2")
                        .arg(lockPath_, QString::fromLocal8Bit(std::strerror(errno))));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return runAlone(QStringLiteral("the lock %1 is not a file of this user").arg(lockPath_));
  }
  // The system holds this lock for the process and drops it when the
  // process ends, however it ends.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return false;  // a live instance holds it
    return runAlone(QStringLiteral("the lock %1 cannot be taken: %2")
                        .arg(lockPath_, QString::fromLocal8Bit(std::strerror(err))));
  }
  lockFd_ = fd;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(serverPath_);  // a socket left by a crash
  if (server_->listen(serverPath_))
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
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

void SingleInstance::Accept() {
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

QByteArray SingleInstance::OpenRequest(const QString& absolutePath) {
  return kOpenVerb + QFile::encodeName(absolutePath) + '\0';
}

// Reads no more than the longest request; anything else ends the connection.
void SingleInstance::Read(QLocalSocket* socket) {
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

void SingleInstance::ReadOpen(QLocalSocket* socket, const QByteArray& got) {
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

bool SingleInstance::RequestActivation(int timeoutMs) { return Send(ActivationRequest(), timeoutMs); }

bool SingleInstance::RequestOpen(const QString& path, int timeoutMs) {
  return Send(OpenRequest(QFileInfo(path).absoluteFilePath()), timeoutMs);
}

bool SingleInstance::Send(const QByteArray& request, int timeoutMs) {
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
