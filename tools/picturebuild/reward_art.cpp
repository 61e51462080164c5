// The reward car: a body, its windows, wheels and the gold parts the career adds one by one.
#include "reward_art.h"

namespace picturebuild {

namespace {

using engine::PictureCanvas;
using engine::Rgba;
using engine::shape::Box;
using engine::shape::Circle;
using engine::shape::ConvexPolygon;
using engine::shape::RoundedBox;

// Draws one side view of a car whose extras are switched on by flags. DrawReward turns a part name
// into a RewardCar, and CarSide paints it from back to front, calling Wheel last so that the
// wheels cover what lies behind them. The car faces right: the spoiler, exhaust and red light sit
// at the left end, the pale light at the right. Positions are fractions of the canvas, with a few
// fixed pixel margins and radii.
constexpr Rgba kGold{1.0f, 0.78f, 0.18f, 1};
constexpr Rgba kBody{0.86f, 0.87f, 0.9f, 1};
constexpr Rgba kDark{0.1f, 0.1f, 0.12f, 1};
constexpr Rgba kGlass{0.35f, 0.5f, 0.62f, 1};
constexpr Rgba kRim{0.72f, 0.74f, 0.78f, 1};

struct RewardCar {
  bool bodyKit = false, spoiler = false, bigWheels = false, exhaust = false;
  Rgba gold = kGold;
};

// Three discs on one centre, largest first, since each covers the middle of the one before: for r
// = 24 the tyre is 24, the rim about 14.9 and the hub 4.8.
void Wheel(PictureCanvas& c, float cx, float cy, float r, Rgba rim) {
  c.Fill(Circle(cx, cy, r), kDark);
  c.Fill(Circle(cx, cy, r * 0.62f), rim);
  c.Fill(Circle(cx, cy, r * 0.2f), kDark);
}

// Draws the cabin and windows before the body, whose top edge at 0.46 h hides their lower ends and
// gives a straight join.
void CarSide(PictureCanvas& c, const RewardCar& car) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  const float ground = h * 0.8f;
  c.Fill(RoundedBox(w * 0.08f, ground - 6, w * 0.92f, ground + 8, 7), {0, 0, 0, 0.35f});
  c.Fill(ConvexPolygon({{w * 0.3f, h * 0.5f},
                        {w * 0.38f, h * 0.24f},
                        {w * 0.66f, h * 0.24f},
                        {w * 0.76f, h * 0.5f}}),
         kBody);
  c.Fill(ConvexPolygon({{w * 0.36f, h * 0.48f},
                        {w * 0.41f, h * 0.3f},
                        {w * 0.52f, h * 0.3f},
                        {w * 0.52f, h * 0.48f}}),
         kGlass);
  c.Fill(ConvexPolygon({{w * 0.55f, h * 0.48f},
                        {w * 0.55f, h * 0.3f},
                        {w * 0.64f, h * 0.3f},
                        {w * 0.7f, h * 0.48f}}),
         kGlass);
  c.Fill(RoundedBox(w * 0.1f, h * 0.46f, w * 0.9f, h * 0.72f, h * 0.08f), kBody);
  // On 200 rows this is 30 or 24 pixels. The wheels are centred at ground - r, so both sizes rest
  // on the same ground line at y = 160.
  const float r = car.bigWheels ? h * 0.15f : h * 0.12f;
  if (car.bodyKit) {
    // Side skirt and flared arches: a gold rim around the top of each wheel.
    c.Fill(RoundedBox(w * 0.08f, h * 0.68f, w * 0.92f, h * 0.76f, h * 0.04f), car.gold);
    // Full discs, 10 pixels larger in radius than the wheel on 200 rows; the wheels drawn at the
    // end cover all but the outer ring.
    c.Fill(Circle(w * 0.26f, ground - r, r + h * 0.05f), car.gold);
    c.Fill(Circle(w * 0.76f, ground - r, r + h * 0.05f), car.gold);
  }
  if (car.spoiler) {
    // The strut reaches below the body's top edge and up into the blade, which is drawn after it,
    // so no gap shows at either end.
    c.Fill(Box(w * 0.12f, h * 0.3f, w * 0.15f, h * 0.48f), kDark);
    c.Fill(RoundedBox(w * 0.04f, h * 0.24f, w * 0.24f, h * 0.32f, h * 0.03f), car.gold);
  }
  if (car.exhaust) {
    c.Fill(RoundedBox(w * 0.02f, h * 0.68f, w * 0.14f, h * 0.75f, h * 0.035f), car.gold);
    c.Fill(Circle(w * 0.03f, h * 0.715f, h * 0.03f), kDark);
  }
  c.Fill(RoundedBox(w * 0.86f, h * 0.5f, w * 0.9f, h * 0.56f, 3), {1.0f, 0.95f, 0.7f, 1});
  c.Fill(RoundedBox(w * 0.1f, h * 0.5f, w * 0.13f, h * 0.57f, 3), {0.85f, 0.1f, 0.1f, 1});
  // Big wheels change twice, in radius above and in rim colour here.
  const Rgba rim = car.bigWheels ? car.gold : kRim;
  Wheel(c, w * 0.26f, ground - r, r, rim);
  Wheel(c, w * 0.76f, ground - r, r, rim);
}

}  // namespace

bool DrawReward(const std::string& part, engine::Picture& out) {
  RewardCar car;
  if (part == "car") {
    car.gold = kBody;
  } else if (part == "wheels") {
    car.bigWheels = true;
  } else if (part == "bodykit") {
    // Each part also sets the flags of the parts before it, so a new step has to repeat them. An
    // unknown name returns before the canvas is made and leaves `out` untouched.
    car.bodyKit = car.bigWheels = true;
  } else if (part == "spoiler") {
    car.bodyKit = car.bigWheels = car.spoiler = true;
  } else if (part == "exhaust") {
    car.bodyKit = car.bigWheels = car.spoiler = car.exhaust = true;
  } else {
    return false;
  }
  PictureCanvas c(320, 200, out);
  CarSide(c, car);
  return true;
}

}  // namespace picturebuild
