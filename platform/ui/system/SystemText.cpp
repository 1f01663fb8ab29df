/*
 * Picks between Chinese and English wording by the current locale, and builds short explanations
 * for errno values on top of that choice. The locale is asked on each call, so no wording is
 * cached.
 */
#include "platform/ui/system/SystemText.h"

#include <cerrno>

#include "platform/core/Locale.h"

namespace ui {

// Matches on the prefix, so identifiers such as "zh-Hans" and "zh_CN" both get Chinese.
std::string systemText(const char* chinese, const char* english) {
    return core::Locale::current().identifier().starts_with("zh") ? chinese : english;
}

// Numbers without a case of their own still get a general sentence, so the result can be shown as
// it is.
std::string fileFailureText(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC: return systemText("存储空间不足", "There is not enough space");
    case EDQUOT: return systemText("存储配额已用完", "The storage quota is used up");
    case EACCES:
    case EPERM: return systemText("没有访问权限", "Access is not allowed");
    case EROFS: return systemText("存储位置只读", "The storage is read-only");
    case ENOTDIR: return systemText("该位置不是文件夹", "The location is not a folder");
    case EISDIR: return systemText("目标是一个文件夹", "The target is a folder");
    case ENOENT: return systemText("文件或文件夹不存在", "The file or folder does not exist");
    case ENAMETOOLONG: return systemText("文件名过长", "The file name is too long");
    case EMFILE:
    case ENFILE: return systemText("打开的文件过多", "Too many files are open");
    case EIO: return systemText("读写出错", "The storage could not be read or written");
    default: return systemText("文件操作失败", "The file operation failed");
    }
}

} // namespace ui
