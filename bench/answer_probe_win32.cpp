// How long the Windows tool's window takes to answer while a step runs, as
// Windows itself tells a hung window: another process sends WM_NULL through
// SendMessageTimeout(SMTO_ABORTIFHUNG | SMTO_NORMAL) every period and notes
// when each call comes back. Run by bench/wine-answer-figures.sh beside the
// tool, on the same Wine desktop.
//
//   klt-answer-probe [period ms] [timeout ms]        (defaults: 15 and 5000)
//
// It finds the tool's top window (class KestrunLogToolForm, up to 60 s), then
// for 系统初始化 and 立即清理日志 in turn: starts the probe on a thread of its
// own, presses the button (BM_CLICK, posted as a click is queued), waits for
// the step's end and stops the probe. A step has ended when the window
// answers and shows the step's result with its buttons enabled again: after
// 系统初始化 the 立即清理日志 button, after 立即清理日志 a first line of the
// list other than before. That holds for a window that runs the step in the
// click as for one that runs it on a thread, so both builds are measured
// alike. Prints one line a step and closes the window:
//
//   STEP step_ms=… calls=… unanswered=… longest_ms=… median_ms=…
//
// An answer's time runs from the send of its call, or, after calls that got
// none (timed out, or refused at once for a hung window), from the send of the
// first of them: the time the window was asked and did not answer. Asserts
// nothing; exit code 1 when there is no window or a step does not end.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/thread.h"

namespace {

constexpr int kInitButtonId = 103;
constexpr int kCleanButtonId = 104;
constexpr int kOutputListId = 101;
constexpr int kWindowWaitMs = 60000;
constexpr int kStepLimitMs = 180000;
constexpr int kCheckPeriodMs = 20;

double nowMs() {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / perMs;
}

struct Call {
  double sent, back;
  bool answered;
};

// Calls WM_NULL on the window every period until told to stop; the calls are
// read once the thread has ended.
class Probe {
 public:
  Probe(HWND window, int periodMs, int timeoutMs)
      : window_(window), periodMs_(periodMs), timeoutMs_(timeoutMs) {}

  bool start() { return thread_.start(&Probe::run, this); }
  void stop() {
    stop_.store(true);
    thread_.join();
  }
  const std::vector<Call>& calls() const { return calls_; }

 private:
  static void run(void* self) { static_cast<Probe*>(self)->loop(); }
  void loop() {
    while (!stop_.load()) {
      const double sent = nowMs();
      DWORD_PTR result = 0;
      const bool answered =
          SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                              static_cast<UINT>(timeoutMs_), &result) != 0;
      const double back = nowMs();
      calls_.push_back({sent, back, answered});
      const double next = sent + periodMs_;
      if (back < next) Sleep(static_cast<DWORD>(next - back));
    }
  }

  HWND window_;
  int periodMs_, timeoutMs_;
  std::atomic<bool> stop_{false};
  platform::Thread thread_;
  std::vector<Call> calls_;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One line: the step's duration and its answer times (see the head).
void print(const char* step, double stepMs, const std::vector<Call>& calls) {
  std::vector<double> waits;
  int unanswered = 0;
  double askedSince = -1;  // the send of the first call still without an answer
  for (const Call& c : calls) {
    if (askedSince < 0) askedSince = c.sent;
    if (!c.answered) {
      ++unanswered;
      continue;
    }
    waits.push_back(c.back - askedSince);
    askedSince = -1;
  }
  const double longest = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
  std::printf("%s step_ms=%.1f calls=%zu unanswered=%d longest_ms=%.1f median_ms=%.2f\n", step,
              stepMs, calls.size(), unanswered, longest, median(waits));
  std::fflush(stdout);
}

// Sent with the same test as the probe's, so a window in a step never holds
// this thread for long; false when it did not answer.
bool ask(HWND to, UINT message, WPARAM w, LPARAM l, LRESULT& answer) {
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(to, message, w, l, SMTO_ABORTIFHUNG | SMTO_NORMAL, 5000, &result) == 0) {
    return false;
  }
  answer = static_cast<LRESULT>(result);
  return true;
}

// The list's first line; false when the window did not answer.
bool firstLine(HWND list, std::wstring& line) {
  LRESULT length = 0;
  if (!ask(list, LB_GETTEXTLEN, 0, 0, length)) return false;
  if (length == LB_ERR) {
    line.clear();
    return true;
  }
  std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
  LRESULT copied = 0;
  if (!ask(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text.data()), copied)) return false;
  line.assign(text.data(), copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
  return true;
}

enum class Step { initialise, cleanup };

// The step's result is shown, its buttons are enabled and the window answers.
bool ended(Step step, HWND clean, HWND list, const std::wstring& lineBefore) {
  if (!IsWindowVisible(clean) || !IsWindowEnabled(clean)) return false;
  if (step == Step::initialise) {
    LRESULT ignored = 0;
    return ask(clean, WM_NULL, 0, 0, ignored);
  }
  std::wstring line;
  return firstLine(list, line) && line != lineBefore;
}

// Presses the step's button with the probe running; false when the step did
// not end in time.
bool measure(const char* name, Step step, HWND window, int periodMs, int timeoutMs) {
  const HWND button = GetDlgItem(window, step == Step::initialise ? kInitButtonId : kCleanButtonId);
  const HWND clean = GetDlgItem(window, kCleanButtonId);
  const HWND list = GetDlgItem(window, kOutputListId);
  std::wstring lineBefore;
  if (button == nullptr || clean == nullptr || list == nullptr || !firstLine(list, lineBefore)) {
    std::fprintf(stderr, "answer-probe: the window has not its controls\n");
    return false;
  }
  Probe probe(window, periodMs, timeoutMs);
  if (!probe.start()) return false;
  const double clicked = nowMs();
  PostMessageW(button, BM_CLICK, 0, 0);
  bool done = false;
  while (!done && nowMs() - clicked < kStepLimitMs) {
    done = ended(step, clean, list, lineBefore);
    if (!done) Sleep(kCheckPeriodMs);
  }
  const double stepMs = nowMs() - clicked;
  probe.stop();
  if (!done) {
    std::fprintf(stderr, "answer-probe: %s did not end in %d s\n", name, kStepLimitMs / 1000);
    return false;
  }
  print(name, stepMs, probe.calls());
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int periodMs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 15;
  const int timeoutMs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5000;
  HWND window = nullptr;
  for (double start = nowMs(); window == nullptr && nowMs() - start < kWindowWaitMs;) {
    window = FindWindowW(L"KestrunLogToolForm", nullptr);
    if (window == nullptr) Sleep(100);
  }
  if (window == nullptr) {
    std::fprintf(stderr, "answer-probe: no window of the tool in %d s\n", kWindowWaitMs / 1000);
    return 1;
  }
  // The window is shown before its first paint; let it settle as an operator would.
  Sleep(1000);
  const bool measured = measure("initialisation", Step::initialise, window, periodMs, timeoutMs) &&
                        measure("cleanup", Step::cleanup, window, periodMs, timeoutMs);
  PostMessageW(window, WM_CLOSE, 0, 0);
  return measured ? 0 : 1;
}
