// What a race controller could not bind when its scene started, for the content check to read.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace race {

// Every race controller carries one; each missing, hidden or incomplete binding adds one sentence.
class BindingReport {
 public:
  virtual ~BindingReport() = default;

  const std::vector<std::string>& BindingProblems() const { return problems_; }
  void Report(std::string problem) { problems_.push_back(std::move(problem)); }

 private:
  std::vector<std::string> problems_;
};

}  // namespace race
