/*
 * Reads the operator guide from the path it was copied to at build time and pulls out its fenced
 * code blocks of one language, taking off the fence's indentation. The extracted blocks are then
 * searched for the single one that names a file on its first line or holds given words, and split
 * into lines without their trailing blanks, so they can be compared with what the tool writes.
 */
#include "guide_blocks.h"

#include <fstream>
#include <sstream>

namespace guidetest {

std::string guidePath() {
#ifdef _WIN32
  // Wine shows the Linux root as drive Z:.
  std::string path = "Z:" KLT_GUIDE_COPY;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
#else
  return KLT_GUIDE_COPY;
#endif
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> fencedBlocks(const std::string& markdown, const std::string& language) {
  std::vector<std::string> blocks;
  std::istringstream lines(markdown);
  std::string line;
  std::string block;
  std::size_t indent = 0;
  bool inside = false;
  while (std::getline(lines, line)) {
    // A CRLF file would otherwise leave '\r' on every line and no fence would match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(' ');
    const std::string text = first == std::string::npos ? "" : line.substr(first);
    // Only an exact fence such as "```text" after leading blanks opens a block; a block that is
    // never closed before the end is dropped, not returned.
    if (!inside && text == "```" + language) {
      inside = true;
      indent = first;
      block.clear();
    } else if (inside && text == "```") {
      inside = false;
      blocks.push_back(block);
    } else if (inside) {
      // Takes off at most the fence's indentation: with the fence at 2 blanks, "    x" keeps "
      // x", " y" keeps "y", and a blank-only line becomes "".
      block += line.substr(std::min(indent, first == std::string::npos ? line.size() : first));
      block += '\n';
    }
  }
  return blocks;
}

std::string blockFor(const std::vector<std::string>& blocks, const std::string& fileName) {
  std::string found;
  int count = 0;
  for (const std::string& b : blocks) {
    // Only the text before the first '\n' is searched for the file name.
    if (b.substr(0, b.find('\n')).find(fileName) != std::string::npos) {
      found = b;
      ++count;
    }
  }
  return count == 1 ? found : std::string();
}

std::string blockWith(const std::vector<std::string>& blocks, const std::string& words) {
  std::string found;
  int count = 0;
  for (const std::string& b : blocks) {
    if (b.find(words) != std::string::npos) {
      found = b;
      ++count;
    }
  }
  return count == 1 ? found : std::string();
}

std::string withoutTrailingBlanks(std::string line) {
  // A line of only blanks gives npos + 1, which is 0, so the whole line is erased; tabs are not
  // trimmed.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::vector<std::string> blockLines(const std::string& block) {
  std::vector<std::string> lines;
  std::istringstream in(block);
  std::string line;
  while (std::getline(in, line)) lines.push_back(withoutTrailingBlanks(line));
  return lines;
}

}  // namespace guidetest
