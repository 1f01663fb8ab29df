"""Feedback and the AI tools: catalogue, status, usage, the generators, companion and customer
service sessions (/feedback..., /ai-tools/...). The generators answer with canned sample texts and
pictures drawn on the back end; nothing leaves the machine."""

from backend import characters, quota
from backend.common import add_points, newest_first, wallet
from backend.router import ApiError, bad_request, page_of, route

DAILY_LIMIT = 10
CUSTOMER_SERVICE_ANSWERS = {"充值": "充值到账一般在1分钟内，若未到账请提供订单号。", "退款": "退款会在1到3个工作日内原路退回。",
                            "密码": "可以在 设置 > 账号安全 中修改密码。"}


@route("POST", "/feedback", auth="required")
def feedback(req, store):
    content = req.require("content").strip()
    images = req.field("images", [], kind=list) or []
    kind = req.require("type").strip()
    quota.take(store, req.user["id"], "feedback")
    store.insert("feedback", {"user_id": req.user["id"], "type": kind, "content": content,
                              "contact": req.field("contact", kind=str), "images": images[:9],
                              "created_at": store.now()})


@route("GET", "/feedback/types")
def feedback_types(req, store):
    return sorted(store.table("feedback_types"), key=lambda t: t.get("sort_order", 0))


@route("GET", "/ai-tools/list")
def tools(req, store):
    return store.table("ai_tools")


def _tool(store, tool_type):
    tool = next((t for t in store.table("ai_tools") if t["type"] == tool_type), None)
    if tool is None:
        raise bad_request(f"未知的工具 {tool_type}")
    return tool


def _used_today(store, user_id, tool_type):
    today = store.today()
    return sum(1 for r in store.where("ai_usage_records", user_id=user_id, tool_type=tool_type)
               if (r.get("created_at") or "").startswith(today))


@route("GET", "/ai-tools/status")
def status(req, store):
    tool = _tool(store, req.arg("tool_type", "copywriting"))
    used = _used_today(store, req.user["id"], tool["type"]) if req.user else 0
    return {"tool_type": tool["type"], "is_available": tool.get("is_available", True), "queue_count": 0,
            "estimated_wait_seconds": 3, "daily_usage_limit": DAILY_LIMIT, "daily_usage_used": used}


@route("GET", "/ai-tools/usage-records", auth="required")
def usage_records(req, store):
    tool_type = req.arg("tool_type")
    found = [r for r in newest_first(store.where("ai_usage_records", user_id=req.user["id"]))
             if tool_type is None or r["tool_type"] == tool_type]
    return page_of(found, req)


def _use(req, store, tool_type, input_text, output_text):
    """Charges the tool's points, counts the daily limit and writes the usage record."""
    tool = _tool(store, tool_type)
    if req.user.get("vip_level", 0) < tool.get("required_vip_level", 0):
        raise ApiError(403, "该工具需要开通会员")
    if _used_today(store, req.user["id"], tool_type) >= DAILY_LIMIT:
        raise bad_request("今天的使用次数已用完")
    cost = tool.get("cost_value", 0) if tool.get("cost_type") == "points" else 0
    if cost and wallet(store, req.user["id"]).get("points", 0) < cost:
        raise bad_request("积分不足")
    if cost:
        add_points(store, req.user["id"], -cost, f"使用{tool['name']}")
    tool["usage_count"] = tool.get("usage_count", 0) + 1
    record = store.insert("ai_usage_records", {"user_id": req.user["id"], "tool_type": tool_type,
                                               "input_data": characters.prefix(input_text, 200),
                                               "output_data": characters.prefix(output_text, 500),
                                               "cost_points": cost, "status": 1, "created_at": store.now()})
    return record["id"], cost


@route("POST", "/ai-tools/copywriting/generate", auth="required")
def copywriting(req, store):
    # The writing tool sends its topic as one "context" text instead of a list of keywords; the
    # general assistant sends one message that way, under the type "AI助手", and gets an answer.
    context = req.field("context", kind=str)
    if context is not None and "keywords" not in req.json:
        if req.field("type", kind=str) == "AI助手":
            if not context.strip():
                raise bad_request("请输入内容")
            text = f"关于「{characters.prefix(context.strip(), 40)}」：这是全能 AI 助手的示例回答，祝你游戏愉快！"
            record_id, cost = _use(req, store, "copywriting", context, text)
            return {"id": record_id, "content": text, "alternatives": [], "cost_points": cost}
        keywords = [context.strip()] if context.strip() else []
    else:
        keywords = [k for k in req.require("keywords", list) if isinstance(k, str) and k.strip()]
    if not keywords:
        raise bad_request("请至少输入一个关键词")
    topic = "、".join(keywords[:5])
    text = f"围绕「{topic}」：先把基本功练扎实，再和固定队友磨合配合，每局结束复盘一个细节，上分自然水到渠成。"
    alternatives = [f"{topic}？三个小技巧带你稳步上分。", f"今天聊聊{topic}，欢迎在评论区交流心得。"]
    record_id, cost = _use(req, store, "copywriting", topic, text)
    return {"id": record_id, "content": text, "alternatives": alternatives, "cost_points": cost}


