// Turns a checked track description into scene objects, and a whole scene with the car parts.
#pragma once

#include <nlohmann/json.hpp>

#include "centre_line.h"
#include "track_description.h"

namespace trackbuild {

// Names the race looks for on a track; the finish line and checkpoints end with the track tag.
struct MarkerNames {
  static std::string Finish(const TrackDescription& t) { return "Traguardo" + t.tag; }
  static std::string Check1(const TrackDescription& t) { return "Check1" + t.tag; }
  static std::string Check2(const TrackDescription& t) { return "Check2" + t.tag; }
  static std::string FaultBox(const TrackDescription& t, std::size_t i) {
    return "FaultBox" + std::to_string(i + 1) + t.tag;
  }
  // Guide-line pieces carry the tag too ("TraiettoriaITA000"): the race only asks how the name
  // begins, and a piece found in a scene tells which track it belongs to.
  static std::string Guide(const TrackDescription& t) { return "Traiettoria" + t.tag; }
};

// The guide line's colliders span this height band above the road: over the reach of the forward
// and the downward rays, across the side rays' height.
struct GuideBand {
  static constexpr double kBottom = 1.5;
  static constexpr double kTop = 4.5;
  static constexpr double kWidth = 0.3;
};

// The markers across the road reach this high: the forward ray meets them, the side rays pass over.
constexpr double kMarkerHeight = 2.4;

// The track's own objects (road, walls, guide line, markers, scenery) around a line already
// rebased on the start. Pieces are in world space, static.
nlohmann::json BuildTrackObjects(const TrackDescription& track, const CentreLine& line);

// The whole scene: the track's environment and materials, its objects, then the car parts
// (materials and objects of a parts file). Throws TrackError when a material name is defined
// twice or an object uses a material nobody defines.
nlohmann::json AssembleScene(const TrackDescription& track, const nlohmann::json& trackObjects,
                             const nlohmann::json& parts);

}  // namespace trackbuild
