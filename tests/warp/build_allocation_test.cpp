// The table build runs on every arrow-key press and must not allocate. This file replaces the
// global allocation functions of the test program to count allocations; everything else in the
// program is unaffected.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "warp_test_support.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
// The array forms go through the counted single-object ones, so every new meets its delete.
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void operator delete[](void* memory) noexcept {
  ::operator delete(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  ::operator delete(memory);
}

namespace korvel2::warp {
namespace {

TEST(TableBuild, AllocatesNothing) {
  for (int mode : {0, 1, 3, 6}) {
    WarpModel model = testing::modelAt1920x1080(mode);
    ChannelWarp& c = model.channel(0);
    c.GridOffset[8][8] = {30, -20};
    c.WarpCornerOffset[3] = {-50, 25};
    model.RenewGrid(0);
    const long before = allocations.load();
    const WarpStatus status = model.BuildWarpTables(0);
    const GridMoveResult moved = model.moveGridPoint(0, GridDirection::Left);
    const long during = allocations.load() - before;
    ASSERT_TRUE(status.ok());
    ASSERT_TRUE(moved.build.ok());
    // The move's undo record may grow the undo buffer once; the build itself adds nothing.
    EXPECT_LE(during, 1) << "mode " << mode;
    const long again = allocations.load();
    ASSERT_TRUE(model.BuildWarpTables(0).ok());
    EXPECT_EQ(allocations.load(), again) << "mode " << mode;
  }
}

}  // namespace
}  // namespace korvel2::warp
