#include "workflow/text_file.h"

#include <cstddef>

namespace {

bool startsWith(std::string_view bytes, unsigned char first, unsigned char second) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == first &&
         static_cast<unsigned char>(bytes[1]) == second;
}

// The UTF-16 units of `bytes` (after the mark), up to the first unit 0 when
// `stopAtZero`; an odd last byte is left out.
Text utf16Units(std::string_view bytes, bool bigEndian, bool stopAtZero) {
  Text result;
  result.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    const auto unit =
        static_cast<char16_t>(bigEndian ? (first << 8) | second : first | (second << 8));
    if (unit == 0 && stopAtZero) break;
    result.push_back(unit);
  }
  return result;
}

}  // namespace

Text decodeTextFile(std::string_view bytes) {
  if (startsWith(bytes, 0xFF, 0xFE)) return utf16Units(bytes.substr(2), false, true);
  // Anything else is UTF-8 up to its first zero byte; a UTF-8 mark stays as
  // U+FEFF, exactly as the Windows conversion keeps it.
  return text::fromUtf8(bytes.substr(0, bytes.find('\0')));
}

Text decodeWholeTextFile(std::string_view bytes) {
  const bool little = startsWith(bytes, 0xFF, 0xFE);
  if (!little && !startsWith(bytes, 0xFE, 0xFF)) return text::fromUtf8(bytes);
  Text result = utf16Units(bytes.substr(2), !little, false);
  if (bytes.size() % 2 != 0) result.push_back(u'\uFFFD');
  return result;
}

Text findBetween(TextView text, TextView start, TextView end) {
  const std::size_t startPos = text.find(start);
  if (startPos == TextView::npos) return {};
  const std::size_t from = startPos + start.size();
  const std::size_t endPos = text.find(end, from);
  if (endPos == TextView::npos) return {};
  return Text(text.substr(from, endPos - from));
}

Text trimText(TextView text) {
  std::size_t first = 0;
  while (first < text.size() && text[first] <= 32) ++first;
  std::size_t last = text.size();
  while (last > first && text[last - 1] <= 32) --last;
  return Text(text.substr(first, last - first));
}
