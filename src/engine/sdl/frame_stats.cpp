// Frame and memory figures of a window run, printed by --stats.
#include "engine/sdl/frame_stats.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine::sdl {

namespace {
// Collects the timings of a run and turns them into text. AddFrame and AddSteps store figures as
// the run goes on; Report sorts and averages them, reads the process's memory and appends
// StepsReport. This clock reading is taken while globals are initialised, so the time to the first
// frame includes start-up.
const FrameStats::Clock::time_point kProgramStart = FrameStats::Clock::now();

double Ms(FrameStats::Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}
}  // namespace

FrameStats::Clock::time_point FrameStats::ProgramStart() {
  return kProgramStart;
}

void FrameStats::AddFrame(Clock::time_point start, Clock::time_point end, int drawCalls,
                          std::int64_t vertices) {
  if (frameMs_.empty()) {
    first_ = start;
    firstFrameShownMs_ = Ms(end - kProgramStart);
    // Room for 65536 frames, about 18 minutes at 60 a second, so the arrays do not grow and copy
    // in the middle of a measured frame.
    frameMs_.reserve(1 << 16);
    frameStarts_.reserve(1 << 16);
  }
  last_ = end;
  frameStarts_.push_back(start);
  frameMs_.push_back(static_cast<float>(Ms(end - start)));
  // Overwritten each time: the report gives the last frame's counts, not a sum.
  drawCalls_ = drawCalls;
  vertices_ = vertices;
}

void FrameStats::AddSteps(int steps, bool hitBound) {
  // The step count is the index and a negative one counts as 0. Frames of 0, 1, 1 and 2 steps are
  // reported as 0:1 1:2 2:1, an average of 1.000.
  const std::size_t at = static_cast<std::size_t>(std::max(steps, 0));
  if (framesWithSteps_.size() <= at) framesWithSteps_.resize(at + 1);
  ++framesWithSteps_[at];
  if (hitBound) ++boundHits_;
}

std::string FrameStats::StepsReport() const {
  std::int64_t frames = 0, steps = 0;
  std::string counts;
  for (std::size_t n = 0; n < framesWithSteps_.size(); ++n) {
    frames += framesWithSteps_[n];
    steps += framesWithSteps_[n] * static_cast<std::int64_t>(n);
    counts += ' ' + std::to_string(n) + ':' + std::to_string(framesWithSteps_[n]);
  }
  char text[128];
  std::snprintf(text, sizeof text, "stats: steps per frame %.3f (frames by steps%s)\n",
                frames > 0 ? static_cast<double>(steps) / frames : 0.0, counts.c_str());
  return std::string(text) + "stats: step bound hit " + std::to_string(boundHits_) + " times\n";
}

std::string FrameStats::Report() const {
  // Sorts a copy, leaving the stored times in frame order.
  std::vector<float> sorted = frameMs_;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double share) {
    if (sorted.empty()) return 0.0f;
    // With 200 frames the 0.95 share reads index 190; the cap keeps a share of 1 inside the array.
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * sorted.size()))];
  };
  // Runs from the first frame's start to the last one's end, so waits between frames lower the
  // rate.
  const double seconds = Ms(last_ - first_) / 1000.0;
  // The steady rate: the later half of the frames, past the scene's start and whatever it left
  // to do (a browser's GPU process compiles its shaders at their first draws, frames later).
  const std::size_t half = frameStarts_.size() / 2;
  const double laterSeconds =
      half < frameStarts_.size() ? Ms(last_ - frameStarts_[half]) / 1000.0 : 0.0;
  // With 5 frames half is 2, so the later 3 frames are counted.
  const std::size_t laterFrames = frameStarts_.size() - half;
  const MemoryFigures memory = ReadMemoryFigures();
  char text[512];
  std::snprintf(text, sizeof text,
                "stats: frames %zu\nstats: fps %.1f\nstats: fps of the later half %.1f\n"
                "stats: frame ms median %.2f p95 %.2f max %.2f\n"
                "stats: draw calls %d\nstats: vertices %lld\n"
                "stats: first frame shown %.1f ms after start\n"
                "stats: resident %.1f MB (anonymous %.1f MB), peak resident %.1f MB\n",
                frameMs_.size(), seconds > 0 ? frameMs_.size() / seconds : 0.0,
                laterSeconds > 0 ? static_cast<double>(laterFrames) / laterSeconds : 0.0, at(0.5),
                at(0.95), sorted.empty() ? 0.0f : sorted.back(), drawCalls_,
                static_cast<long long>(vertices_), firstFrameShownMs_, memory.residentMb,
                memory.anonymousMb, memory.peakResidentMb);
  return text + StepsReport();
}

MemoryFigures ReadMemoryFigures() {
  MemoryFigures figures;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string key;
    double kb = 0;
    // Reading stops at blanks, so the key keeps its colon. "VmRSS: 10240 kB" gives 10 MB; a line
    // whose value is not a number matches none of the keys below.
    fields >> key >> kb;
    if (key == "VmRSS:") figures.residentMb = kb / 1024;
    if (key == "RssAnon:") figures.anonymousMb = kb / 1024;
    if (key == "VmHWM:") figures.peakResidentMb = kb / 1024;
  }
  return figures;
}

}  // namespace engine::sdl
