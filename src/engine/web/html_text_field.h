// The page's HTML text field over the game's text input, so a phone raises its own keyboard.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {
class Platform;
}

namespace engine::web {

// A phone's browser shows its keyboard only for a real text field, so on touch screens the page
// lays an HTML <input> over the game's text input: the focused one, else the first one shown.
// Both hold the same text: what the player types there replaces the game's text, what the game
// writes into its input (a refusal, the stored name) shows in the field. The game's own rules
// (cleaning, length) apply to the text as they do to text typed into the canvas.
class HtmlTextField {
 public:
  // The page's edits since the last frame, in the order they came, before the frame's events.
  void TypedOnPage(std::string objectName, std::string text);
  void SubmittedOnPage(std::string objectName);
  void FocusedOnPage(std::string objectName, bool focused);
  void ApplyPageEdits(Platform& platform);

  // After the frame: tells the page where the field goes and what it holds, when that changed.
  void ReportToPage(Platform& platform, Vec2 screenSize);

 private:
  struct Edit {
    enum class Kind { Type, Submit, Focus, Blur } kind;
    std::string objectName;
    std::string text;
  };
  std::vector<Edit> edits_;
  std::string lastReport_;
};

}  // namespace engine::web
