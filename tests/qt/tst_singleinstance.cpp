// One running instance per user, with real processes of the program: a
// second start gives way with exit code 0 and brings the running window to
// the front; of simultaneous starts exactly one runs; a crash leaves nothing
// that blocks the next start; the channel takes nothing but the request.
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TarvexTest.h"
#include "app/SingleInstance.h"

namespace {

constexpr const char* kInstanceName = "TarvexGenerator_by_Vosk";

}  // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

  // Every process of the program runs on a private runtime folder and a
  // scratch settings folder: no test touches a real user's instance or files.
  QTemporaryDir runtime_, settings_;
  std::vector<std::unique_ptr<QProcess>> processes_;

  QString SocketPath() const {
    return QStringLiteral("%1/%2-%3.socket").arg(runtime_.path(), kInstanceName).arg(getuid());
  }

  QProcess* Start(const std::function<void(QProcessEnvironment&)>& adjust = {}, const QStringList& args = {},
                  const QString& folder = QString()) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("TARVEX_SETTINGS_DIR"), settings_.path());
    if (adjust) adjust(env);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!folder.isEmpty()) p->setWorkingDirectory(folder);
    p->start(QStringLiteral(TARVEX_EXE), args);
    processes_.push_back(std::move(p));
    return processes_.back().get();
  }

  // Ended by itself with exit code 0 (it may have ended already while the
  // test's event loop ran).
  static bool GaveWay(QProcess* p) {
    const bool finished = p->state() == QProcess::NotRunning || p->waitForFinished(10000);
    return finished && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
  }

  bool Listening() const { return QFile::exists(SocketPath()); }

 private slots:
  void initTestCase() {
    QVERIFY(runtime_.isValid() && settings_.isValid());
    ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
    // The in-process instance below uses the same private folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
  }

  void cleanup() {
    for (auto& p : processes_) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
    processes_.clear();
  }

  void secondStartGivesWay() {
    QProcess* first = Start();
    QTRY_VERIFY_WITH_TIMEOUT(Listening(), 10000);
    QProcess* second = Start();
    QVERIFY(GaveWay(second));
    QCOMPARE(first->state(), QProcess::Running);
    // The second start opened no window: it wrote no settings either.
    QVERIFY(!QFile::exists(settings_.filePath(QStringLiteral("Tarvex.dat"))));
  }

  void simultaneousStarts() {
    std::vector<QProcess*> started;
    for (int i = 0; i < 6; ++i) started.push_back(Start());
    // Settled when all but one have ended and the one left listens.
    const auto ended = [&started] {
      return std::count_if(started.begin(), started.end(),
                           [](QProcess* p) { return p->state() == QProcess::NotRunning; });
    };
    QTRY_COMPARE_WITH_TIMEOUT(ended(), 5, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Listening(), 10000);
    int gaveWay = 0;
    int running = 0;
    for (QProcess* p : started) {
      running += p->state() == QProcess::Running;
      gaveWay += p->state() == QProcess::NotRunning && GaveWay(p);
    }
    QCOMPARE(running, 1);
    QCOMPARE(gaveWay, 5);
  }

  // kill -9 leaves the lock and the socket behind; the next start runs all
  // the same, and becomes the instance that later starts give way to.
  void startAfterCrash() {
    QProcess* first = Start();
    QTRY_VERIFY_WITH_TIMEOUT(Listening(), 10000);
    first->kill();
    QVERIFY(first->waitForFinished(5000));
    QVERIFY(Listening());  // the stale socket is still there

    QProcess* next = Start();
    QVERIFY(!next->waitForFinished(2000));
    QCOMPARE(next->state(), QProcess::Running);
    QVERIFY(GaveWay(Start()));
    QCOMPARE(next->state(), QProcess::Running);
  }

  // A lock file left behind names a process id that now belongs to another
  // live process of the program (one running for another runtime folder).
  // Only a lock held by a live process counts, so the start runs.
  void staleLockOfALiveNamesakeIsFree() {
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QProcess* namesake = Start([&](QProcessEnvironment& env) {
      env.insert(QStringLiteral("XDG_RUNTIME_DIR"), elsewhere.path());
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("%1/%2-%3.socket")
                                               .arg(elsewhere.path(), kInstanceName)
                                               .arg(getuid())),
                             10000);
    // A lock file as a crashed instance leaves it, naming that process.
    const QString lockPath = QStringLiteral("%1/%2-%3.lock").arg(runtime_.path(), kInstanceName).arg(getuid());
    QFile::remove(lockPath);
    QByteArray content;
    {
      QLockFile lock(lockPath);
      QVERIFY(lock.tryLock());
      content = ReadAll(lockPath);
    }
    QList<QByteArray> lines = content.split('\n');
    QVERIFY(lines.size() >= 2);
    lines[0] = QByteArray::number(namesake->processId());
    lines[1] = "Tarvex";
    QFile file(lockPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();

    QFile::remove(SocketPath());  // so that only a start that runs makes it
    QProcess* next = Start();
    QTRY_VERIFY_WITH_TIMEOUT(Listening(), 10000);  // a start that gave way would not listen
    QCOMPARE(next->state(), QProcess::Running);
    QVERIFY(GaveWay(Start()));
    QCOMPARE(next->state(), QProcess::Running);
  }

  // Without a runtime folder, and with the shared temporary folder holding
  // folders of the program's names that are not private (planted by another
  // user, a link, open to all), the instances still find each other, and
  // nothing of theirs lands in a folder another user can write.
  void noRuntimeFolderNeverShared_data() {
    QTest::addColumn<QString>("planted");
    QTest::newRow("folder of another user") << QStringLiteral("foreign");
    QTest::newRow("link to a private folder") << QStringLiteral("link");
    QTest::newRow("own folder open to all") << QStringLiteral("open");
  }

  void noRuntimeFolderNeverShared() {
    QFETCH(QString, planted);
    const bool root = geteuid() == 0;
    if (planted == QLatin1String("foreign") && !root) QSKIP("planting another user's folder needs root");
    QTemporaryDir shared, home, target;
    QVERIFY(shared.isValid() && home.isValid() && target.isValid());
    const QByteArray sharedPath = QFile::encodeName(shared.path());
    QCOMPARE(::chmod(sharedPath.constData(), 01777), 0);  // as /tmp is
    const QByteArray mine = sharedPath + "/tarvex-" + QByteArray::number(geteuid());
    if (planted == QLatin1String("link")) {
      QCOMPARE(::symlink(QFile::encodeName(target.path()).constData(), mine.constData()), 0);
    } else {
      QCOMPARE(::mkdir(mine.constData(), 0777), 0);
      QCOMPARE(::chmod(mine.constData(), 0777), 0);
      if (planted == QLatin1String("foreign")) QCOMPARE(::chown(mine.constData(), 65534, 65534), 0);
    }
    QStringList expected{QFile::decodeName(mine).section(QLatin1Char('/'), -1)};
    if (root) {
      // The runtime folder Qt falls back to, planted too, so that Qt rejects it.
      const QByteArray qtRuntime = sharedPath + "/runtime-" + ::getpwuid(geteuid())->pw_name;
      QCOMPARE(::mkdir(qtRuntime.constData(), 0777), 0);
      QCOMPARE(::chmod(qtRuntime.constData(), 0777), 0);
      QCOMPARE(::chown(qtRuntime.constData(), 65534, 65534), 0);
      expected << QFile::decodeName(qtRuntime).section(QLatin1Char('/'), -1);
    }
    auto env = [&](QProcessEnvironment& e) {
      e.remove(QStringLiteral("XDG_RUNTIME_DIR"));
      e.remove(QStringLiteral("XDG_CACHE_HOME"));
      e.insert(QStringLiteral("TMPDIR"), shared.path());
      e.insert(QStringLiteral("HOME"), home.path());
    };
    QProcess* first = Start(env);
    QVERIFY(!first->waitForFinished(2000));
    QVERIFY(GaveWay(Start(env)));
    QCOMPARE(first->state(), QProcess::Running);

    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QStringList found = QDir(shared.path()).entryList(everything);
    if (!root) {
      // Qt makes its own fallback runtime folder there (mode 700, the
      // user's); it is private, and the program must leave it empty.
      const QString qtRuntime = QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(geteuid())->pw_name);
      struct stat st {};
      const QByteArray qtPath = sharedPath + '/' + QFile::encodeName(qtRuntime);
      if (found.contains(qtRuntime) && ::lstat(qtPath.constData(), &st) == 0) {
        QVERIFY(S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0);
        expected << qtRuntime;
      }
    }
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
    for (const QString& name : expected)
      QVERIFY2(QDir(shared.filePath(name)).entryList(everything).isEmpty(), qPrintable(name));
    QVERIFY(QDir(target.path()).entryList(everything).isEmpty());
  }

  // With no private folder anywhere, the start runs as the only instance
  // and says which folders it refused and why.
  void noPrivateFolderRunsAndSaysWhy() {
    QTemporaryDir open, shared, cache;
    QVERIFY(open.isValid() && shared.isValid() && cache.isValid());
    QCOMPARE(::chmod(QFile::encodeName(open.path()).constData(), 0777), 0);
    const QByteArray leaf = "/tarvex-" + QByteArray::number(geteuid());
    QCOMPARE(::symlink("/", (QFile::encodeName(shared.path()) + leaf).constData()), 0);
    QCOMPARE(::mkdir((QFile::encodeName(cache.path()) + leaf).constData(), 0700), 0);
    QCOMPARE(::chmod((QFile::encodeName(cache.path()) + leaf).constData(), 0770), 0);
    const QByteArray saved[3] = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("TMPDIR"), qgetenv("XDG_CACHE_HOME")};
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    SingleInstance instance(QString::fromLatin1(kInstanceName));
    const bool claimed = instance.Claim();
    qputenv("XDG_RUNTIME_DIR", saved[0]);
    qputenv("TMPDIR", saved[1]);
    qputenv("XDG_CACHE_HOME", saved[2]);
    QVERIFY(claimed);
    QVERIFY(instance.LockPath().isEmpty());
    const QString why = instance.Problem();
    for (const QString& part : {open.path() + QStringLiteral(": other users may write to it"),
                                shared.path() + QString::fromLatin1(leaf) + QStringLiteral(": it is a symbolic link"),
                                cache.path() + QString::fromLatin1(leaf) + QStringLiteral(": other users may write to it")})
      QVERIFY2(why.contains(part), qPrintable(why));
  }

  // The running instance, in this process: a second start of the program
  // restores the minimised window; the channel takes the request and
  // nothing else.
  void activationRestoresWindow() {
    SingleInstance instance(QString::fromLatin1(kInstanceName));
    QVERIFY(instance.Claim());
    QCOMPARE(instance.ServerPath(), SocketPath());
    TWindowFixture fixture;
    TMain& w = fixture.Open();
    connect(&instance, &SingleInstance::Activate, &w, &TMain::BringToFront);
    QSignalSpy activated(&instance, &SingleInstance::Activate);
    w.showMinimized();
    QTRY_VERIFY(w.isMinimized());

    QProcess* second = Start();
    QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 10000);
    QVERIFY(GaveWay(second));
    QVERIFY(!w.isMinimized());
    QVERIFY(w.isVisible());
  }

  // The request is heard while the running instance shows a modal box.
  void activationDuringModalBox() {
    SingleInstance instance(QString::fromLatin1(kInstanceName));
    QVERIFY(instance.Claim());
    TWindowFixture fixture;
    TMain& w = fixture.Open();
    w.show();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tarvex Generator"), QStringLiteral("modal"),
                    QMessageBox::Ok, &w);
    connect(&instance, &SingleInstance::Activate, &w, &TMain::BringToFront);
    connect(&instance, &SingleInstance::Activate, &box, [&box] { box.done(1); });
    QTimer::singleShot(10000, &box, [&box] { box.done(2); });  // in case nothing comes
    QTimer::singleShot(0, this, [this] { Start(); });
    QCOMPARE(box.exec(), 1);
    QVERIFY(GaveWay(processes_.back().get()));
  }

  void channelTakesOnlyTheRequest_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("activations");
    QTest::newRow("the request") << SingleInstance::ActivationRequest() << 1;
    QTest::newRow("other text") << QByteArray("open /etc/passwd\n") << 0;
    QTest::newRow("request with more") << SingleInstance::ActivationRequest() + "more" << 0;
    QTest::newRow("part of it") << SingleInstance::ActivationRequest().left(4) << 0;
    QTest::newRow("nothing") << QByteArray() << 0;
  }

  void channelTakesOnlyTheRequest() {
    QFETCH(QByteArray, message);
    QFETCH(int, activations);
    SingleInstance instance(QString::fromLatin1(kInstanceName));
    QVERIFY(instance.Claim());
    QSignalSpy activated(&instance, &SingleInstance::Activate);
    QLocalSocket client;
    client.connectToServer(instance.ServerPath());
    QVERIFY(client.waitForConnected(2000));
    client.write(message);
    client.flush();
    // The instance ends every connection itself: at once after the request
    // or anything else, after its read timeout for a request cut short.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 10000);
    QCOMPARE(activated.count(), activations);
  }

  // A second start with a design (a relative path, made absolute by the
  // sender) has the running window open it and come to the front.
  void secondStartOpensTheDesign() {
    SingleInstance instance(QString::fromLatin1(kInstanceName));
    QVERIFY(instance.Claim());
    TWindowFixture fixture;
    TMain& w = fixture.Open();
    connect(&instance, &SingleInstance::OpenFile, &w, [&w](const QString& path) {
      w.BringToFront();
      w.OpenDesignWhenIdle(path);
    });
    w.showMinimized();
    QTRY_VERIFY(w.isMinimized());
    QProcess* second = Start({}, {QStringLiteral("gray-8-track-2in.tarvex")},
                             QStringLiteral(TARVEX_SOURCE_DIR "/examples"));
    QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("gray-8-track-2in.tarvex - Tarvex Generator"), 10000);
    QVERIFY(GaveWay(second));
    QVERIFY(!w.isMinimized());
    QCOMPARE(w.rgpWheelType->ItemIndex(), 4);
    QVERIFY(fixture.dialogs.Errors.isEmpty());
  }

  // A second start naming no file only brings the running window forward.
  void secondStartWithoutAFile() {
    SingleInstance instance(QString::fromLatin1(kInstanceName));
    QVERIFY(instance.Claim());
    QSignalSpy opened(&instance, &SingleInstance::OpenFile);
    QSignalSpy activated(&instance, &SingleInstance::Activate);
    for (const QString& arg : {QStringLiteral("missing.tarvex"), QStringLiteral(TARVEX_SOURCE_DIR "/examples")}) {
      QProcess* second = Start({}, {arg});
      QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 10000);
      QVERIFY(GaveWay(second));
      activated.clear();
    }
    QCOMPARE(opened.count(), 0);
  }

  // The open request names an existing regular file by its absolute path,
  // alone; anything else is ignored and logged.
  void openRequestIsChecked_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("logged");  // a part of the warning; empty: none
    QTest::addColumn<bool>("opens");
    const QString file = QStringLiteral(TARVEX_SOURCE_DIR "/examples/binary-8-track-2in.tarvex");
    QTest::newRow("a design") << SingleInstance::OpenRequest(file) << QString() << true;
    QTest::newRow("a missing file") << SingleInstance::OpenRequest(QStringLiteral("/nonexistent/d.tarvex"))
                                    << "\"/nonexistent/d.tarvex\" does not exist" << false;
    QTest::newRow("a folder") << SingleInstance::OpenRequest(QStringLiteral(TARVEX_SOURCE_DIR "/examples"))
                              << "is a folder" << false;
    QTest::newRow("a device") << SingleInstance::OpenRequest(QStringLiteral("/dev/null"))
                              << "is not a regular file" << false;
    QTest::newRow("a relative path") << QByteArray("open\nexamples/x.tarvex") + '\0'
                                     << "is not an absolute path" << false;
    QTest::newRow("no path") << QByteArray("open\n\0", 6) << "no file named" << false;
    QTest::newRow("two requests") << SingleInstance::OpenRequest(file) + "open\n" << "more than one request"
                                  << false;
    QTest::newRow("a path too long") << QByteArray("open\n/") + QByteArray(5000, 'a') << "the path is too long"
                                     << false;
    QTest::newRow("activation first") << SingleInstance::ActivationRequest() + SingleInstance::OpenRequest(file)
                                      << "not a request the program makes" << false;
    QTest::newRow("another verb") << QByteArray("opem\n/etc/passwd") << "not a request the program makes"
                                  << false;
  }

  void openRequestIsChecked() {
    QFETCH(QByteArray, message);
    QFETCH(QString, logged);
    QFETCH(bool, opens);
    SingleInstance instance(QString::fromLatin1(kInstanceName));
    QVERIFY(instance.Claim());
    QSignalSpy opened(&instance, &SingleInstance::OpenFile);
    QSignalSpy activated(&instance, &SingleInstance::Activate);
    if (!logged.isEmpty())
      QTest::ignoreMessage(QtWarningMsg,
                           QRegularExpression(QStringLiteral("^Tarvex: ignored a request of a second start: .*") +
                                              QRegularExpression::escape(logged)));
    QLocalSocket client;
    client.connectToServer(instance.ServerPath());
    QVERIFY(client.waitForConnected(2000));
    client.write(message);
    client.flush();
    if (opens) {
      QTRY_COMPARE(opened.count(), 1);
      QCOMPARE(opened.first().first().toString(), QStringLiteral(TARVEX_SOURCE_DIR "/examples/binary-8-track-2in.tarvex"));
    } else {
      QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);  // dropped by the instance
      QCOMPARE(opened.count(), 0);
    }
    QCOMPARE(activated.count(), 0);
  }

  // A request from another user is ignored and logged, even when the socket
  // is made reachable for that user (as root, for the user nobody).
  void requestOfAnotherUserIsIgnored() {
    const QString python = QStringLiteral("/usr/bin/python3");  // the system's, which any user may run
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || !QFileInfo(python).isExecutable() || setpriv.isEmpty())
      QSKIP("needs root, python3 and setpriv to send as another user");
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-u"), QStringLiteral("nobody")});
    QVERIFY(id.waitForFinished(5000));
    const QString nobody = QString::fromLatin1(id.readAllStandardOutput()).trimmed();
    if (nobody.isEmpty()) QSKIP("no user nobody");

    SingleInstance instance(QString::fromLatin1(kInstanceName));
    QVERIFY(instance.Claim());
    QSignalSpy opened(&instance, &SingleInstance::OpenFile);
    // Only the test's own folders, from the socket's up to the runtime folder.
    for (QString dir = QFileInfo(instance.ServerPath()).absolutePath(); dir.startsWith(runtime_.path());
         dir = QFileInfo(dir).absolutePath())
      ::chmod(QFile::encodeName(dir).constData(), 0711);
    ::chmod(QFile::encodeName(instance.ServerPath()).constData(), 0777);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^Tarvex: ignored a request of a second start: it came from another user \\(uid %1\\)$")
                                           .arg(nobody)));
    const QString file = QStringLiteral(TARVEX_SOURCE_DIR "/examples/binary-8-track-2in.tarvex");
    QProcess send;
    send.start(setpriv, {QStringLiteral("--reuid=") + nobody, QStringLiteral("--regid=") + nobody,
                         QStringLiteral("--clear-groups"), python, QStringLiteral("-c"),
                         QStringLiteral("import socket, sys\n"
                                        "s = socket.socket(socket.AF_UNIX)\n"
                                        "s.connect(sys.argv[1])\n"
                                        "s.sendall(b'open\\n' + sys.argv[2].encode() + b'\\0')\n"
                                        "try:\n"
                                        "    s.recv(1)\n"
                                        "except OSError:\n"
                                        "    pass\n"),
                         instance.ServerPath(), file});
    QTRY_VERIFY_WITH_TIMEOUT(send.state() == QProcess::NotRunning, 10000);
    QVERIFY2(send.exitCode() == 0, send.readAllStandardError().constData());
    QTest::qWait(200);
    QCOMPARE(opened.count(), 0);
    ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
  }
};

TARVEX_TEST_MAIN(TestSingleInstance, QLocale(QLocale::English, QLocale::UnitedStates))
#include "tst_singleinstance.moc"
