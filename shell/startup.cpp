/*
 * Runs the program: runProgram loads the settings, builds the startup object and runs it, turning
 * a refusal of the settings or any exception into one error box and -1.
 */
#include "shell/startup.h"

#include <exception>
#include <system_error>
#include <utility>

#include "shell/window_texts.h"

const ClassInfo rg_startup_class::kClassInfo{"rg_startup_class", &Application::kClassInfo};

int32_t rg_startup_class::run() {
  // The settings' notice is shown modally before the window exists, so the operator reads it
  // first.
  if (!notice_.text.empty()) {
    showMessage(notice_.warning ? MessageIcon::warning : MessageIcon::information,
                Text(window_texts::kProgramName), notice_.text);
  }
  if (mainWindow_.createWindow() != 1) return -1;
  return runMessageLoop();
}

namespace {

// "俘获到异常,代码值为: %d, 描述为: %s" with the code and the description filled in.
Text startupErrorText(int64_t code, const Text& description) {
  Text message(window_texts::kStartupErrorFormat);
  // Replaces only the first occurrence of each placeholder; a format without it stays as is.
  const auto fill = [&message](TextView placeholder, const Text& value) {
    const auto at = message.find(placeholder);
    if (at != Text::npos) message.replace(at, placeholder.size(), value);
  };
  fill(u"%d", text::decimal(code));
  fill(u"%s", description);
  return message;
}

}  // namespace

int runProgram() {
  Settings settings;
  Text refusal;
  StartNotice notice;
  Text message;
  try {
    if (loadSettings(settings, refusal, notice) != 1) {
      // Code 0, with the refusal after a line break, so its problem lines start below the
      // description.
      message = startupErrorText(0, u'\n' + refusal);
    } else {
      rg_startup_class startup(settings, std::move(notice));
      return startup.run();
    }
  } catch (const std::system_error& e) {
    message = startupErrorText(e.code().value(), text::fromUtf8(e.what()));
  } catch (const std::exception& e) {
    message = startupErrorText(0, text::fromUtf8(e.what()));
  } catch (...) {
    message = Text(window_texts::kStartupErrorUnknown);
  }
  Application::showMessage(Application::MessageIcon::error,
                           Text(window_texts::kStartupErrorCaption), message);
  return -1;
}
