// UTF-8 <-> UTF-16 conversion and the case rules of a default SQL Server collation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

// Invalid sequences become U+FFFD; neither direction fails.
std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);
// Decodes n UTF-16LE code units starting at p.
std::u16string utf16leToString(const std::uint8_t* p, std::size_t units);

// Names (databases, files, keywords) compare without regard to ASCII case, as they do
// under SQL_Latin1_General_CP1_CI_AS for the names this tool meets.
bool equalsNoCase(std::string_view a, std::string_view b);
// True when needle occurs in haystack, ignoring ASCII case.
bool containsNoCase(std::string_view haystack, std::string_view needle);
std::string upper(std::string_view s);

}  // namespace standin
