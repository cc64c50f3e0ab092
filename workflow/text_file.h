#pragma once
// Decoding and cutting of configuration-file text, as node detection and the
// settings readers use them.
#include <string_view>

#include "platform/text.h"

// The text of a file's bytes: after an FF FE mark, UTF-16 little-endian units
// up to the first unit 0 (an odd last byte is dropped); otherwise UTF-8 up to
// the first zero byte, invalid sequences as U+FFFD and a UTF-8 mark kept as U+FEFF.
Text decodeTextFile(std::string_view bytes);

// The text of all of a file's bytes, for a reader that reports what it can't
// use instead of stopping (the settings files): after an FF FE mark UTF-16
// little-endian, after FE FF big-endian, otherwise UTF-8 (invalid sequences as
// U+FFFD, a UTF-8 mark kept as U+FEFF). A zero byte or unit stays as U+0000;
// an odd last byte of UTF-16 becomes U+FFFD.
Text decodeWholeTextFile(std::string_view bytes);

// The characters between the first `start` and the next `end` after it (exact,
// case-sensitive); empty when either is missing.
Text findBetween(TextView text, TextView start, TextView end);

// Removes every character with a code of 32 or less from both ends.
Text trimText(TextView text);
