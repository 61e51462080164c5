// Scene files laid flat: the same document from JSON and from its compact file, damaged compact
// files refused with a reason, and a scene beside a damaged one still loading from its JSON.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/scene.h"
#include "engine/scene_loader.h"
#include "engine/scene_tape.h"
#include "support/headless_session.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneTape;
using engine::TapeValue;

// Reads a file byte for byte: binary mode keeps line ends as they are, which matters because the
// damage tests edit a compact file's bytes and write them back. A file that cannot be opened gives
// an empty text rather than an error.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Uses EXPECT rather than ASSERT because gtest's fatal checks can't be used in a function that
// returns a value. After a parse error the test is already marked failed and goes on with a
// default-made tape.
SceneTape TapeOf(const std::string& json) {
  std::string error;
  std::optional<SceneTape> tape = SceneTape::FromJson(json, error);
  EXPECT_TRUE(tape.has_value()) << error;
  return tape ? std::move(*tape) : SceneTape();
}

// Written to its compact file and read back.
std::optional<SceneTape> RoundTrip(const SceneTape& tape, const fs::path& file,
                                   std::string& error) {
  // A failed write marks the test failed but the read still goes ahead, so the caller also gets
  // ReadCompact's reason in `error`.
  EXPECT_TRUE(tape.WriteCompact(file));
  return SceneTape::ReadCompact(file, error);
}

// Each document is parsed by the engine and by nlohmann::json, and the two are compared as dumped
// text. That makes the order of members, the escapes and the spelling of numbers part of what is
// checked, for the parsed tape and for the one read back.
TEST(SceneTape, HoldsTheDocumentAsAJsonLibraryReadsItThroughItsCompactFile) {
  struct Case {
    const char* what;
    const char* json;
  };
  // The repeated-name case also pins the order: nlohmann's default object sorts its names and
  // keeps the last value, so the expected text is {"a":2,"m":false,"z":1}. Among the numbers,
  // 123456789012 does not fit in 32 bits, and -2.0 has to stay a fraction instead of turning into
  // -2.
  const Case cases[] = {
      {"nested objects and lists", R"({"a": {"b": [1, [2, [3]], {}], "c": []}, "d": null})"},
      {"numbers of every kind",
       R"([0, -7, 123456789012, 0.5, -2.0, 1e-5, 100000.0, 1e20, 0.001, 3.14159265358979])"},
      {"texts with escapes and non-ASCII", R"({"say": "a \"quote\"\n\ttab \\ é ü 中", "": ""})"},
      {"members in any order, a repeated name keeps the last",
       R"({"z": 1, "a": true, "m": false, "a": 2})"},
      {"a bare value", "42"},
  };
  testsupport::TempDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SceneTape parsed = TapeOf(c.json);
    std::string error;
    // Every case writes to the same path, so a write has to replace all of the longer or shorter
    // file the case before it left.
    const std::optional<SceneTape> read = RoundTrip(parsed, folder.Path() / "x.scene", error);
    // Fatal, because `*read` is dereferenced below.
    ASSERT_TRUE(read.has_value()) << error;
    const std::string expected = nlohmann::json::parse(c.json).dump();
    EXPECT_EQ(TapeValue(parsed, 0).Dump(), expected);
    EXPECT_EQ(TapeValue(*read, 0).Dump(), expected);
  }
}

