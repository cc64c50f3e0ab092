// initialiseSystem: which file decides, what address it yields, and the
// passive-node answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "tests/support/expected_lines.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow_fakes.h"

namespace workflow_test {
namespace {

// The two files looked at; T decides whenever it exists.
const Text kPathT = u"T:\\halvo.quenby.go\\web.config";
const Text kPathU = u"U:\\admin.quenby.go\\web.config";

// Wraps one entry in a small web.config with CR LF line ends.
std::string webConfig(const std::string& entry) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<configuration>\r\n  <appSettings>\r\n"
         "    " +
         entry + "\r\n  </appSettings>\r\n</configuration>\r\n";
}

// Widens ASCII to UTF-16 by putting a zero byte after each character for little-endian, before it
// for big-endian.
std::string utf16(const std::string& ascii, bool bigEndian) {
  std::string out;
  for (const char c : ascii) {
    out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

const std::string kEntryT = "<add key=\"DbServerIp\" value=\"10.1.2.3\" />";
const std::string kEntryU = "<add key=\"DbServerIp\" value=\"10.9.9.9\" />";

// An absent fileT or fileU means that file does not exist. checked is the window's check box, and
// readsU says whether U must be read.
struct Case {
  const char* name;
  std::optional<std::string> fileT;
  std::optional<std::string> fileU;
  bool checked;
  Text address;  // passed to connect
  bool readsU;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class NodeDetection : public ::testing::TestWithParam<Case> {};

TEST_P(NodeDetection, FindsTheServerAddress) {
  const Case& c = GetParam();
  FakeWindow window;
  window.checked = c.checked;
  window.lines = {u"earlier line"};
  FakeDatabase database;
  database.connectResult = 0;  // keeps the list as the step left it
  FakeFiles files;
  if (c.fileT) files.files[kPathT] = *c.fileT;
  if (c.fileU) files.files[kPathU] = *c.fileU;
  // A stale value, to show the address is always overwritten, even with an empty one.
  Text serverAddress = u"stale";
  const Text password = u"pw";

  LogCleanupWorkflow(window, database, files, serverAddress, password).initialiseSystem();

  // An empty address is told below the failure block, and not tried.
  if (c.address.empty()) {
    EXPECT_TRUE(database.connectArgs.empty());
  } else {
    ASSERT_EQ(database.connectArgs.size(), 4u);
    EXPECT_EQ(database.connectArgs[0], c.address);
  }
  EXPECT_EQ(serverAddress, c.address);
  // Detection itself never clears the list; the failed connect appends below.
  ASSERT_EQ(window.lines.size(), c.address.empty() ? 9u : 8u);
  EXPECT_EQ(window.lines[0], u"earlier line");
  // U is read only when T is missing; a T without the entry still decides, and gives an empty
  // address.
  const bool readU = std::find(files.reads.begin(), files.reads.end(), kPathU) != files.reads.end();
  EXPECT_EQ(readU, c.readsU);
}

// The table traces the search. It takes the first DbServerIp in exact case with a double-quoted
// value and a closing "/>", even inside an XML comment, keeping blanks. UTF-16 is read only
// little-endian with its mark; UTF-8 is read with or without a mark. With no file and the box
// checked, the local address is used.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeDetection,
    ::testing::Values(
        Case{"BothFilesTWins", webConfig(kEntryT), webConfig(kEntryU), false, u"10.1.2.3", false},
        Case{"TWithoutEntryGivesEmptyAndUNotRead", webConfig("<add key=\"Other\" value=\"x\" />"),
             webConfig(kEntryU), true, u"", false},
        Case{"EmptyTFileGivesEmpty", std::string(), webConfig(kEntryU), false, u"", false},
        Case{"OnlyUWhateverTheCheckBox", std::nullopt, webConfig(kEntryU), true, u"10.9.9.9", true},
        Case{"NeitherFileCheckedUsesLocalServer", std::nullopt, std::nullopt, true, u"127.0.0.1",
             false},
        Case{"FirstEntryInsideACommentWins",
             webConfig("<!-- <add key=\"DbServerIp\" value=\"10.0.0.99\" /> -->\r\n    " + kEntryT),
             std::nullopt, false, u"10.0.0.99", false},
        Case{"KeyInAnotherCaseIsNotFound",
             webConfig("<add key=\"dbserverip\" value=\"10.1.2.3\" />"), std::nullopt, false, u"",
             false},
        Case{"SingleQuotesAreNotFound", webConfig("<add key=\"DbServerIp\" value='10.1.2.3' />"),
             std::nullopt, false, u"", false},
        Case{"BlanksInsideTheQuotesAreKept",
             webConfig("<add key=\"DbServerIp\" value=\" 10.1.2.3 \" />"), std::nullopt, false,
             u" 10.1.2.3 ", false},
        Case{"EntryWithoutClosingMarkIsEmpty",
             webConfig("<add key=\"DbServerIp\" value=\"10.1.2.3\">"), std::nullopt, false, u"",
             false},
        Case{"EntrySpreadOverLinesWithTabs",
             webConfig("<add key=\"DbServerIp\"\r\n\tvalue=\"10.1.2.3\"\r\n\t/>"), std::nullopt,
             false, u"10.1.2.3", false},
        Case{"Utf16LittleEndianWithMark", "\xFF\xFE" + utf16(webConfig(kEntryT), false),
             std::nullopt, false, u"10.1.2.3", false},
        Case{"Utf16LittleEndianWithoutMarkIsEmpty", utf16(webConfig(kEntryT), false), std::nullopt,
             false, u"", false},
        Case{"Utf16BigEndianIsEmpty", "\xFE\xFF" + utf16(webConfig(kEntryT), true), std::nullopt,
             false, u"", false},
        Case{"Utf8WithMark", "\xEF\xBB\xBF" + webConfig(kEntryT), std::nullopt, false, u"10.1.2.3",
             false},
        Case{"GbkFileWithAsciiMarkers",
             webConfig("<!-- \xCD\xA3\xB3\xB5\xB3\xA1 \xCA\xFD\xBE\xDD\xBF\xE2 -->\r\n    " +
                       kEntryT),
             std::nullopt, false, u"10.1.2.3", false}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// With neither file and the box clear, the other-node lines replace the list. No database call is
// made, the address is left alone, and initialisation stays shown while cleanup is hidden.
TEST(NodeDetectionPassiveNode, NeitherFileAndClearTellsToUseTheOtherNode) {
  FakeWindow window;
  window.lines = {u"earlier line"};
  FakeDatabase database;
  FakeFiles files;
  Text serverAddress = u"unchanged";
  const Text password = u"pw";

  LogCleanupWorkflow(window, database, files, serverAddress, password).initialiseSystem();

  EXPECT_EQ(window.lines, expected::otherNodeLines());
  EXPECT_TRUE(database.calls.empty());
  EXPECT_EQ(serverAddress, u"unchanged");
  EXPECT_TRUE(window.initVisible);
  EXPECT_FALSE(window.cleanVisible);
}

}  // namespace
}  // namespace workflow_test
