#include "workflow/size_text.h"

#include "workflow/workflow_texts.h"

namespace {
// Pages of 8 KB: 128 to the MB. Dividing first cannot overflow, and gives the
// same truncated result as pages * 8 / 1024 wherever that one is defined.
int64_t megabytes(int64_t pages) { return pages / 128; }
}  // namespace

bool isGigabyteSize(int64_t pages) { return megabytes(pages) >= 1024; }

bool isLargeLog(int64_t pages) {
  constexpr int64_t kLargeLogMegabytes = 50;
  return megabytes(pages) >= kLargeLogMegabytes;
}

Text sizeText(int64_t pages) {
  const int64_t mb = megabytes(pages);
  if (mb < 1024) return text::decimal(mb) + Text(workflow_texts::kMegabyteUnit);
  return text::decimal(mb / 1024) + Text(workflow_texts::kGigabyteUnit);
}
