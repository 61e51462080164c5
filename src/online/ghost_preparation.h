// A fetched verified race being turned into a ghost lap, a bounded number of race steps a frame,
// so that the screen that asked for it never stalls a frame.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform.h"

namespace online {

class GhostPreparation {
 public:
  virtual ~GhostPreparation() = default;
  // Drives at most `steps` more steps of the race; true once it has ended (made or failed).
  // The ghost lap is written only by the step that ends it well, so a preparation dropped
  // before then leaves the stored ghost as it was.
  virtual bool Advance(int steps) = 0;
  // Whether the ghost lap was written (once it has ended).
  virtual bool Made() const = 0;
  // Why it was not: a short text for the screen, and the whole reason for the log.
  virtual const std::string& ShortProblem() const = 0;
  virtual const std::string& Problem() const = 0;
  // How far it has got, 0 to 100.
  virtual int Percent() const = 0;
};

// Starts a preparation of `replayText` into `ghostFile`; the application plugs it in.
using GhostPreparer = std::unique_ptr<GhostPreparation> (*)(engine::Platform& platform,
                                                            std::string replayText,
                                                            std::filesystem::path ghostFile);

}  // namespace online
