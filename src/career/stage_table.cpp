// The ten races of a career and its closing screen, one row each.
#include "career/stage_table.h"

#include <array>

namespace career {

namespace {
constexpr std::array<StageRow, kClosingStage + 1> kStages{{
    {3, 1, "ita", "220000000", "black", "Unknown", "Unknown", 0, Captions::Welcome,
     "New stock utility car"},
    {0, 2, "ita", "560000000", "white", "40 HP", "0,80 G", 1, Captions::Hidden,
     "+Racing Wheels\n +Cylinders"},
    {1, 1, "spa", "650000000", "white", "110 HP", "0,95 G", 2, Captions::Hidden,
     "+Wide Body Kit\n +Turbocharger"},
    {2, 1, "fra", "760000000", "white", "210 HP", "1,05 G", 3, Captions::Hidden,
     "+Spoiler\n +ECU enhanced"},
    {3, 3, "ita", "520000000", "white", "280 HP", "1,10 G", 4, Captions::Hidden,
     "+Exhaust\n +Intercooler"},
    {4, 2, "spa", "890000000", "white", "350 HP", "1,10 G", -1, Captions::Hidden,
     "This is Torvane League!"},
    {4, 2, "fra", "1340000000", "red", "350 HP", "1,10 G", -1, Captions::Hidden,
     "+ Torvane League`next level"},
    {4, 4, "ita", "610000000", "red", "350 HP", "1,10 G", -1, Captions::Hidden,
     "this is the Torvane quarter-final race..."},
    // The semifinal shows the body kit picture again.
    {4, 2, "fin", "750000000", "white", "350 HP", "1,10 G", 2, Captions::Hidden,
     "+Top Sponsor Stickers and setup optimizations for semifinals win"},
    {5, 4, "fra", "2240000000", "red", "350 HP", "1,23 G", -1, Captions::Hidden,
     "+ this is Torvane League final race!!!"},
    // The closing screen starts the next career with its own limit and colour.
    {3, 1, "ita", "200000000", "yellow", "Unknown", "Unknown", 0, Captions::Closing,
     "New stock utility car"},
}};
}  // namespace

std::optional<StageRow> FindStage(int stage) {
  if (stage < 0 || stage > kClosingStage) return std::nullopt;
  return kStages[static_cast<std::size_t>(stage)];
}

}  // namespace career
