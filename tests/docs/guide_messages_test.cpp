// The operator guide (docs/使用说明.md) explains every line the list can show, in the
// list's own words: a changed message text must be changed in the guide too.
#include <gtest/gtest.h>

#include <string>

#include "guide_blocks.h"
#include "platform/text.h"
#include "workflow/reason_texts.h"
#include "workflow/workflow_texts.h"

namespace {

using namespace workflow_texts;

// Checks each main-list message constant against the guide's raw text. The list is written out by
// hand, so a new constant in workflow_texts is not checked until it is added here.
TEST(OperatorGuide, QuotesEveryMessageOfTheListExactly) {
  // The guide is read as bytes and searched byte for byte. A quote therefore matches only if the
  // guide holds exactly the same characters in UTF-8 as the tool shows.
  const std::string guide = guidetest::readFile(guidetest::guidePath());
  // Stops the test here if the guide is missing or unreadable. Otherwise the test would go on to
  // report one failure per message against an empty string.
  ASSERT_FALSE(guide.empty());
  // Every message must appear somewhere in the guide. Order, position and repeats are not checked.
  for (const std::u16string_view message :
       {kOtherNode1,           kOtherNode2,     kOtherNode3,     kConnectedLine1,
        kConnectedLine2,       kConnectFailed,  kDataFoundLabel, kDataAfterLabel,
        kDataSizeLabel,        kLogFoundLabel,  kLogAfterLabel,  kLogSizeLabel,
        kLogSizeGigabyteLabel, kCleanupDone,    kCleanupFailed,  kCleanupReasons,
        kCleanupReason1,       kCleanupReason2, kCleanupReason3, kCleanupReason4}) {
    // The constants are UTF-16 views. They are converted to UTF-8 so they can be compared with the
    // guide's bytes.
    const std::string words = text::toUtf8(message);
    // Printing the quote on failure names the exact text the guide lacks.
    EXPECT_NE(guide.find(words), std::string::npos) << "'" << words << "'";
  }
  // The separator rules are checked by their dash count, not by quoting the rule line itself.
  for (const std::size_t rule : {kReportRuleLength, kCleanupRuleLength, kConnectRuleLength}) {
    // Builds the count as the guide writes it. If a rule length were 40, the search string would
    // be `40 个"-"`, and a guide saying 39 would fail for that rule.
    EXPECT_NE(guide.find(std::to_string(rule) + " 个\"-\""), std::string::npos) << rule;
  }
}

// The reason lines, piece by piece where a line has a part of its own (an
// address, a path, the server's text).
TEST(OperatorGuide, QuotesEveryReasonLineExactly) {
  using namespace reason_texts;
  // Reads the guide afresh for this test, with the same byte-for-byte search as above.
  const std::string guide = guidetest::readFile(guidetest::guidePath());
  ASSERT_FALSE(guide.empty());
  // Lines with a variable part come in pieces, such as Before/Middle/After. Each piece is searched
  // on its own, so they need not sit next to each other or in that order in the guide.
  for (const std::u16string_view piece : {kNoAddressBefore,
                                          kNoAddressInFile,
                                          kNoAddress,
                                          kNoPassword,
                                          kPasswordHintLead,
                                          kLoginRefused,
                                          kDatabaseUnavailable,
                                          kLoginTimeoutBefore,
                                          kLoginTimeoutAfter,
                                          kServerNotFoundBefore,
                                          kServerNotFoundMiddle,
                                          kServerNotFoundAfter,
                                          kDriverOrTls,
                                          kServerAnswer,
                                          kRecoveryFull,
                                          kRecoverySimple,
                                          kRecoveryOtherBefore,
                                          kRecoveryOtherAfter,
                                          kRecoveryUnknown,
                                          kStillLargeLead,
                                          kLargeLead,
                                          kEndInUse,
                                          kWaitNothingAtStart,
                                          kWaitCheckpointAtStart,
                                          kWaitLogBackupAtStart,
                                          kWaitLogBackupAfter,
                                          kWaitBackupOrRestore,
                                          kWaitTransaction,
                                          kWaitMirroring,
                                          kWaitReplication,
                                          kWaitSnapshot,
                                          kWaitLogScan,
                                          kWaitReplica,
                                          kWaitOldestPage,
                                          kWaitTransient,
                                          kWaitXtpCheckpoint,
                                          kWaitOther,
                                          kTransactionSession,
                                          kTransactionLogin,
                                          kTransactionHost,
                                          kTransactionProgram,
                                          kTransactionBegin,
                                          kTransactionAge,
                                          kEmptyValue,
                                          kNoOpenTransaction,
                                          kLastLogBackupNever,
                                          kLastLogBackupAt,
                                          kChainBrokenBefore,
                                          kChainBrokenAfter,
                                          kCleanupInterrupted,
                                          kCannotReadOldServer,
                                          kCannotRead,
                                          kCannotReadNoRow,
                                          kSizeUnreadable,
                                          kSizeQueryFailed,
                                          kSizeNoRow}) {
    // The conversion is the same as in the first test, since the reason constants are UTF-16 as
    // well.
    const std::string words = text::toUtf8(piece);
    // A match anywhere in the guide counts, including inside a longer sentence.
    EXPECT_NE(guide.find(words), std::string::npos) << "'" << words << "'";
  }
}

}  // namespace
