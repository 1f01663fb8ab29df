"""The creator dashboard's help page (/cs/help/creator), which the dashboard's help link opens in
the system browser."""

import html

from backend.router import Reply, route

HELP_TOPICS = (
    ("收益从哪里来", "直播礼物、付费内容和活动奖励计入收益，按月汇总在收益趋势里。"),
    ("如何提现", "可提现余额满100元即可申请提现，1至3个工作日到账。"),
    ("数据多久更新", "看板数据每小时更新一次，当日收益在次日零点结算。"),
    ("遇到问题", "可在“我的”页联系在线客服，或发送邮件至客服邮箱。"),
)


@route("GET", "/cs/help/creator", auth="none", root=True)
def creator_help(req, store):
    sections = "".join(f"<h2>{html.escape(title)}</h2><p>{html.escape(text)}</p>" for title, text in HELP_TOPICS)
    page = ('<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>创作者帮助中心</title></head>'
            f"<body><h1>创作者帮助中心</h1>{sections}</body></html>")
    return Reply(200, page.encode("utf-8"), content_type="text/html; charset=utf-8")
