#pragma once
// Where the operator sets the database password on this platform, as the
// list shows it after "没有设置数据库登录密码" (workflow/reason_texts.h). The
// names come from the settings readers, so the hint names what they read.
#include <string_view>

#include "platform/text.h"

namespace password_hint {

// POSIX: the password file in the tool's settings folder, or the variable.
inline constexpr std::u16string_view kFileBefore = u"把密码写在 ";
inline constexpr std::u16string_view kFileAfter = u" 的第一行（chmod 600），或设置环境变量 ";
// When neither XDG_CONFIG_HOME nor HOME names the folder.
inline constexpr std::u16string_view kDefaultFolder = u"~/.config/kestrun-log-tool";
// Windows: the generic credential, for the account that runs the tool.
inline constexpr std::u16string_view kCredentialBefore = u"用运行本工具的账户执行 cmdkey /generic:";
inline constexpr std::u16string_view kCredentialAfter = u" /user:sa /pass";

// password_hint_posix.cpp, password_hint_win32.cpp.
Text passwordHint();

}  // namespace password_hint
