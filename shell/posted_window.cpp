#include "shell/posted_window.h"

#include <memory>

#include "platform/event.h"

namespace {

// Shared by the waiting thread and the posted closure, so that whichever
// goes last frees it.
struct Reply {
  platform::Event done;
};

// Sets the reply's event when the closure that holds it is destroyed: after
// it ran, or when the queue dropped it unrun.
class ReplyOnRelease {
 public:
  explicit ReplyOnRelease(std::shared_ptr<Reply> reply) : reply_(std::move(reply)) {}
  ~ReplyOnRelease() { reply_->done.set(); }
  ReplyOnRelease(const ReplyOnRelease&) = delete;
  ReplyOnRelease& operator=(const ReplyOnRelease&) = delete;

 private:
  std::shared_ptr<Reply> reply_;
};

}  // namespace

void PostedWindow::callAndWait(ClosureQueue::Closure call) {
  auto reply = std::make_shared<Reply>();
  auto release = std::make_shared<ReplyOnRelease>(reply);
  uiThread_.post([call = std::move(call), release = std::move(release)] { call(); });
  reply->done.wait();
}

int32_t PostedWindow::appendLine(const Text& line) {
  int32_t index = -1;
  // `line` and `index` outlive the call: this thread waits until it is gone.
  callAndWait([this, &line, &index] { index = window_.appendLine(line); });
  return index;
}

void PostedWindow::clearList() {
  uiThread_.post([&window = window_] { window.clearList(); });
}

bool PostedWindow::fitsOneLine(const Text& line) {
  bool fits = true;
  callAndWait([this, &line, &fits] { fits = window_.fitsOneLine(line); });
  return fits;
}

void PostedWindow::showLine(int32_t index) {
  uiThread_.post([&window = window_, index] { window.showLine(index); });
}

void PostedWindow::hideInitButton() {
  uiThread_.post([&window = window_] { window.hideInitButton(); });
}

void PostedWindow::showCleanButton() {
  uiThread_.post([&window = window_] { window.showCleanButton(); });
}