TEST(SceneTape, LooksUpMembersAndSaysWhatIsWrongWithAValue) {
  const SceneTape tape = TapeOf(R"({"size": [1, 2.5, -3], "name": "Pine", "static": true})");
  // Entry 0 is the top value of the document; every other value is reached from it.
  const TapeValue root(tape, 0);
  EXPECT_EQ(root.Size(), 3u);
  EXPECT_FLOAT_EQ(root.At("size").At(1).Float(), 2.5f);
  EXPECT_EQ(root.TextOr("name", "?"), "Pine");
  EXPECT_EQ(root.TextOr("missing", "fallback"), "fallback");
  EXPECT_TRUE(root.BoolOr("static", false));
  EXPECT_FALSE(root.Contains("Name")) << "names are matched exactly";
  // One wrong read and a part of the message it must throw. The part includes the member's name
  // where there is one, so that a scene's author can find the value.
  struct Fault {
    const char* what;
    std::function<void()> read;
    const char* messageHas;
  };
  // A fallback covers a missing member, not one of the wrong kind: FloatOr on "name" throws
  // although it was given 0 to fall back on. The list has three items, so 2 is the last index and
  // At(3) is the first one past the end.
  const Fault faults[] = {
      {"a text read as a number", [&] { root.FloatOr("name", 0); }, "'name': a number"},
      {"a list read as true or false", [&] { root.BoolOr("size", false); }, "'size': true or"},
      {"a missing member", [&] { root.At("colour"); }, "'colour' is missing"},
      {"past a list's end", [&] { root.At("size").At(3); }, "more than 3"},
  };
  for (const Fault& f : faults) {
    // Reaching ADD_FAILURE means that the read returned normally. An exception of another type is
    // not caught here, and gtest reports it as a failure of the test.
    try {
      f.read();
      ADD_FAILURE() << f.what << ": no error";
    } catch (const engine::TapeError& e) {
      EXPECT_NE(std::string(e.what()).find(f.messageHas), std::string::npos)
          << f.what << ": " << e.what();
    }
  }
}

// A reader's member names picked out of an object in one walk: as Find reads them.
TEST(SceneTape, PicksAnObjectsMembersByNameAsFindReadsThem) {
  // "name" stands here three times: twice in the top object and once inside "extra", after both. A
  // walk that went down into members would pick "inner", and one that stopped at the first match
  // would pick "Pine"; the right answer is "Fir".
  const SceneTape tape = TapeOf(R"({"name": "Pine", "size": [1, 2.5, -3], "name": "Fir",
                 "extra": {"name": "inner"}, "static": true})");
  // The place in this list is the index used on `picked` below: 0 is "static", 1 "name", 2 "size".
  // The order differs from the document's on purpose of the check, and "shown" and "Name" are not
  // in the document at all.
  constexpr std::string_view kNames[] = {"static", "name", "size", "shown", "Name"};
  const engine::MemberNames names(tape, kNames);
  const TapeValue root(tape, 0);
  const engine::PickedMembers picked(root, names);
  EXPECT_TRUE(picked.BoolOr(0, false));
  EXPECT_EQ(picked.TextOr(1, "?"), "Fir") << "the last of a repeated name, none of a member's";
  EXPECT_EQ(picked.Get(2)->Dump(), root.At("size").Dump());
  EXPECT_TRUE(picked.BoolOr(3, true)) << "a member that is not there gives the fallback";
  EXPECT_FALSE(picked.Has(4)) << "names are matched exactly";
  EXPECT_FALSE(engine::PickedMembers(root.At("size"), names).Has(2)) << "a list has no members";
  // A picked member of the wrong kind must give the same message as a lookup by name, so the name
  // has to be recoverable from index 1.
  try {
    picked.FloatOr(1, 0);
    ADD_FAILURE() << "a text read as a number: no error";
  } catch (const engine::TapeError& e) {
    EXPECT_NE(std::string(e.what()).find("'name': a number"), std::string::npos) << e.what();
  }
}

// Compares files the build made, so it checks the content tool's output and not just tapes written
// by the test itself.
TEST(SceneTape, TheBuildsCompactTrackFilesHoldTheirScenesJson) {
  const fs::path scenes = fs::path(TILTRACE_GENERATED_CONTENT_DIR) / "scenes";
  int tracks = 0;
  for (const char* track : {"Italy", "France", "Finland"}) {
    // A track that has no compact file is passed over; only those compared are counted.
    if (!fs::exists(scenes / (std::string(track) + ".scene"))) continue;
    SCOPED_TRACE(track);
    ++tracks;
    std::string error;
    const std::optional<SceneTape> compact =
        SceneTape::ReadCompact(scenes / (std::string(track) + ".scene"), error);
    ASSERT_TRUE(compact.has_value()) << error;
    // The JSON file beside the compact one is the reference. Comparing dumps makes a mismatch
    // readable, and covers every value of the document.
    const SceneTape parsed = TapeOf(ReadText(scenes / (std::string(track) + ".json")));
    EXPECT_EQ(TapeValue(*compact, 0).Dump(), TapeValue(parsed, 0).Dump());
  }
  // With no track compared the test reports itself as skipped, since a pass would claim a check
  // that did not happen.
  if (tracks == 0) GTEST_SKIP() << "no generated track scenes in " << scenes;
}

