#pragma once
// The system's one text type: UTF-16 code units. Conversions happen at the edges.
#include <cstdint>
#include <string>
#include <string_view>

using Text = std::u16string;
using TextView = std::u16string_view;

namespace text {

// UTF-16 -> UTF-8 (unpaired surrogates become U+FFFD).
std::string toUtf8(TextView t);
// UTF-8 -> UTF-16 (invalid sequences become U+FFFD, as MultiByteToWideChar does).
Text fromUtf8(std::string_view s);
// Plain signed decimal digits, no grouping ("-12", "0", "131072").
Text decimal(int64_t value);

}  // namespace text
