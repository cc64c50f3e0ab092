// How long the window goes without handling an event while a step runs on
// its database thread: the real window (Qt, offscreen) against the stand-in,
// with a probe on its event loop, a 5 ms timer that notes when each tick is
// handled. The longest gap between two ticks is the longest stretch in which
// the window handled nothing; the step's own duration is what the window
// would have been dead for had the step run in the click. Prints figures;
// asserts nothing.
//
//   klt_alive_figures [rounds] [shrink delay ms]     (defaults: 5 and 3000)
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "measure.h"
#include "odbc_db/odbc_model/odbc_model.h"
#include "shell/main_window.h"
#include "tests/support/standin.h"

namespace {

using namespace bench;

constexpr int kProbePeriodMs = 5;
constexpr int kStepLimitMs = 120000;
constexpr int kSettleMs = 300;

// Ticks of a 5 ms timer on the window's thread, as times on the steady clock.
class LoopProbe {
 public:
  LoopProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { ticks_.push_back(Clock::now()); });
  }
  void start() {
    ticks_.assign(1, Clock::now());
    timer_.start(kProbePeriodMs);
  }
  void stop() {
    timer_.stop();
    ticks_.push_back(Clock::now());
  }
  // The longest and the median time between two handled ticks, in ms.
  std::pair<double, double> gaps() const {
    std::vector<double> between;
    for (std::size_t i = 1; i < ticks_.size(); ++i) {
      between.push_back(
          std::chrono::duration<double, std::milli>(ticks_[i] - ticks_[i - 1]).count());
    }
    return {between.empty() ? 0 : *std::max_element(between.begin(), between.end()),
            median(between)};
  }

 private:
  QTimer timer_;
  std::vector<Clock::time_point> ticks_;
};

struct Figures {
  const char* name;
  std::vector<double> longest, medianGap, step;
};

// One window against one stand-in: the web.config on drive T:, then clicks.
class Session {
 public:
  explicit Session(const std::string& scenario) {
    std::string pattern = (std::filesystem::temp_directory_path() / "klt-alive-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    if (folder_.empty() || !standin_.start(scenario)) return;
    const std::string drive = folder_ + "/drive-T";
    std::filesystem::create_directories(drive + "/halvo.quenby.go");
    std::ofstream(drive + "/halvo.quenby.go/web.config")
        << "<configuration><appSettings><add key=\"DbServerIp\" value=\"" << standin_.address()
        << "\" /></appSettings></configuration>\n";
    settings_.driveFolders[u'T'] = drive;
    settings_.databasePassword = text::fromUtf8(standin_.password());
    window_ = std::make_unique<rg_my_main_window>(settings_);
    if (window_->createWindow() != 1) {
      window_.reset();
      return;
    }
    // An operator clicks a window already painted: its first paint (fonts
    // and all) is start-up's, measured by klt_startup_figures, not the step's.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < kSettleMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ~Session() {
    window_.reset();
    standin_.stop();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool ready() const { return window_ != nullptr; }

  // Clicks the visible button and pumps the events until its step has ended,
  // with the probe running; false when it did not end in time.
  bool click(LoopProbe* probe, double& stepMs) {
    auto* top = static_cast<QWidget*>(window_->nativeHandle());
    auto* init = top->findChild<QPushButton*>(QStringLiteral("103"));
    auto* clean = top->findChild<QPushButton*>(QStringLiteral("104"));
    QPushButton* button = clean->isVisible() ? clean : init;
    if (probe != nullptr) probe->start();
    const auto start = Clock::now();
    button->click();
    QElapsedTimer limit;
    limit.start();
    while (window_->stepRunning() && limit.elapsed() < kStepLimitMs) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    stepMs = millisecondsSince(start);
    if (probe != nullptr) probe->stop();
    return !window_->stepRunning();
  }
  bool connected() const { return window_->cleanupButton().isVisible(); }

 private:
  std::string folder_;
  testsupport::Standin standin_;
  Settings settings_;
  std::unique_ptr<rg_my_main_window> window_;
};

const char* const kDatabase =
    "database Maroveldb recovery FULL\n"
    "file MarovelDB data size 1280 used 1000\n"
    "file MarovelDB_log log size 131072 used 130000 active 1408\n";

bool round(Figures& init, Figures& cleanup, int shrinkDelayMs) {
  LoopProbe probe;
  double stepMs = 0;
  Session session(std::string(kDatabase) + "fault statement-delay \"SHRINKFILE\" " +
                  std::to_string(shrinkDelayMs) + "\n");
  if (!session.ready()) return false;
  if (!session.click(&probe, stepMs) || !session.connected()) return false;
  const auto [initLongest, initMedian] = probe.gaps();
  init.longest.push_back(initLongest);
  init.medianGap.push_back(initMedian);
  init.step.push_back(stepMs);
  if (!session.click(&probe, stepMs)) return false;
  const auto [cleanLongest, cleanMedian] = probe.gaps();
  cleanup.longest.push_back(cleanLongest);
  cleanup.medianGap.push_back(cleanMedian);
  cleanup.step.push_back(stepMs);
  return true;
}

void print(const Figures& f) {
  std::printf("  %-44s %9.1f %9.1f %9.1f %12.0f %8.4f\n", f.name, median(f.longest),
              *std::max_element(f.longest.begin(), f.longest.end()), median(f.medianGap),
              median(f.step), median(f.longest) / median(f.step));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int shrinkDelayMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 3000;
  setenv("ODBCSYSINI", testsupport::odbcSysIniDir().c_str(), 0);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  odbcmodel::setDefaultConnectionTimeout(15);

  Figures init{"initialisation, 100 logins", {}, {}, {}};
  const std::string cleanupName =
      "cleanup, shrink delayed " + std::to_string(shrinkDelayMs) + " ms";
  Figures cleanup{cleanupName.c_str(), {}, {}, {}};
  for (int r = 0; r < rounds; ++r) {
    if (!round(init, cleanup, shrinkDelayMs)) {
      std::fprintf(stderr,
                   "alive: round %d failed (no stand-in, no window, or a step that did "
                   "not end or did not connect)\n",
                   r + 1);
      return 1;
    }
  }
  std::printf(
      "window responsiveness while a step runs (Qt offscreen, probe: %d ms timer), "
      "%d rounds\n",
      kProbePeriodMs, rounds);
  std::printf("  %-44s %9s %9s %9s %12s %8s\n", "step", "longest", "longest", "median", "step",
              "longest");
  std::printf("  %-44s %9s %9s %9s %12s %8s\n", "", "gap med", "gap max", "gap", "duration",
              "/ step");
  std::printf("  %-44s %9s %9s %9s %12s %8s\n", "", "(ms)", "(ms)", "(ms)", "med (ms)", "");
  print(init);
  print(cleanup);
  std::printf(
      "  (the step's duration is how long the window stood still when the step ran "
      "in the click)\n");
  return 0;
}
