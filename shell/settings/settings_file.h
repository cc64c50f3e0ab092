#pragma once
// The settings file, read alike on every platform (settings_posix.cpp,
// settings_win32.cpp give the keys):
//   - one "key = value" a line; key and value are trimmed;
//   - a line that starts with '#' or ';' is a comment, and so is the rest of a
//     line from a '#' or ';' that follows a blank or tab ("key = value ; note");
//   - "[section]" lines (one pair of brackets around the whole line, a comment
//     after it allowed) and blank lines are skipped;
//   - a byte-order mark at the start is skipped (the caller decodes the whole
//     file, decodeWholeTextFile, so that nothing after a zero byte is lost).
// No line is dropped in silence: each one the tool can't use (no '=', another
// line starting with '[', a zero byte, an unknown key, a key given twice, an
// empty or refused value) is answered as a problem naming the file, the line
// and what is wrong, and the reading goes on with the next line. The value of
// a refused key (a password written there) never reaches a `take` or a problem.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text.h"

namespace settings_file {

// A key the file may hold.
struct Key {
  TextView name;
  // Given the value (never empty, trimmed, one line): answers 1 when it can be
  // used, else 0 with the reason in `why`, written for the operator (Chinese,
  // settings_texts.h). Unused when `refusal` is set.
  std::function<int32_t(const Text& value, Text& why)> take;
  // When not empty, the key is never read from the file: each line holding it
  // is a problem with this reason.
  TextView refusal = {};
};

// Hands each "key = value" line of `content` to its key (the first line a key
// takes wins; a later one is a problem). Answers the problems, each
// "设置文件 <path> 第 <line> 行：<what is wrong>" (settings_texts.h).
std::vector<Text> read(TextView content, TextView path, const std::vector<Key>& keys);

}  // namespace settings_file
