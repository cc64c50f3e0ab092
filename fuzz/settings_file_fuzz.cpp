// The Linux settings reader on arbitrary settings.ini bytes, with a password
// line put in among them: the file lies in a temporary settings folder and
// posix_settings::loadFrom reads it as the tool does. What holds whatever the
// bytes, without a second reader to compare with:
//   - every line for the operator is a problem naming the file and a line the
//     file has, or the sentence about the missing telephone number;
//   - every line of the report starts with the program's name;
//   - a value taken is one trimmed line: not empty, no line break, no zero;
//   - the password written in the file is repeated in no problem and nowhere
//     in the report.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "shell/settings/settings_posix.h"
#include "shell/settings/settings_texts.h"
#include "workflow/text_file.h"

namespace {

// A temporary settings folder, removed when the run ends.
class SettingsFolder {
 public:
  SettingsFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "klt-fuzz-settings-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
  }
  ~SettingsFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;

  void write(std::string_view bytes) const {
    std::ofstream out(file(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
  }
  std::string folder() const { return folder_.string(); }
  std::string file() const { return (folder_ / posix_settings::kSettingsFileName).string(); }

 private:
  std::filesystem::path folder_;
};

// The password's mark: a value holding it is the password written in the file.
constexpr std::u16string_view kSecret = u"Pw\u5BC6";

// The password line, shaped by `shape`: blanks, separator, what follows the
// secret in the value, and what ends the line.
Text passwordLine(uint8_t shape) {
  static constexpr std::u16string_view kLead[] = {u"", u"  "};
  static constexpr std::u16string_view kEquals[] = {u"=", u" = ", u"\t=  ", u"= "};
  static constexpr std::u16string_view kRest[] = {u"", u"=x", u";y", u" z#"};
  static constexpr std::u16string_view kEnd[] = {u"", u" ; note", u"\r", u"\t# x"};
  return Text(kLead[shape & 1]) + u"databasePassword" + Text(kEquals[(shape >> 1) & 3]) +
         Text(kSecret) + Text(kRest[(shape >> 3) & 3]) + Text(kEnd[(shape >> 5) & 3]) + u'\n';
}

// `bytes` with `line` put in as a whole line: after the k-th line break (k
// wrapped around), in the encoding a byte-order mark names.
std::string withLine(std::string_view bytes, const Text& line, unsigned k) {
  const bool little = bytes.starts_with("\xFF\xFE");
  const bool big = bytes.starts_with("\xFE\xFF");
  std::vector<std::size_t> starts;  // where lines start
  if (little || big) {
    starts.push_back(2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      if (bytes[i + (little ? 0 : 1)] == '\n' && bytes[i + (little ? 1 : 0)] == '\0') {
        starts.push_back(i + 2);
      }
    }
  } else {
    starts.push_back(0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') starts.push_back(i + 1);
    }
  }
  std::string encoded;
  if (little || big) {
    for (const char16_t unit : line) {
      const auto low = static_cast<char>(unit & 0xFF);
      const auto high = static_cast<char>(unit >> 8);
      encoded += little ? std::string{low, high} : std::string{high, low};
    }
  } else {
    encoded = text::toUtf8(line);
  }
  const std::size_t at = std::min(starts[k % starts.size()], bytes.size());
  return std::string(bytes.substr(0, at)) + encoded + std::string(bytes.substr(at));
}

std::size_t lineCount(TextView text) {
  const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n'));
  return breaks + (text.empty() || text.back() == u'\n' ? 0 : 1);
}

std::size_t occurrences(TextView text, TextView part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != TextView::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool isOneTrimmedLine(TextView value) {
  return !value.empty() && value.front() > u' ' && value.back() > u' ' &&
         value.find_first_of(std::u16string_view(u"\n\0", 2)) == TextView::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const SettingsFolder folder;
  if (size < 2) return 0;
  const std::string bytes =
      withLine(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2),
               passwordLine(data[1]), data[0]);
  folder.write(bytes);

  std::ostringstream report;
  std::vector<Text> notice;
  const Settings settings =
      posix_settings::loadFrom(folder.folder(), "from-the-environment", report, notice);

  // The settings decoding differs from web.config's only where web.config's
  // stops: at the first zero, or in the byte order it does not know.
  const Text decoded = decodeWholeTextFile(bytes);
  if (!bytes.starts_with("\xFE\xFF")) FUZZ_CHECK(decoded.starts_with(decodeTextFile(bytes)));

  // "设置文件 <file> 第 <n> 行：<problem>", cut around the number.
  const Text path = text::fromUtf8(folder.file());
  const Text framed = settings_texts::fill(settings_texts::kLineProblem, {path, u"\x01", u""});
  const TextView before = TextView(framed).substr(0, framed.find(u'\x01'));
  const TextView after = TextView(framed).substr(framed.find(u'\x01') + 1);
  const Text phoneNumberNotSet = settings_texts::fill(settings_texts::kPhoneNumberNotSet, {path});
  for (const Text& line : notice) {
    if (line == phoneNumberNotSet) {
      FUZZ_CHECK(settings.supportPhoneNumber.empty());
      continue;
    }
    FUZZ_CHECK(line.starts_with(before));
    std::size_t at = before.size();
    std::size_t number = 0;
    while (at < line.size() && line[at] >= u'0' && line[at] <= u'9' && number < 1000000) {
      number = number * 10 + (line[at++] - u'0');
    }
    FUZZ_CHECK(TextView(line).substr(at).starts_with(after));
    FUZZ_CHECK(number >= 1 && number <= lineCount(decoded));
  }
  FUZZ_CHECK(settings.supportPhoneNumber.empty() ==
             (std::find(notice.begin(), notice.end(), phoneNumberNotSet) != notice.end()));

  const std::string reported = report.str();
  std::size_t lineStart = 0;
  while (lineStart < reported.size()) {
    FUZZ_CHECK(std::string_view(reported).substr(lineStart).starts_with("kestrun-log-tool: "));
    lineStart = reported.find('\n', lineStart);
    FUZZ_CHECK(lineStart != std::string::npos);
    ++lineStart;
  }

  if (!settings.supportPhoneNumber.empty()) {
    FUZZ_CHECK(isOneTrimmedLine(settings.supportPhoneNumber));
  }
  for (const auto& [drive, driveFolder] : settings.driveFolders) {
    FUZZ_CHECK(drive == u'T' || drive == u'U');
    FUZZ_CHECK(isOneTrimmedLine(text::fromUtf8(driveFolder)) && driveFolder.front() == '/');
  }

  // Only when the file holds the secret in the password line alone can its
  // showing up be told from a line that merely names it.
  if (occurrences(decoded, kSecret) == 1) {
    for (const Text& line : notice) FUZZ_CHECK(line.find(kSecret) == Text::npos);
    FUZZ_CHECK(reported.find(text::toUtf8(kSecret)) == std::string::npos);
    FUZZ_CHECK(settings.supportPhoneNumber.find(kSecret) == Text::npos);
  }
  return 0;
}
