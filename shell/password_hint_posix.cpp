/*
 * Builds the two POSIX hint lines: the password file's path inside the settings folder, falling
 * back to the default folder's name, and the environment variable.
 */
#include <string>

#include "shell/password_hint.h"
#include "shell/settings/settings_posix.h"

namespace password_hint {

std::vector<Text> passwordHint() {
  const std::string folder = posix_settings::settingsFolder();
  const Text shownFolder = folder.empty() ? Text(kDefaultFolder) : text::fromUtf8(folder);
  return {Text(kFileBefore) + shownFolder + u"/" +
              text::fromUtf8(posix_settings::kPasswordFileName) + Text(kFileAfter),
          Text(kVariable) + text::fromUtf8(posix_settings::kPasswordVariable)};
}

}  // namespace password_hint
