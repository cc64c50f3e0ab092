#include "workflow/text_file.h"

#include <cstddef>

Text decodeTextFile(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    Text result;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8));
      if (unit == 0) break;
      result.push_back(unit);
    }
    return result;
  }
  // Anything else is UTF-8 up to its first zero byte; a UTF-8 mark stays as
  // U+FEFF, exactly as the Windows conversion keeps it.
  return text::fromUtf8(bytes.substr(0, bytes.find('\0')));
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
