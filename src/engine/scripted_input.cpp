// Scripted input: parse the event file, apply a frame's events to the platform.
#include "engine/scripted_input.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "engine/input_dispatch.h"
#include "engine/platform.h"

namespace engine {

namespace {

// Turns lines of timed events into calls on the platform, in two stages. Parse splits a line into
// frame, verb and arguments, has CheckArguments test them and stores the event under its frame;
// Apply later plays back the events of the frame it is given. Apply relies on that check: it
// indexes arguments and dereferences key look-ups without testing them again. A new verb therefore
// needs its name in this set, a rule in CheckArguments and a branch in Apply.
const std::set<std::string> kVerbs = {"key",  "press", "text", "axis", "tilt",   "enter",
                                      "exit", "click", "call", "type", "submit", "slider"};

// The keys "key" holds and lets go of, as the keyboard's: "back" is Escape.
std::optional<KeyCode> HeldKeyCode(const std::string& name) {
  if (name == "up") return KeyCode::Up;
  if (name == "down") return KeyCode::Down;
  if (name == "left") return KeyCode::Left;
  if (name == "right") return KeyCode::Right;
  if (name == "back") return KeyCode::Escape;
  return std::nullopt;
}

// A key "press" taps: down and up again within the frame.
struct TappedKey {
  KeyCode code;
  bool shift;
};
// Falls back on HeldKeyCode, so a key that can be held can be tapped too: "back" gives Escape
// without shift.
std::optional<TappedKey> TappedKeyOf(const std::string& name) {
  if (name == "tab") return TappedKey{KeyCode::Tab, false};
  if (name == "shift-tab") return TappedKey{KeyCode::Tab, true};
  if (name == "enter") return TappedKey{KeyCode::Enter, false};
  if (name == "backspace") return TappedKey{KeyCode::Backspace, false};
  if (const std::optional<KeyCode> held = HeldKeyCode(name)) return TappedKey{*held, false};
  return std::nullopt;
}

// The number must fill the whole text: "-0.5" passes, while "0.5x", "+1" and an empty text fail.
bool ParseFloat(const std::string& text, float& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Arguments were checked when the file was read, so this only converts.
float ToFloat(const std::string& text) {
  float value = 0.0f;
  ParseFloat(text, value);
  return value;
}

// The number is stored before its range is tested, so "16" returns false yet leaves 16 in `out`.
bool ParsePointer(const std::string& text, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && out >= 0 && out < 16;
}

// Strips '\r' as well, since a file read in binary mode keeps the one that ends each CRLF line.
// Blank text gives "".
std::string Trim(const std::string& s) {
  const auto begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  const auto end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

// Checks a parsed event's arguments; returns the problem, or "" when it is well formed.
std::string CheckArguments(const ScriptedInput::Event& e) {
  // Each condition tests the size first, so an argument is read only if it exists. Whether a named
  // object or operation exists can't be told here; Apply finds out.
  const auto& a = e.args;
  if (e.verb == "key") {
    if (a.size() != 2 || !HeldKeyCode(a[0]) || (a[1] != "down" && a[1] != "up")) {
      return "key takes a key (up, down, left, right, back) and down or up";
    }
  } else if (e.verb == "press") {
    if (a.size() != 1 || !TappedKeyOf(a[0])) {
      return "press takes one key: tab, shift-tab, enter, back, backspace, up, down, left, right";
    }
  } else if (e.verb == "text") {
    if (e.rest.empty()) return "text takes the characters to type";
  } else if (e.verb == "axis") {
    float v;
    if (a.size() != 2 || !ParseFloat(a[1], v)) return "axis takes a name and a number";
  } else if (e.verb == "tilt") {
    float v;
    if (a.size() != 3 || !ParseFloat(a[0], v) || !ParseFloat(a[1], v) || !ParseFloat(a[2], v)) {
      return "tilt takes three numbers (x y z in g)";
    }
  } else if (e.verb == "enter" || e.verb == "exit") {
    int pointer;
    if (a.empty() || a.size() > 2 || (a.size() == 2 && !ParsePointer(a[1], pointer))) {
      return e.verb + " takes an object name and an optional pointer number (0 to 15)";
    }
  } else if (e.verb == "click" || e.verb == "submit") {
    if (a.size() != 1) return e.verb + " takes an object name";
  } else if (e.verb == "call") {
    if (a.size() != 1 || a[0].find('.') == std::string::npos)
      return "call takes ClassName.Operation";
  } else if (e.verb == "type") {
    if (a.empty()) return "type takes an object name and the text";
  } else if (e.verb == "slider") {
    float v;
    if (a.size() != 2 || !ParseFloat(a[1], v)) return "slider takes an object name and a number";
  }
  return "";
}

}  // namespace

bool ScriptedInput::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string(), error);
}

// Replaces the events held before. The first malformed line ends the parse, and the events of the
// lines above it stay stored, so after false the set is incomplete.
bool ScriptedInput::Parse(const std::string& text, const std::string& sourceName,
                          std::string& error) {
  source_ = sourceName;
  events_.clear();
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    const std::string where = sourceName + ":" + std::to_string(lineNumber) + ": ";
    Event event;
    event.line = lineNumber;
    // "type" keeps its text whole, '#' included; elsewhere '#' starts a comment.
    std::istringstream words(line);
    std::string frameText;
    // A blank line has no first word, so the extraction fails and the test of the first character
    // is not reached.
    if (!(words >> frameText) || frameText[0] == '#') continue;
    if (!(words >> event.verb)) {
      error = where + "an event needs a frame number and a verb";
      return false;
    }
    std::int64_t frame = 0;
    auto [ptr, ec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
    // The digits must reach the end of the word: "1.5" stops at the dot and is refused, as are
    // "0", "-3" and a number too large for 64 bits.
    if (ec != std::errc() || ptr != frameText.data() + frameText.size() || frame < 1) {
      error = where + "'" + frameText + "' is not a frame number (1 or more)";
      return false;
    }
    if (!kVerbs.count(event.verb)) {
      error = where + "unknown event '" + event.verb + "'";
      return false;
    }
    std::string rest;
    std::getline(words, rest);
    if (event.verb == "text") {
      // Kept whole too, '#' and inner spaces included; only the ends are trimmed.
      event.rest = Trim(rest);
    } else if (event.verb == "type") {
      // Only the first word is split off: "InputNome Player One" gives the argument "InputNome"
      // and the text "Player One".
      std::istringstream restWords(rest);
      std::string target;
      restWords >> target;
      if (!target.empty()) event.args.push_back(target);
      std::string text;
      std::getline(restWords, text);
      const auto first = text.find_first_not_of(" \t");
      event.rest = first == std::string::npos ? "" : Trim(text.substr(first));
    } else {
      // Cuts at the first '#' even inside a word, so "ButtonGo#2" is read as "ButtonGo".
      const auto comment = rest.find('#');
      if (comment != std::string::npos) rest.resize(comment);
      std::istringstream restWords(rest);
      std::string word;
      while (restWords >> word) event.args.push_back(word);
    }
    const std::string problem = CheckArguments(event);
    if (!problem.empty()) {
      error = where + problem;
      return false;
    }
    // Equal keys in a multimap keep their order of insertion, so events of the same frame are
    // applied in the order of their lines.
    events_.emplace(frame, std::move(event));
  }
  return true;
}

// Events are not used up: applying a frame twice repeats them. A frame without events returns
// true.
bool ScriptedInput::Apply(std::int64_t frame, Platform& platform, std::string& error) const {
  bool ok = true;
  auto [begin, end] = events_.equal_range(frame);
  for (auto it = begin; it != end; ++it) {
    const Event& e = it->second;
    const std::string where = source_ + ":" + std::to_string(e.line) + ": ";
    // Adds to `error` instead of replacing it, one problem a line, so text the caller left there
    // stays in front. The loop goes on with the next event.
    auto fail = [&](const std::string& problem) {
      if (!error.empty()) error += '\n';
      error += where + problem;
      ok = false;
    };
    // The device's own events, as a backend reports them.
    if (e.verb == "key") {
      ApplyInputEvent(KeyEvent{*HeldKeyCode(e.args[0]), e.args[1] == "down", false}, platform);
      continue;
    }
    if (e.verb == "press") {
      const TappedKey tap = *TappedKeyOf(e.args[0]);
      // Both halves go out in the same call, down first, so the key is not left held for later
      // frames.
      ApplyInputEvent(KeyEvent{tap.code, true, tap.shift}, platform);
      ApplyInputEvent(KeyEvent{tap.code, false, tap.shift}, platform);
      continue;
    }
    if (e.verb == "text") {
      ApplyInputEvent(TextEvent{e.rest}, platform);
      continue;
    }
    if (e.verb == "axis") {
      ApplyInputEvent(AxisEvent{e.args[0], ToFloat(e.args[1])}, platform);
      continue;
    }
    if (e.verb == "tilt") {
      ApplyInputEvent(TiltEvent{{ToFloat(e.args[0]), ToFloat(e.args[1]), ToFloat(e.args[2])}},
                      platform);
      continue;
    }
    // From here on events need a scene; without one they are passed over with no error. Device
    // events are handled above this line, so they work with no scene loaded.
    if (!platform.HasScene()) continue;
    // Fetched anew for each event, so an event acts on the scene that is current at its turn.
    Scene& scene = platform.CurrentScene();
    if (e.verb == "call") {
      const std::string& target = e.args[0];
      // Splits at the first dot: "Ranking.BtnGo" gives "Ranking" and "BtnGo". The check at parsing
      // ensures there is one.
      const auto dot = target.find('.');
      const std::string className = target.substr(0, dot), opName = target.substr(dot + 1);
      const Script::Operation* op = nullptr;
      for (const auto& script : scene.Scripts()) {
        // The first script of the class decides: the search ends there even if it lacks the
        // operation, and later scripts of that class are not asked.
        if (script->ClassName() == className) {
          op = script->FindOperation(opName);
          break;
        }
      }
      if (op == nullptr) {
        fail("no operation '" + target + "' in scene '" + scene.Name() + "'");
      } else {
        (*op)();
      }
      continue;
    }
    // The verbs left all name their object in the first argument. A missing object and one without
    // a widget get the same message.
    Object* object = scene.Find(e.args[0]);
    Widget* widget = object != nullptr ? object->GetWidget() : nullptr;
    if (widget == nullptr) {
      fail("no shown widget '" + e.args[0] + "' in scene '" + scene.Name() + "'");
      continue;
    }
    UiEvents& ui = platform.Ui();
    int pointer = 0;
    // The verb is tested because a slider also has a second argument, which is its value and not a
    // pointer number.
    if (e.args.size() > 1 && (e.verb == "enter" || e.verb == "exit"))
      ParsePointer(e.args[1], pointer);
    if (e.verb == "enter")
      ui.Enter(pointer, *widget);
    else if (e.verb == "exit")
      ui.Exit(pointer, *widget);
    else if (e.verb == "click")
      ui.Click(*widget);
    else if (e.verb == "type")
      ui.TypeText(*widget, e.rest);
    else if (e.verb == "submit")
      ui.Submit(*widget);
    else if (e.verb == "slider")
      ui.SetSlider(*widget, ToFloat(e.args[1]));
  }
  return ok;
}

}  // namespace engine
