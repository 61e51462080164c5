// The drawing passes a measuring run names to leave out: each name switches off its own pass
// only, and a name that is no pass is reported, not taken for another.
#include <gtest/gtest.h>

#include <string>

#include "engine/sdl/draw_passes.h"

namespace windowtest {
namespace {

using engine::sdl::DrawPasses;

struct PassesCase {
  const char* what;
  const char* off;
  DrawPasses expected;
  const char* error;
};

DrawPasses Without(bool DrawPasses::*a, bool DrawPasses::*b = nullptr) {
  DrawPasses passes;
  passes.*a = false;
  if (b != nullptr) passes.*b = false;
  return passes;
}

const PassesCase kCases[] = {
    {"nothing named: every pass", "", DrawPasses{}, ""},
    {"two names", "ui,sky", Without(&DrawPasses::ui, &DrawPasses::sky), ""},
    {"empty parts between commas", ",scenery,,", Without(&DrawPasses::scenery), ""},
    {"an unknown name beside a known one", "shadow,translucent", Without(&DrawPasses::translucent),
     "unknown drawing pass \"shadow\""},
    {"names are whole words", "movingx,moving", Without(&DrawPasses::moving),
     "unknown drawing pass \"movingx\""},
};

TEST(DrawPasses, EachNameLeavesOutItsOwnPassAndUnknownOnesAreReported) {
  for (const PassesCase& c : kCases) {
    std::string error;
    const DrawPasses got = engine::sdl::PassesWithout(c.off, error);
    EXPECT_EQ(error, c.error) << c.what;
    for (bool DrawPasses::*pass :
         {&DrawPasses::moving, &DrawPasses::scenery, &DrawPasses::sky, &DrawPasses::shadows,
          &DrawPasses::translucent, &DrawPasses::ui}) {
      EXPECT_EQ(got.*pass, c.expected.*pass) << c.what;
    }
  }
}

}  // namespace
}  // namespace windowtest