@route("POST", "/ai-tools/image/generate", auth="required")
def image(req, store):
    prompt = req.require("prompt").strip()
    record_id, cost = _use(req, store, "image_gen", prompt, "")
    return {"id": record_id, "image_url": store.picture(f"cover-ai-{record_id}-1024x1024"),
            "thumbnail_url": store.picture(f"cover-ai-{record_id}-256x256"), "cost_points": cost}


@route("POST", "/ai-tools/strategy/generate", auth="required")
def strategy(req, store):
    game = store.get("games", req.require("game_id", int), "游戏")
    kind = req.require("type").strip()
    text = f"{game['name']}上手攻略：第一步熟悉地图与资源点，第二步固定两到三个拿手角色，第三步每局复盘一次关键团战。"
    record_id, cost = _use(req, store, "strategy", f"{game['name']} {kind}", text)
    return {"id": record_id, "title": f"{game['name']}攻略", "content": text, "tags": [game.get("category", "攻略")],
            "cost_points": cost}


@route("POST", "/ai-tools/data-analysis/analyze", auth="required")
def analysis(req, store):
    # The match analysis names its kind "analysis_type" and the match in "user_game_data".
    kind = req.field("data_type", kind=str) or req.require("analysis_type")
    match = req.field("user_game_data", kind=str)
    summary = f"对局 {characters.prefix(match.strip(), 20)}：近一周胜率稳步上升。" if match else "近一周胜率稳步上升。"
    insights = ["残局处理出色", "前期经济略弱"]
    recommendations = ["多练习道具投掷", "开局与队友沟通分路"]
    record_id, cost = _use(req, store, "data_analysis", kind.strip(), summary)
    return {"id": record_id, "summary": summary, "insights": insights, "recommendations": recommendations,
            "key_moments": "\n".join(insights), "suggestions": "\n".join(recommendations),
            "charts_data": {"win_rate": "55%"}, "cost_points": cost}


# ---- companion ------------------------------------------------------------------------------------

@route("POST", "/ai-tools/companion/session/create", auth="required")
def companion(req, store):
    return store.insert("ai_companion_sessions", {"user_id": req.user["id"],
                                                  "companion_type": req.require("companion_type").strip(),
                                                  "status": 1, "started_at": store.now(), "duration_minutes": 0,
                                                  "cost_points": 0})


@route("POST", "/ai-tools/companion/session/{id:int}/end", auth="required")
def end_companion(req, store):
    session = store.get_owned("ai_companion_sessions", req.params["id"], req.user["id"], "会话")
    if session["status"] != 1:
        raise bad_request("会话已结束")
    session.update(status=2, ended_at=store.now())


@route("GET", "/ai-tools/companion/sessions", auth="required")
def companion_sessions(req, store):
    return page_of(newest_first(store.where("ai_companion_sessions", user_id=req.user["id"]), "started_at"), req)


# ---- customer service -----------------------------------------------------------------------------

@route("POST", "/ai-tools/customer-service/session/create", auth="required")
def customer_service(req, store):
    session = store.insert("ai_service_sessions", {"user_id": req.user["id"],
                                                   "category": req.field("issue_type", "other", kind=str) or "other",
                                                   "status": 0, "created_at": store.now(), "updated_at": store.now()})
    store.insert("ai_service_messages", {"session_id": session["id"], "sender_type": "ai",
                                         "content": "您好，我是智能客服，请问有什么可以帮您？", "created_at": store.now()})
    return session


@route("POST", "/ai-tools/customer-service/message/send", auth="required")
def ask(req, store):
    session = store.get_owned("ai_service_sessions", req.require("session_id", int), req.user["id"], "会话")
    if session["status"] == 2:
        raise bad_request("会话已结束")
    content = characters.prefix(req.require("content").strip(), 500)
    quota.take(store, req.user["id"], "message")
    store.insert("ai_service_messages", {"session_id": session["id"], "sender_type": "user", "content": content,
                                         "created_at": store.now()})
    answer = next((text for word, text in CUSTOMER_SERVICE_ANSWERS.items() if word in content),
                  "已收到您的问题，我们会尽快处理，也可以在 我的 > 帮助中心 查看常见问题。")
    session.update(status=1, updated_at=store.now())
    return store.insert("ai_service_messages", {"session_id": session["id"], "sender_type": "ai", "content": answer,
                                                "created_at": store.now()})


@route("GET", "/ai-tools/customer-service/session/{id:int}/messages", auth="required")
def service_messages(req, store):
    session = store.get_owned("ai_service_sessions", req.params["id"], req.user["id"], "会话")
    return page_of(store.where("ai_service_messages", session_id=session["id"]), req, default_size=50)


@route("POST", "/ai-tools/customer-service/session/{id:int}/complete", auth="required")
def rate_service(req, store):
    session = store.get_owned("ai_service_sessions", req.params["id"], req.user["id"], "会话")
    rating = req.require("rating", int)
    if not 1 <= rating <= 5:
        raise bad_request("评分应在1到5之间")
    session.update(status=2, satisfaction=rating, updated_at=store.now())
