#pragma once
// Where the operator sets the database password on this platform, as the
// list shows it after "没有设置数据库登录密码" (workflow/reason_texts.h). The
// names come from the settings readers, so the hint names what they read.
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace password_hint {

// POSIX: the password file in the tool's settings folder, or the variable.
inline constexpr std::u16string_view kFileBefore = u"把密码写进 ";
inline constexpr std::u16string_view kFileAfter = u"（只许本人读写：chmod 600）";
inline constexpr std::u16string_view kVariable = u"或者设置环境变量 ";
// When neither XDG_CONFIG_HOME nor HOME names the folder.
inline constexpr std::u16string_view kDefaultFolder = u"~/.config/kestrun-log-tool";
// Windows: the generic credential, for the account that runs the tool.
inline constexpr std::u16string_view kCredentialBefore = u"用运行本工具的账户执行 cmdkey /generic:";
inline constexpr std::u16string_view kCredentialAfter = u" /user:sa /pass";

// One reason line each (password_hint_posix.cpp, password_hint_win32.cpp).
std::vector<Text> passwordHint();

}  // namespace password_hint
