// Scripted input for headless runs: one event a line, applied at its frame's first game step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Platform;

// The device's events go the way a backend's do (held keys, menu moves, typing); the others act
// on a named object's widget or a script directly.
//   # frame  event   arguments
//   1    key     up down          hold the up arrow; "up up" releases it; "back" is Escape
//   2    press   tab              a key pressed and let go of: tab, shift-tab, enter, back,
//                                 backspace, up, down, left, right
//   3    text    Player One       characters typed into the focused text input
//   60   axis    Horizontal -0.5
//   150  tilt    0.3 -1 0         accelerometer in g
//   10   enter   ButtonAcc [1]    pointer 0 (or the given one) enters that object's widget
//   20   exit    ButtonAcc [1]
//   30   click   ButtonGo
//   31   call    Ranking.BtnGo    a published operation of a script in the scene
//   40   type    InputNome Player One
//   41   submit  InputNome
//   50   slider  SliderCam 12.6
class ScriptedInput {
 public:
  struct Event {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
    std::string rest;  // everything after the verb's first argument (for "type")
  };

  // False with `error` ("FILE:LINE: problem") for an unreadable file or a malformed line.
  bool Load(const std::filesystem::path& file, std::string& error);
  bool Parse(const std::string& text, const std::string& sourceName, std::string& error);

  // Applies the events of `frame`. An event naming an object or operation that the scene does
  // not have is reported (returned false, `error` set) and skipped.
  bool Apply(std::int64_t frame, Platform& platform, std::string& error) const;

 private:
  std::string source_;
  std::multimap<std::int64_t, Event> events_;
};

}  // namespace engine