// Every number of a loaded scene as its bits, so two loads compare exactly.
template <class... Numbers>
void Bits(std::ostringstream& out, Numbers... numbers) {
  ((out << ' ' << std::hexfloat << static_cast<double>(numbers)), ...);
}

// The label goes in front of the three numbers so that a difference between two long descriptions
// can be traced to its field.
void Vector(std::ostringstream& out, const char* what, engine::Vec3 v) {
  out << ' ' << what;
  Bits(out, v.x, v.y, v.z);
}

// What the loader made of a scene: its materials, environment, and every object with every
// component it was given, one line each, in scene order.
std::string Described(const engine::Scene& scene) {
  // The text is only ever compared with another made the same way, so its layout is free to
  // change. A new component field is covered once it is written here.
  std::ostringstream out;
  out << "arrowKeyFocus " << scene.arrowKeyFocus << '\n';
  // Materials are listed on their own, and a mesh further down refers to its material by name.
  for (const auto& [name, m] : scene.Materials()) {
    out << "material " << name << ' ' << m->texture << ' ' << m->unlit;
    Bits(out, m->color.x, m->color.y, m->color.z, m->color.w, m->textureScale);
    out << '\n';
  }
  const engine::Environment& e = scene.environment;
  Vector(out, "sky", e.skyColor);
  Vector(out, "top", e.skyTopColor);
  Vector(out, "sun", e.sunDirection);
  Vector(out, "light", e.sunColor);
  Vector(out, "ambient", e.ambientColor);
  Vector(out, "fog", e.fogColor);
  Bits(out, e.fogStart, e.fogEnd);
  out << '\n';
  // Objects are written in the order the scene holds them, so a loader that made the same objects
  // in another order would also be caught.
  for (const engine::Object* o : scene.Objects()) {
    // The parent is given by name, with "-" for an object at the top. Together with the local
    // position, rotation and scale below this fixes the hierarchy, which world positions alone
    // would not.
    out << o->Name() << " in " << (o->Parent() ? o->Parent()->Name() : "-") << ' ' << o->ShownSelf()
        << o->IsStatic();
    Vector(out, "at", o->LocalPosition());
    const engine::Quat r = o->LocalRotation();
    out << " turned";
    Bits(out, r.w, r.x, r.y, r.z);
    Vector(out, "scale", o->LocalScale());
    // A component the object lacks is null and writes nothing, so one present in just one of the
    // two scenes changes the line.
    if (const engine::MeshRenderer* m = o->Mesh()) {
      out << " mesh " << static_cast<int>(m->shape) << ' ' << m->material->name << ' '
          << m->castsShadow;
      Vector(out, "size", m->size);
      Vector(out, "centre", m->center);
    }
    if (const engine::Collider* c = o->GetCollider()) {
      out << " collider " << c->trigger;
      Vector(out, "size", c->size);
      Vector(out, "centre", c->center);
    }
    if (const engine::Camera* c = o->GetCamera()) {
      out << " camera";
      Bits(out, c->fovDegrees, c->nearPlane, c->farPlane, c->lensShift);
    }
    if (const engine::Widget* w = o->GetWidget()) {
      out << " widget " << static_cast<int>(w->Kind()) << " '" << w->Text() << "' " << w->picture
          << " '" << w->placeholder << "' " << static_cast<int>(w->align) << w->columns
          << w->Drawn() << w->back << w->opensFocused;
      const engine::Layout& l = w->layout;
      Bits(out, l.anchor.x, l.anchor.y, l.pivot.x, l.pivot.y, l.offset.x, l.offset.y, l.size.x,
           l.size.y, w->fontSize, w->minValue, w->maxValue, w->Value());
      // The two colours are written one after the other, four numbers each.
      for (const engine::Vec4 c : {w->Color(), w->Tint()}) Bits(out, c.x, c.y, c.z, c.w);
    }
    // The cast drops the const that `o` carries for the Audio() call; just the clip, loop flag,
    // volume and pitch are read from the result.
    if (const engine::AudioSource* a = const_cast<engine::Object*>(o)->Audio()) {
      out << " audio " << a->ClipName() << ' ' << a->Loop();
      Bits(out, a->Volume(), a->Pitch());
    }
    // A script adds its class name, in the order Scripts() gives them.
    for (const engine::Script* script : o->Scripts()) out << " script " << script->ClassName();
    out << '\n';
  }
  return out.str();
}

