// Prints or checks the checksums of a reference set of wheels.
//
//   reference-checksums quick|dense [--check FILE] [--only TEXT]
//
// Without --check it prints one "name checksum milliseconds" line per case
// (the first two columns are the committed format). With --check it draws
// every case, compares it with FILE and exits 1 when any case differs or is
// missing from FILE. --only keeps the cases whose name contains TEXT.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "tests/reference/ReferenceWheels.h"

using namespace tarvex::refset;

int main(int argc, char** argv) {
  if (argc < 2 || (std::strcmp(argv[1], "quick") != 0 && std::strcmp(argv[1], "dense") != 0)) {
    std::fprintf(stderr, "usage: reference-checksums quick|dense [--check FILE] [--only TEXT]\n");
    return 2;
  }
  const bool dense = std::strcmp(argv[1], "dense") == 0;
  std::string check, only;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--check") == 0) check = argv[i + 1];
    else if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    else {
      std::fprintf(stderr, "reference-checksums: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  std::map<std::string, uint64_t> expected;
  if (!check.empty()) {
    std::vector<std::pair<std::string, uint64_t>> lines;
    if (!ReadChecksums(check, lines)) {
      std::fprintf(stderr, "reference-checksums: cannot read %s\n", check.c_str());
      return 2;
    }
    expected.insert(lines.begin(), lines.end());
  }
  int bad = 0, total = 0;
  for (const RefCase& c : dense ? DenseSet() : QuickSet()) {
    if (!only.empty() && c.Name.find(only) == std::string::npos) continue;
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t sum = Checksum(c);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++total;
    if (check.empty()) {
      std::printf("%s %s %.0f\n", c.Name.c_str(), FormatChecksum(sum).c_str(), ms);
    } else {
      const auto it = expected.find(c.Name);
      const bool ok = it != expected.end() && it->second == sum;
      if (!ok) ++bad;
      std::printf("%-36s %s %8.0f ms%s\n", c.Name.c_str(), FormatChecksum(sum).c_str(), ms,
                  ok ? "" : (it == expected.end() ? "  MISSING" : "  DIFFERS"));
    }
    std::fflush(stdout);
  }
  if (!check.empty()) std::printf("%d of %d cases differ\n", bad, total);
  return bad == 0 ? 0 : 1;
}
