/*
 * Gives the Chinese label of a reportable content type, or empty text for other values.
 */
#include "Models/ReportContentType.h"

const char* title(ReportContentType type) {
    switch (type) {
    case ReportContentType::post: return "帖子";
    case ReportContentType::comment: return "评论";
    case ReportContentType::user: return "用户";
    case ReportContentType::message: return "消息";
    }
    return "";
}
