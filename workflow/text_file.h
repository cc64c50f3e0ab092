#pragma once
// Decoding and cutting of configuration-file text, as node detection uses them.
#include <string_view>

#include "platform/text.h"

// The text of a file's bytes: after an FF FE mark, UTF-16 little-endian units
// up to the first unit 0 (an odd last byte is dropped); otherwise UTF-8 up to
// the first zero byte, invalid sequences as U+FFFD and a UTF-8 mark kept as U+FEFF.
Text decodeTextFile(std::string_view bytes);

// The characters between the first `start` and the next `end` after it (exact,
// case-sensitive); empty when either is missing.
Text findBetween(TextView text, TextView start, TextView end);

// Removes every character with a code of 32 or less from both ends.
Text trimText(TextView text);