// What the game loads of each track from its compact file is what it makes of the track's JSON
// file: every object, component and number the same.
TEST(SceneTape, EveryTrackLoadsTheSameObjectsFromItsCompactFileAsFromItsJson) {
  const fs::path scenes = fs::path(TILTRACE_GENERATED_CONTENT_DIR) / "scenes";
  for (const char* track : {"Intro", "Italy", "Spain", "France", "Finland", "SpecialTrack"}) {
    SCOPED_TRACE(track);
    // Here a missing compact file is a failure, unlike in the test of the build's files above,
    // which passes over it.
    ASSERT_TRUE(fs::exists(scenes / (std::string(track) + ".scene")));
    // The session is never booted; it lends its platform, with the content folders and the
    // registry both loads need.
    testsupport::HeadlessSession session(testsupport::SessionOptions{});
    engine::Platform& platform = session.GetPlatform();
    std::string error;
    // The capture is ended before the first check on the result, because a fatal check returns
    // from the test and would leave stderr captured.
    testing::internal::CaptureStderr();
    const auto compact =
        engine::LoadSceneByName(track, platform.Content(), platform.Registry(), platform, error);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(compact, nullptr) << error;
    // A refused compact file is logged as "<name>.scene: <reason>" and the JSON is loaded in its
    // place. Without this check the test could compare the JSON with itself and pass.
    EXPECT_EQ(log.find(".scene:"), std::string::npos) << "the compact file was set aside: " << log;
    // Given the text directly, the loader has no compact file to prefer, so this side surely comes
    // from the JSON.
    const auto json =
        engine::LoadSceneFromText(track, ReadText(scenes / (std::string(track) + ".json")), track,
                                  platform.Registry(), platform, error);
    ASSERT_NE(json, nullptr) << error;
    // Fatal, so that a differing count is reported as two numbers instead of two whole
    // descriptions.
    ASSERT_EQ(compact->Objects().size(), json->Objects().size());
    EXPECT_EQ(Described(*compact), Described(*json));
  }
}

// A small scene, written as JSON with its compact file beside it, then the compact file damaged.
const char* kTinyScene = R"({"objects": [
  {"name": "Camera", "position": [0, 2, -5], "camera": {"fov": 50}},
  {"name": "Crate", "position": [1, 0.5, 0], "mesh": {"shape": "box"}}]})";

// Sets word `word` (0: kind and name, 1 and 2: its two values) of entry `entry` of a compact
// file and makes the header's checksum fit again, so that only the structure check can tell.
// The tiny scene's entries: 0 the top, 1 "objects", 2 the camera object, 3 its name, 4 its
// position (ending at 8), 8 its camera (ending at 10), 10 the crate.
void SetBehindTheChecksum(std::string& bytes, std::size_t entry, std::size_t word,
                          std::uint32_t value) {
  // The header is 24 bytes with the checksum in its last four, at 20 to 23. After it come the
  // entries, 12 bytes each: three words of four bytes.
  constexpr std::size_t kHeader = 24;
  // Entry 4, word 2 lies at 24 + 12 * 4 + 4 * 2 = byte 80. Copying with memcpy avoids writing
  // through a pointer that may not be aligned for a 32-bit value.
  std::memcpy(bytes.data() + kHeader + 12 * entry + 4 * word, &value, sizeof value);
  // The sum covers everything behind the header, entries and texts alike, so it has to be taken
  // after the new value is in place.
  const std::uint32_t sum = engine::CompactChecksum(std::string_view(bytes).substr(kHeader));
  std::memcpy(bytes.data() + kHeader - sizeof sum, &sum, sizeof sum);
}

// One way to spoil a good compact file, and a part of the reason the reader must then give.
// `apply` is a plain function pointer, so the lambdas below cannot capture anything.
struct Damage {
  const char* what;
  void (*apply)(std::string& bytes);
  const char* reasonHas;
};

