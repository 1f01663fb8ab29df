#pragma once

#include <string>
#include <string_view>

class NetworkError;

// What a failure says to the user, where a screen puts its own words first.

// The message after a screen's own words for what failed ("设置保存失败: "): one prefix, so the
// screen's words take the place of the error's own "网络错误: " or "数据解析失败: ", and the cause
// follows ("设置保存失败: 无法连接到服务器"). Every message that puts words before an error is made
// here.
std::string messageAfter(std::string_view whatFailed, const NetworkError& error);

// A server error whose reply refused the request by its HTTP status: a 4xx other than "try later"
// (408, 429). Asking again unchanged gets the same answer. The envelope's own codes are the back
// end's and say nothing of this ("服务器开小差了" may come with any of them).
bool isRefusal(const NetworkError& error);
