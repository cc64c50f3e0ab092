#pragma once
// Texts of the settings readers that the operator reads: in the box before the
// main window (Linux: the lines of the file the tool can't use and the missing
// telephone number; Windows: the missing number) or in the failed-start box
// (Windows: the lines of the file), and on stderr (Linux). Each "{}" is filled
// in, in order, by fill().
#include <initializer_list>
#include <string_view>

#include "platform/text.h"

namespace settings_texts {

// A line of the settings file the tool can't use: the file, the line number,
// then one of the problems below.
inline constexpr std::u16string_view kLineProblem = u"设置文件 {} 第 {} 行：{}";
inline constexpr std::u16string_view kNotKeyValue = u"不是“名称 = 值”的格式";
inline constexpr std::u16string_view kNotSection = u"以 [ 开头的行只能是节名，写成 [名称]";
inline constexpr std::u16string_view kZeroByte = u"含有零字节，请把文件保存为 UTF-8 编码";
inline constexpr std::u16string_view kNoKey = u"“=”前面没有设置项的名称";
inline constexpr std::u16string_view kUnknownKey = u"未知的设置项 {}";
inline constexpr std::u16string_view kAlreadySet = u"{} 已在第 {} 行设置过";
inline constexpr std::u16string_view kNoValue = u"{} 没有值";
// Linux.
inline constexpr std::u16string_view kDriveNotAbsolute = u"{} 必须是以 / 开头的完整路径";
inline constexpr std::u16string_view kPasswordRefusedPosix =
    u"databasePassword 不能写在设置文件中，请写在同一文件夹的 database-password 文件"
    u"（权限 600）或环境变量 KESTRUN_DATABASE_PASSWORD 中";
// Windows.
inline constexpr std::u16string_view kBackendValue = u"backend 只能是 ado 或 odbc，现在是“{}”";
inline constexpr std::u16string_view kPasswordRefusedWin32 =
    u"databasePassword 不能写在设置文件中，请用 cmdkey /generic:kestrun-log-tool /user:sa /pass"
    u" 保存在 Windows 凭据管理器中";

// No telephone number for the caption: the settings file where it is set.
inline constexpr std::u16string_view kPhoneNumberNotSet =
    u"未设置联系电话（supportPhoneNumber），请在 {} 中设置";

// `format` with each "{}" replaced by the next of `values`; a "{}" without a
// value stays.
Text fill(TextView format, std::initializer_list<TextView> values);

}  // namespace settings_texts
