/*
 * Builds the single Windows hint line: cmdkey with the tool's credential target.
 */
#include "shell/password_hint.h"
#include "shell/settings/settings_win32.h"

namespace password_hint {

std::vector<Text> passwordHint() {
  return {Text(kCredentialBefore) + Text(win32_settings::kCredentialTarget) +
          Text(kCredentialAfter)};
}

}  // namespace password_hint
