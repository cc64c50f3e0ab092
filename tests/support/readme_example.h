#pragma once
// The README's examples, as tests feed them to the program, so the
// documentation can't drift from what the program reads. An example is the
// fenced block that follows the line "<!-- example: NAME -->"; its lines come
// back without the fence's indentation, each ending in "\n". Empty when the
// file or the example is missing (the test then fails on the empty text).
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string readmeExample(const std::string& readmePath, const std::string& name) {
  std::ifstream file(readmePath, std::ios::binary);
  std::stringstream whole;
  whole << file.rdbuf();
  std::istringstream lines(whole.str());
  const std::string marker = "<!-- example: " + name + " -->";
  std::string line;
  bool marked = false;
  std::size_t indent = std::string::npos;  // set once inside the block
  std::string block;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(' ');
    const bool fence = first != std::string::npos && line.compare(first, 3, "```") == 0;
    if (indent == std::string::npos) {
      if (line.find(marker) != std::string::npos) {
        marked = true;
      } else if (marked && fence) {
        indent = first;
      }
      continue;
    }
    if (fence) return block;
    block += line.substr(std::min(indent, line.size())) + "\n";
  }
  return {};
}

}  // namespace testsupport
