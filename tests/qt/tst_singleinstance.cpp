// One running instance per user, with real processes of the program: a
// second start gives way with exit code 0 and brings the running window to
// the front; of simultaneous starts exactly one runs; a crash leaves nothing
// that blocks the next start; the channel takes nothing but the request.
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>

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

  QProcess* Start() {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("TARVEX_SETTINGS_DIR"), settings_.path());
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(TARVEX_EXE), {});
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
};

TARVEX_TEST_MAIN(TestSingleInstance, QLocale(QLocale::English, QLocale::UnitedStates))
#include "tst_singleinstance.moc"