// Cutting a file short also spoils its checksum, so the expected reasons require the length to be
// reported first. In the list case the position's end moves from 8 to 11, past the camera object's
// end at 10; in the member case the camera object's count drops from 3 to 2. Byte 40 is 16 bytes
// into the entries, which is word 1 of entry 1, and there the checksum is left alone.
const Damage kDamages[] = {
    {"cut short", [](std::string& b) { b.resize(b.size() / 2); }, "cut short"},
    {"a byte more", [](std::string& b) { b += 'x'; }, "cut short or padded"},
    {"another kind of file", [](std::string& b) { b[0] = '{'; }, "not a compact scene file"},
    {"of an older layout", [](std::string& b) { b[7] = '1'; }, "of another version"},
    {"a list ending past its object's end, the checksum made to fit",
     [](std::string& b) { SetBehindTheChecksum(b, 4, 2, 11); }, "ends outside its parent"},
    {"an object counting a member less, the checksum made to fit",
     [](std::string& b) { SetBehindTheChecksum(b, 2, 1, 2); }, "member count is wrong"},
    {"a text past the pool's end, the checksum made to fit",
     [](std::string& b) { SetBehindTheChecksum(b, 3, 2, 1000); }, "outside the text pool"},
    {"a byte flipped among the entries", [](std::string& b) { b[40] ^= 0x10; }, "damaged"},
    {"a byte flipped in the texts", [](std::string& b) { b[b.size() - 3] ^= 0x01; }, "damaged"},
    {"emptied", [](std::string& b) { b.clear(); }, "not a compact scene file"},
};

TEST(SceneTape, ADamagedCompactFileIsRefusedWithItsReason) {
  testsupport::TempDir folder;
  const fs::path file = folder.Path() / "Tiny.scene";
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    // The file is written anew for each damage, as the round before left it spoiled.
    ASSERT_TRUE(TapeOf(kTinyScene).WriteCompact(file));
    std::string bytes = ReadText(file);
    d.apply(bytes);
    // The unnamed stream closes at the end of this statement, so all bytes are in the file before
    // it is read back.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    std::string error;
    EXPECT_FALSE(SceneTape::ReadCompact(file, error).has_value());
    EXPECT_NE(error.find(d.reasonHas), std::string::npos) << error;
  }
}

TEST(SceneTape, ASceneBesideADamagedOrOlderCompactFileLoadsFromItsJson) {
  testsupport::TempDir content;
  const fs::path scenes = content.Path() / "scenes";
  fs::create_directories(scenes);
  // The compact file holds the crate elsewhere: where it stands tells which file was read.
  std::string elsewhere = kTinyScene;
  // Both texts are 11 characters long, so nothing else moves. If the crate's position in the tiny
  // scene is edited, this search text has to follow: a search that finds nothing makes replace
  // throw.
  elsewhere.replace(elsewhere.find("[1, 0.5, 0]"), 11, "[9, 0.5, 0]");
  struct Case {
    const char* what;
    bool damaged;  // else older than the JSON file (the JSON edited since the build)
    const char* logHas;
  };
  const Case cases[] = {
      {"damaged", true, "Tiny.scene: cut short or padded"},
      {"older than the JSON", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written again in each round, JSON first, so the compact file is not the older
    // one unless the code below makes it so.
    std::ofstream(scenes / "Tiny.json") << kTinyScene;
    ASSERT_TRUE(TapeOf(elsewhere).WriteCompact(scenes / "Tiny.scene"));
    if (c.damaged) {
      // 30 bytes keep the whole 24-byte header and 6 bytes of the first entry, so the file still
      // looks like a compact scene but has the wrong length.
      fs::resize_file(scenes / "Tiny.scene", 30);
    } else {
      // The time is set explicitly: two files written right after each other may get the same time
      // stamp, and then neither would be older.
      fs::last_write_time(scenes / "Tiny.scene",
                          fs::last_write_time(scenes / "Tiny.json") - std::chrono::seconds(5));
    }
    testsupport::SessionOptions options;
    options.scene = "Tiny";
    // The temp folder is given as a front content folder, so that the session finds "Tiny" there.
    options.frontContentDirs = {content.Path()};
    testsupport::HeadlessSession session(options);
    testing::internal::CaptureStderr();
    const bool booted = session.Boot();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(booted) << session.Failure();
    EXPECT_NE(log.find(c.logHas), std::string::npos) << log;
    const engine::Object* crate = session.CurrentScene().Find("Crate");
    ASSERT_NE(crate, nullptr);
    // The crate stands at x = 1 in the JSON and at x = 9 in the compact file, so 9 here would mean
    // that the stale or damaged file was used.
    EXPECT_FLOAT_EQ(crate->WorldPosition().x, 1.0f) << "the crate of the JSON file";
  }
}

}  // namespace
