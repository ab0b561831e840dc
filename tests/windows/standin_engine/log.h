// The stand-in's record: one line per call the launcher makes and per step of the page it plays,
// appended and flushed at once to the file QUILLMAR_STANDIN_LOG names (nothing without it).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace standin {

class Log {
 public:
  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void line(std::string_view text);
  // A step's verdict: "pass NAME" or "fail NAME: why"; counted for the final line.
  void verdict(std::string_view step, bool ok, std::string_view detail = {});
  void finish();

 private:
  FILE* file_ = nullptr;
  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace standin
