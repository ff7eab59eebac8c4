// The one file writer: what each kind of target gets (regular files replaced
// whole, special files written as they are, links followed), the limits of
// names, owners and modes, and the temporary file of an interrupted write.
//
// Device nodes are made with mknod in the test's own folder (root only), so
// that no test ever points a writer at the real /dev/null or /dev/full as
// root: a writer that replaced its target would replace only the copy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/CoreTest.h"
#include "io/FileWriter.h"

namespace fs = std::filesystem;
using tarvex::WriteOutputFile;

using tarvex::test::ReadAll;
using tarvex::test::TempDir;

namespace {

bool IsRoot() { return geteuid() == 0; }

// A character device node in the test's folder, or an empty path when the
// process may not make one.
fs::path DeviceCopy(const TempDir& dir, const char* name, unsigned major, unsigned minor) {
  const fs::path p = dir.path / name;
  if (mknod(p.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) return {};
  return p;
}

}  // namespace

// A FIFO, a device or a terminal gets the bytes as they are and stays what
// it was; /dev/full reports its reason; a FIFO nobody reads fails instead of
// hanging.
TEST(FileWriter, SpecialFilesAreWrittenNotReplaced) {
  TempDir dir;
  const std::string data = "BM-special-file-contents";

  {  // a FIFO with a waiting reader receives everything
    const fs::path fifo = dir.path / "wheel.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadAll(fifo); });
    std::string reason;
    EXPECT_TRUE(WriteOutputFile(fifo.string(), data, &reason)) << reason;
    reader.join();
    EXPECT_EQ(received, data);
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
  {  // a FIFO without a reader: an error after a short wait
    const fs::path fifo = dir.path / "lonely.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    std::string reason;
    EXPECT_FALSE(WriteOutputFile(fifo.string(), data, &reason));
    EXPECT_EQ(reason, "no process reads from the FIFO");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
  {  // a terminal: the bytes arrive at the other end of the line
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    const int keep = open(slave.c_str(), O_RDWR | O_NOCTTY);  // the line stays open
    std::string reason;
    EXPECT_TRUE(WriteOutputFile(slave, std::string_view("no-newline"), &reason)) << reason;
    char buf[64] = {};
    pollfd p{master, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    const ssize_t n = read(master, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "no-newline");
    EXPECT_TRUE(fs::is_character_file(slave));
    close(keep);
    close(master);
  }

  // Devices: copies of /dev/null and /dev/full. Without root the real ones
  // are safe to use only where the process cannot write /dev at all.
  fs::path null = DeviceCopy(dir, "null", 1, 3), full = DeviceCopy(dir, "full", 1, 7);
  if (null.empty() && !IsRoot() && access("/dev", W_OK) != 0) {
    null = "/dev/null";
    full = "/dev/full";
  }
  if (null.empty()) GTEST_SKIP() << "no device node can be made or used safely here";
  std::string reason;
  EXPECT_TRUE(WriteOutputFile(null.string(), data, &reason)) << reason;
  EXPECT_TRUE(fs::is_character_file(null));
  EXPECT_FALSE(WriteOutputFile(full.string(), data, &reason));
  EXPECT_EQ(reason, "No space left on device");
  EXPECT_TRUE(fs::is_character_file(full));
  // Nothing but the test's own nodes is in the folder: no temporary file.
  for (const std::string& name : dir.Names()) EXPECT_EQ(name.find(".tarvex-"), std::string::npos) << name;
}

// A link is written through to the file it names, along a chain of links,
// and a link whose file does not exist yet creates that file; the links
// stay links. A loop of links is an error that creates nothing.
TEST(FileWriter, LinksAreWrittenThrough) {
  TempDir dir;
  fs::create_directory(dir.path / "real");
  std::ofstream(dir.path / "real" / "old.bmp") << "old";
  fs::create_symlink("real/old.bmp", dir.path / "one");
  fs::create_symlink(dir.path / "one", dir.path / "two");            // absolute, to a link
  fs::create_symlink("real/new.bmp", dir.path / "dangling");         // names no file yet
  fs::create_symlink("loop-b", dir.path / "loop-a");
  fs::create_symlink("loop-a", dir.path / "loop-b");

  std::string reason;
  ASSERT_TRUE(WriteOutputFile((dir.path / "two").string(), std::string_view("through two"), &reason))
      << reason;
  EXPECT_EQ(ReadAll(dir.path / "real" / "old.bmp"), "through two");
  EXPECT_TRUE(fs::is_symlink(dir.path / "one"));
  EXPECT_TRUE(fs::is_symlink(dir.path / "two"));

  ASSERT_TRUE(WriteOutputFile((dir.path / "dangling").string(), std::string_view("created"), &reason))
      << reason;
  EXPECT_TRUE(fs::is_symlink(dir.path / "dangling"));
  EXPECT_EQ(ReadAll(dir.path / "real" / "new.bmp"), "created");

  EXPECT_FALSE(WriteOutputFile((dir.path / "loop-a").string(), std::string_view("x"), &reason));
  EXPECT_EQ(reason, std::strerror(ELOOP));
  EXPECT_EQ(dir.Names().size(), 6u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "real"), fs::directory_iterator()), 2);
}

// Every name the folder takes works, also one of 255 bytes, new and
// replaced; one byte more is refused with the system's reason before
// anything is written.
TEST(FileWriter, LongestNameWorks) {
  TempDir dir;
  const std::string longest = std::string(251, 'n') + ".bmp";
  ASSERT_EQ(longest.size(), 255u);
  const fs::path file = dir.path / longest;
  std::string reason;
  ASSERT_TRUE(WriteOutputFile(file.string(), std::string_view("first"), &reason)) << reason;
  ASSERT_TRUE(WriteOutputFile(file.string(), std::string_view("second"), &reason)) << reason;
  EXPECT_EQ(ReadAll(file), "second");

  EXPECT_FALSE(WriteOutputFile((dir.path / ("x" + longest)).string(), std::string_view("y"), &reason));
  EXPECT_EQ(reason, std::strerror(ENAMETOOLONG));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{longest});
}

// A replaced file keeps its mode, set-group-id bit included, and (as root)
// its owner and group.
TEST(FileWriter, ReplacingKeepsOwnerGroupAndMode) {
  TempDir dir;
  const fs::path file = dir.path / "theirs.bmp";
  std::ofstream(file) << "old";
  ASSERT_EQ(chmod(file.c_str(), 02640), 0);
  const bool root = IsRoot();
  if (root) {
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  std::string reason;
  ASSERT_TRUE(WriteOutputFile(file.string(), std::string_view("new"), &reason)) << reason;
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written over
  EXPECT_EQ(after.st_mode & 07777, 02640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(ReadAll(file), "new");
  if (!root) GTEST_SKIP() << "the owner of another user is kept only as root";
}

namespace {

// Runs `write` in a child process and ends the child with `sig` the moment
// its first file appears in `dir`; returns what the folder holds afterwards.
// `interrupted` tells whether the signal ended the child before its file was
// complete (on a busy machine the write may win the race: the caller tries
// again).
template <class Write>
std::vector<std::string> InterruptFirstFile(const TempDir& dir, int sig, const std::string& finalName,
                                            bool& interrupted, Write write) {
  interrupted = false;
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, dir.path.c_str(), IN_CREATE) < 0) return {"no inotify"};
  const pid_t pid = fork();
  if (pid == 0) {
    write();
    _exit(0);
  }
  pollfd p{watch, POLLIN, 0};
  const bool seen = poll(&p, 1, 60000) == 1;
  kill(pid, seen ? sig : SIGKILL);
  close(watch);
  int status = 0;
  waitpid(pid, &status, 0);
  std::vector<std::string> names = dir.Names();
  const bool complete = std::find(names.begin(), names.end(), finalName) != names.end();
  interrupted = seen && WIFSIGNALED(status) && WTERMSIG(status) == sig && !complete;
  if (complete) fs::remove(dir.path / finalName);
  return names;
}

bool RoomFor(const TempDir& dir, uint64_t bytes) {
  struct statvfs v {};
  return statvfs(dir.path.c_str(), &v) == 0 && uint64_t{v.f_bavail} * v.f_frsize > 4 * bytes;
}

}  // namespace

// SIGINT or SIGTERM in the middle of a large write ends the process as the
// signal does, and takes the temporary file with it: the folder is empty.
TEST(FileWriter, InterruptedWriteLeavesNoTemporaryFile) {
  constexpr size_t kBig = size_t{512} << 20;  // zero pages: no memory of its own
  for (int sig : {SIGINT, SIGTERM}) {
    TempDir dir;
    if (!RoomFor(dir, kBig)) GTEST_SKIP() << "not enough free space for the large write";
    bool interrupted = false;
    for (int attempt = 0; attempt < 5 && !interrupted; ++attempt) {
      const std::vector<std::string> left = InterruptFirstFile(dir, sig, "big.bmp", interrupted, [&] {
        tarvex::InstallOutputCleanup();
        void* zeros = mmap(nullptr, kBig, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (zeros == MAP_FAILED) _exit(2);
        std::string reason;
        const tarvex::FileChunk chunk{zeros, kBig};
        (void)WriteOutputFile((dir.path / "big.bmp").string(), std::span(&chunk, 1), &reason);
      });
      for (const std::string& name : left) EXPECT_EQ(name, "big.bmp") << strsignal(sig) << ": left behind";
    }
    EXPECT_TRUE(interrupted) << strsignal(sig) << ": the write always finished first";
  }
}

// tarvex-render installs the same cleanup: interrupted while it writes the
// largest wheel, it leaves nothing behind.
TEST(FileWriter, InterruptedRenderLeavesNoTemporaryFile) {
  TempDir dir;
  if (!RoomFor(dir, 104 << 20)) GTEST_SKIP() << "not enough free space for the largest wheel";
  const std::string out = (dir.path / "largest.bmp").string();
  bool interrupted = false;
  for (int attempt = 0; attempt < 5 && !interrupted; ++attempt) {
    const std::vector<std::string> left = InterruptFirstFile(dir, SIGTERM, "largest.bmp", interrupted, [&] {
      execl(TARVEX_RENDER_EXE, TARVEX_RENDER_EXE, "-r", "1000", "--ppi", "12000", "--od", "2.4", "-o",
            out.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    });
    for (const std::string& name : left) EXPECT_EQ(name, "largest.bmp") << "left behind";
  }
  EXPECT_TRUE(interrupted) << "the write always finished first";
}

namespace {

// Runs tarvex-render with its standard output on `out` (a descriptor);
// returns the exit status (-1 for a signal) and its standard error.
int Render(std::vector<std::string> args, int out, std::string* err) {
  int pipeErr[2];
  if (pipe(pipeErr) != 0) return -2;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out, 1);
    dup2(pipeErr[1], 2);
    close(pipeErr[0]);
    std::vector<char*> argv{const_cast<char*>(TARVEX_RENDER_EXE)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TARVEX_RENDER_EXE, argv.data());
    _exit(127);
  }
  close(pipeErr[1]);
  char buf[512];
  ssize_t n;
  while ((n = read(pipeErr[0], buf, sizeof buf)) > 0) err->append(buf, static_cast<size_t>(n));
  close(pipeErr[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// "-o -" writes the same bytes to standard output that "-o FILE" writes to
// the file; a full device fails with exit 3 and its reason, whether named by
// -o or given as standard output, and stays a device; a reader that goes
// away is a write error, not a signal.
TEST(FileWriter, RenderToStandardOutputAndDevices) {
  TempDir dir;
  const std::vector<std::string> wheel = {"-r", "12", "--ppi", "100"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = wheel;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const fs::path file = dir.path / "file.bmp", captured = dir.path / "stdout.bmp";
  std::string err;
  const int devnull = open("/dev/null", O_WRONLY);  // the test's own, never the writer's target
  ASSERT_EQ(Render(with({"-o", file.string()}), devnull, &err), 0) << err;
  const int capture = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_EQ(Render(with({"-o", "-"}), capture, &err), 0) << err;
  close(capture);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(ReadAll(captured) == ReadAll(file)) << "standard output differs from the file";
  EXPECT_EQ(ReadAll(file).size(), 62u + 28 * 200);

  {  // a link to standard output, a pipe here, as /dev/stdout is
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    err.clear();
    EXPECT_EQ(Render(with({"-o", "/proc/self/fd/1"}), p[1], &err), 0) << err;
    close(p[1]);
    std::string piped;
    char buf[4096];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) piped.append(buf, static_cast<size_t>(n));
    close(p[0]);
    EXPECT_TRUE(piped == ReadAll(file)) << "the pipe got " << piped.size() << " bytes";
  }
  {  // the reader of the pipe leaves at once
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    err.clear();
    EXPECT_EQ(Render(with({"-o", "-"}), p[1], &err), 3);
    EXPECT_EQ(err, "tarvex-render: cannot write to standard output: Broken pipe\n");
    close(p[1]);
  }

  const fs::path full = DeviceCopy(dir, "full", 1, 7);
  if (full.empty()) {
    close(devnull);
    GTEST_SKIP() << "device nodes need root: the full device is not tried";
  }
  err.clear();
  EXPECT_EQ(Render(with({"-o", full.string()}), devnull, &err), 3);
  EXPECT_EQ(err, "tarvex-render: cannot write '" + full.string() + "': No space left on device\n");
  EXPECT_TRUE(fs::is_character_file(full));
  const int fullOut = open(full.c_str(), O_WRONLY);
  err.clear();
  EXPECT_EQ(Render(with({"-o", "-"}), fullOut, &err), 3);
  EXPECT_EQ(err, "tarvex-render: cannot write to standard output: No space left on device\n");
  close(fullOut);
  close(devnull);
}
