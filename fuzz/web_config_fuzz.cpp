// Node detection on arbitrary web.config bytes: the file lies on the folder
// that stands for disk T:, initialiseSystem reads, decodes and cuts it with
// its own steps, and the address it finds is what connect is given.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "tests/workflow/workflow_fakes.h"
#include "workflow/file_access.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow/text_file.h"
#include "workflow/workflow_texts.h"

namespace {

// A temporary folder standing for disk T:, removed when the run ends.
class DriveT {
 public:
  DriveT() {
    std::string pattern = (std::filesystem::temp_directory_path() / "klt-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "halvo.quenby.go");
  }
  ~DriveT() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  DriveT(const DriveT&) = delete;
  DriveT& operator=(const DriveT&) = delete;

  void write(std::string_view bytes) const {
    std::ofstream out(folder_ / "halvo.quenby.go" / "web.config",
                      std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
  }
  DriveFolders drives() const { return {{u'T', folder_.string()}}; }

 private:
  std::filesystem::path folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const DriveT drive;
  static const SystemFileAccess files(drive.drives());
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  drive.write(bytes);

  // Reading the file gives exactly its bytes' decoding.
  const Text decoded = files.readTextFile(Text(workflow_texts::kConfigPathT));
  FUZZ_CHECK(decoded == decodeTextFile(bytes));
  FUZZ_CHECK(decoded.find(u'\0') == Text::npos);
  const bool utf16 = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  if (!utf16) {
    // UTF-8 decoding yields only whole characters, and yields them again
    // from its own encoding.
    FUZZ_CHECK(decoded.size() <= size);
    FUZZ_CHECK(decodeTextFile(text::toUtf8(decoded)) == decoded);
  }

  workflow_test::FakeWindow window;
  workflow_test::FakeDatabase database;
  database.connectResult = 0;
  Text serverAddress = u"left from before";
  const Text password = u"pw";
  LogCleanupWorkflow workflow(window, database, files, serverAddress, password);
  workflow.initialiseSystem();

  // The T: file exists, so whatever it holds the step connects once with the
  // address it found: a piece of the file's text, inside the value's quotes.
  // An empty one is told instead, and not tried.
  if (serverAddress.empty()) {
    FUZZ_CHECK(database.calls.empty());
  } else {
    FUZZ_CHECK(database.calls.size() == 1 && database.calls[0] == "connect");
    FUZZ_CHECK(database.connectArgs.size() == 4 && database.connectArgs[0] == serverAddress);
  }
  FUZZ_CHECK(serverAddress.find(u'"') == Text::npos);
  FUZZ_CHECK(decoded.find(serverAddress) != Text::npos);
  if (!serverAddress.empty()) {
    const Text entryStart(workflow_texts::kEntryStart);
    const std::size_t entry = decoded.find(entryStart);
    FUZZ_CHECK(entry != Text::npos);
    const Text quoted = Text(workflow_texts::kValueStart) + serverAddress + u'"';
    const std::size_t value = decoded.find(quoted, entry + entryStart.size());
    FUZZ_CHECK(value != Text::npos);
    const std::size_t entryEnd = decoded.find(workflow_texts::kEntryEnd, entry + entryStart.size());
    FUZZ_CHECK(entryEnd != Text::npos && value + quoted.size() <= entryEnd);
  }
  // The connection fails: the seven lines of the failure block, then for an
  // empty address the line that names the file.
  FUZZ_CHECK(window.lines.size() == (serverAddress.empty() ? 8u : 7u));
  FUZZ_CHECK(window.lines[0] == Text(workflow_texts::kConnectRuleLength, u'-'));
  return 0;
}
