// Free pages in the middle of the heap go back to the system when asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/sdl/freed_memory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace windowtest {
namespace {

// Resident pages of this process, from the kernel's own count (unused where the test skips).
[[maybe_unused]] long ResidentPages() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident;
}

TEST(FreedMemory, FreePagesBetweenLiveBlocksLeaveTheProcess) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only glibc's own allocator keeps freed heap pages this way";
#else
  // 16 MB in 4 KB blocks from the heap, then every block freed but the last, which holds the
  // heap's top in place: the freed pages lie below it, where only a trim of the whole heap
  // reaches them.
  constexpr int kBlocks = 4096;
  std::vector<char*> blocks(kBlocks);
  for (char*& block : blocks) {
    block = static_cast<char*>(std::malloc(4000));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 4000);
  }
  for (int i = 0; i + 1 < kBlocks; ++i) std::free(blocks[i]);
  const long before = ResidentPages();
  engine::sdl::ReturnFreedMemory();
  const long after = ResidentPages();
  std::free(blocks.back());
  EXPECT_LT(after, before - 2048) << "fewer than 8 MB of the 16 MB freed left the process";
#endif
}

}  // namespace
}  // namespace windowtest
