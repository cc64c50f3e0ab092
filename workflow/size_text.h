#pragma once
// Size texts of the report: a file of n pages of 8 KB as whole MB below 1024 MB,
// else whole GB, truncated ("10MB", "1023MB", "1GB").
#include <cstdint>

#include "platform/text.h"

Text sizeText(int64_t pages);
bool isGigabyteSize(int64_t pages);
// 50 MB or more, counted as sizeText counts: a log the operator is told to
// clean ("小于50M就不要操作了"), and one whose reasons are asked for.
bool isLargeLog(int64_t pages);
