// Large blocks freed during a window run go back to the system instead of into the heap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/sdl/freed_memory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace windowtest {
namespace {

TEST(FreedMemory, LargeBlocksAreMappedApartEvenAfterALargerOneWasFreed) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only glibc's own allocator has this setting";
#else
  engine::sdl::MapLargeBlocksApart();
  // Freeing a mapped 8 MB block would, by default, raise glibc's threshold to 8 MB, so that the
  // next megabyte came from the heap and stayed there once freed.
  void* big = std::malloc(8 << 20);
  ASSERT_NE(big, nullptr);
  std::memset(big, 1, 8 << 20);
  std::free(big);
  const std::size_t mappedBefore = mallinfo2().hblkhd;
  void* block = std::malloc(1 << 20);
  ASSERT_NE(block, nullptr);
  EXPECT_GE(mallinfo2().hblkhd, mappedBefore + (1 << 20));
  std::free(block);
  EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);  // unmapped at once
#endif
}

}  // namespace
}  // namespace windowtest
