// Every reference wheel of the quick set draws exactly the pixels whose
// checksums are committed in tests/reference/quick.txt.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/reference/ReferenceWheels.h"

using namespace tarvex::refset;

TEST(ReferenceWheels, QuickSetPixelsUnchanged) {
  std::vector<std::pair<std::string, uint64_t>> lines;
  ASSERT_TRUE(ReadChecksums(TARVEX_SOURCE_DIR "/tests/reference/quick.txt", lines));
  std::map<std::string, uint64_t> expected(lines.begin(), lines.end());
  const std::vector<RefCase> cases = QuickSet();
  EXPECT_EQ(expected.size(), cases.size()) << "the committed table and the set disagree";
  for (const RefCase& c : cases) {
    const auto it = expected.find(c.Name);
    ASSERT_NE(it, expected.end()) << c.Name << " has no committed checksum";
    EXPECT_EQ(FormatChecksum(Checksum(c)), FormatChecksum(it->second)) << c.Name;
  }
}
