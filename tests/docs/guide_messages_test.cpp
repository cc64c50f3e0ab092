// The operator guide (docs/使用说明.md) explains every line the list can show, in the
// list's own words: a changed message text must be changed in the guide too.
#include <gtest/gtest.h>

#include <string>

#include "guide_blocks.h"
#include "platform/text.h"
#include "workflow/workflow_texts.h"

namespace {

using namespace workflow_texts;

TEST(OperatorGuide, QuotesEveryMessageOfTheListExactly) {
  const std::string guide = guidetest::readFile(guidetest::guidePath());
  ASSERT_FALSE(guide.empty());
  for (const std::u16string_view message :
       {kOtherNode1,           kOtherNode2,     kOtherNode3,     kConnectedLine1,
        kConnectedLine2,       kConnectFailed,  kDataFoundLabel, kDataAfterLabel,
        kDataSizeLabel,        kLogFoundLabel,  kLogAfterLabel,  kLogSizeLabel,
        kLogSizeGigabyteLabel, kCleanupDone,    kCleanupFailed,  kCleanupReasons,
        kCleanupReason1,       kCleanupReason2, kCleanupReason3, kCleanupReason4}) {
    const std::string words = text::toUtf8(message);
    EXPECT_NE(guide.find(words), std::string::npos) << "'" << words << "'";
  }
  for (const std::size_t rule : {kReportRuleLength, kCleanupRuleLength, kConnectRuleLength}) {
    EXPECT_NE(guide.find(std::to_string(rule) + " 个\"-\""), std::string::npos) << rule;
  }
}

}  // namespace
