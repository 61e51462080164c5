// trackbuild: writes a track scene from a track description and the shared car parts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "cli/program_flags.h"
#include "collider_tree_file.h"
#include "engine/scene_tape.h"
#include "lap_estimate.h"
#include "track_build.h"
#include "track_error.h"
#include "track_picture.h"

namespace {

namespace fs = std::filesystem;

// An empty file still counts as read and leaves `text` empty; BuildTrack takes empty parts text as
// no parts at all, while an empty description fails to parse there.
bool ReadFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

const cli::Program kProgram{
    "trackbuild",
    "usage: trackbuild --track DESCRIPTION.json [--parts PARTS.json] [--out SCENE.json]\n"
    "                  [--compact SCENE.scene] [--tree SCENE.tree] [--picture MAP.png] [--report]\n"
    "Writes a track scene (--out), its compact form (--compact), the shape of its collider tree "
    "(--tree),\nits top-down map (--picture) or its lap-time sizing (--report)\n"
    "from a track description; exits 1 when the description cannot be built.\n"
    "       trackbuild --help | --version\n"};

// Counts colliders in the track's own objects, not in the assembled scene, so those of the car
// parts are left out of the figure.
void Report(const trackbuild::BuiltTrack& built) {
  const auto& t = built.description;
  // Zero means no arc has been met yet. It cannot be a real radius, since ReadSection refuses an
  // arc no wider than the walls' offset plus 1; a path of straights alone therefore prints 0.0.
  double minRadius = 0.0;
  for (const auto& s : built.line.Sections()) {
    if (s.IsArc() && (minRadius == 0.0 || s.radius < minRadius)) minRadius = s.radius;
  }
  std::printf("%s: %.1f units of road, tightest bend radius %.1f, %d colliders\n", t.scene.c_str(),
              built.line.Length(), minRadius, trackbuild::CountColliders(built.objects));
  // The same six setup levels that NoFlyInReach tries when it looks for the fastest car.
  for (int level = 0; level <= 5; ++level) {
    const auto e =
        trackbuild::EstimateLap(built.line, t.start, t.finish, trackbuild::SetupLevel(level));
    std::printf("  setup level %d: first lap %.2f s, flying lap %.2f s\n", level, e.firstLap,
                e.flyingLap);
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path track, parts, out, compact, tree, picture;
  bool report = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Arguments are answered in order, so an unknown option before --help is reported first. An
    // option's value is skipped by the `++i` below: in `--track --help` the second word is taken
    // as the path.
    if (cli::AnswerHelpOrVersion(kProgram, arg)) return 0;
    if (arg == "--report") {
      report = true;
      continue;
    }
    // Picks the variable the next argument will fill; an option given twice keeps its last value.
    fs::path* value = arg == "--track"     ? &track
                      : arg == "--parts"   ? &parts
                      : arg == "--out"     ? &out
                      : arg == "--compact" ? &compact
                      : arg == "--tree"    ? &tree
                      : arg == "--picture" ? &picture
                                           : nullptr;
    if (value == nullptr) return cli::BadCommandLine(kProgram, "unknown option '" + arg + "'");
    // Must come before `argv[++i]`, which would otherwise step past the last argument.
    if (i + 1 >= argc) return cli::BadCommandLine(kProgram, arg + " needs a value");
    *value = argv[++i];
  }
  if (track.empty()) return cli::BadCommandLine(kProgram, "--track DESCRIPTION.json is needed");
  // --report alone is enough, as it prints to standard output and needs no file.
  if (out.empty() && compact.empty() && tree.empty() && picture.empty() && !report)
    return cli::BadCommandLine(
        kProgram, "nothing to write: give --out, --compact, --tree, --picture or --report");

  std::string descriptionText, partsText;
  if (!ReadFile(track, descriptionText)) {
    std::cerr << "trackbuild: " << track.string() << ": cannot be read\n";
    return 1;
  }
  if (!parts.empty() && !ReadFile(parts, partsText)) {
    std::cerr << "trackbuild: " << parts.string() << ": cannot be read\n";
    return 1;
  }
  // Failures thrown by create_directories and rename also end in the handlers below, so they too
  // give a message and exit code 1.
  try {
    // The file's stem is the scene name the description must carry: tracks/Alfa.json has to say
    // "scene": "Alfa". All building and checking ends here, before the first output is touched, so
    // a refused description leaves earlier outputs as they were.
    const trackbuild::BuiltTrack built =
        trackbuild::BuildTrack(descriptionText, partsText, track.stem().string());
    if (report) Report(built);
    if (!out.empty()) {
      // Written beside the target and renamed, so a failed run never leaves half a scene.
      if (out.has_parent_path()) fs::create_directories(out.parent_path());
      // The suffix goes after the whole name, as in Alfa.json.partial, which keeps the file in the
      // target's directory so that the rename need not cross file systems.
      const fs::path partial = out.string() + ".partial";
      {
        // The enclosing block closes the stream, and so flushes it, before the rename below.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << built.scene.dump(1) << '\n';
        if (!file) {
          std::cerr << "trackbuild: " << partial.string() << ": cannot be written\n";
          return 1;
        }
      }
      fs::rename(partial, out);
    }
    if (!compact.empty()) {
      // The scene's compact form, for the game to load without parsing; written after the scene
      // file, so it is never the older of the two.
      std::string error;
      const std::optional<engine::SceneTape> tape =
          engine::SceneTape::FromJson(built.scene.dump(), error);
      if (compact.has_parent_path()) fs::create_directories(compact.parent_path());
      const fs::path partial = compact.string() + ".partial";
      // The test of `tape` comes first, so a failed conversion is never dereferenced; both
      // failures share one message, with `error` holding any detail.
      if (!tape || !tape->WriteCompact(partial)) {
        std::cerr << "trackbuild: " << partial.string() << ": cannot be written " << error << "\n";
        return 1;
      }
      fs::rename(partial, compact);
    }
    if (!tree.empty()) {
      // The collision world's tree as the game builds it, for the game to take rather than
      // build; written after the scene file, so it is never the older of the two.
      if (tree.has_parent_path()) fs::create_directories(tree.parent_path());
      const fs::path partial = tree.string() + ".partial";
      std::string error;
      // Works on the assembled scene, car parts included, unlike the collider count in Report.
      if (!trackbuild::WriteColliderTree(built.description.scene, built.scene.dump(), partial,
                                         error)) {
        std::cerr << "trackbuild: " << partial.string() << ": " << error << "\n";
        return 1;
      }
      fs::rename(partial, tree);
    }
    if (!picture.empty()) {
      if (picture.has_parent_path()) fs::create_directories(picture.parent_path());
      const fs::path partial = picture.string() + ".partial";
      // The map is drawn from the description and the centre line, so it needs neither the scene
      // nor the car parts.
      if (!trackbuild::WriteTrackPicture(
              trackbuild::DrawTrackPicture(built.description, built.line), partial)) {
        std::cerr << "trackbuild: " << partial.string() << ": cannot be written\n";
        return 1;
      }
      fs::rename(partial, picture);
    }
  } catch (const trackbuild::TrackError& e) {
    std::cerr << "trackbuild: " << track.string() << ": " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "trackbuild: " << track.string() << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
