#pragma once

// The kinds of content a user can report, in the order the report form offers them.
enum class ReportContentType { post, comment, user, message };

// "帖子", "评论", "用户" or "消息".
const char* title(ReportContentType type);
