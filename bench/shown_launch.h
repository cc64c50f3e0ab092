#pragma once
// Starts kestrun-log-tool with KLT_REPORT_SHOWN=1 and times it from just
// before the start to the moment it reports its window shown (the Qt shell
// prints the steady clock then, and quits).
#include <string>
#include <vector>

namespace bench {

struct Launch {
  double msToShown = -1;  // -1: no report, a timeout or a failed exit
  std::string output;     // the tool's stderr, for diagnostics
};

// `environment`: the child's whole environment, "NAME=value" each.
Launch launchUntilShown(const std::string& tool, const std::vector<std::string>& environment,
                        int timeoutMs);

}  // namespace bench
