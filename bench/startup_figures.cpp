// Time from process start to the window shown, for kestrun-log-tool on Qt's
// offscreen platform and on xcb under Xvfb, runs of the two alternating.
// Prints figures and their ratio; asserts nothing.
//
//   klt_startup_figures <kestrun-log-tool> <runs> [<Xvfb display, e.g. :99>]
// The tool's settings come from this process's environment (XDG_CONFIG_HOME,
// KESTRUN_DATABASE_PASSWORD); bench/run-figures.sh sets them up.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "measure.h"
#include "shown_launch.h"

namespace {

using namespace bench;

constexpr int kTimeoutMs = 30000;

struct Platform {
  const char* name;
  std::vector<std::string> environment;
  double first = -1;  // the first run, not counted: caches may still be filling
  std::vector<double> ms;
};

// This process's environment without the display choice, plus `extra`.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
        name == "KLT_REPORT_SHOWN") {
      continue;
    }
    out.push_back(entry);
  }
  out.push_back("KLT_REPORT_SHOWN=1");
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

bool runOnce(const std::string& tool, Platform& p, bool counted) {
  const Launch l = launchUntilShown(tool, p.environment, kTimeoutMs);
  if (l.msToShown < 0) {
    std::fprintf(stderr, "%s: no window shown; the tool wrote:\n%s\n", p.name, l.output.c_str());
    return false;
  }
  if (counted) {
    p.ms.push_back(l.msToShown);
  } else {
    p.first = l.msToShown;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <kestrun-log-tool> <runs> [<Xvfb display>]\n", argv[0]);
    return 2;
  }
  const std::string tool = argv[1];
  const int runs = std::max(1, std::atoi(argv[2]));
  std::vector<Platform> platforms;
  platforms.push_back({"offscreen", environmentWith({"QT_QPA_PLATFORM=offscreen"}), -1, {}});
  if (argc > 3) {
    platforms.push_back(
        {"Xvfb (xcb)",
         environmentWith({"QT_QPA_PLATFORM=xcb", std::string("DISPLAY=") + argv[3]}),
         -1,
         {}});
  }

  for (Platform& p : platforms) {
    if (!runOnce(tool, p, false)) return 1;
  }
  for (int r = 0; r < runs; ++r) {
    for (size_t i = 0; i < platforms.size(); ++i) {
      // Alternate which platform goes first.
      Platform& p = platforms[(r + i) % platforms.size()];
      if (!runOnce(tool, p, true)) return 1;
    }
  }

  std::printf("Start to window shown (process start to first expose painted), %d runs each\n",
              runs);
  std::printf("  %-24s %11s %11s %11s %11s\n", "", "median", "min", "max", "first run");
  for (const Platform& p : platforms) {
    std::printf("  %-24s %8.1f ms %8.1f ms %8.1f ms %8.1f ms\n", p.name, median(p.ms), least(p.ms),
                *std::max_element(p.ms.begin(), p.ms.end()), p.first);
  }
  if (platforms.size() == 2) {
    const Platform &off = platforms[0], &xcb = platforms[1];
    std::printf("  %-24s %8.2f x  %8.2f x\n", "ratio Xvfb / offscreen",
                median(xcb.ms) / median(off.ms), least(xcb.ms) / least(off.ms));
  }
  return 0;
}
