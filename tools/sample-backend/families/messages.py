"""Conversations, messages and message notifications (/message/...)."""

from backend import characters, quota
from backend.common import user_brief
from backend.router import ApiError, bad_request, bounded, page_of, route

MESSAGE_LIMIT = 1000


def _mine(req, store, conversation_id):
    conversation = store.get("conversations", conversation_id, "会话")
    if req.user["id"] not in conversation.get("user_ids", []):
        raise ApiError(404, "会话不存在")
    return conversation


def _reads(store):
    """(user, conversation) -> id of the last message the user has seen."""
    return store.bag("conversation_reads", lambda: {(r["user_id"], r["conversation_id"]): r["last_read_id"]
                                                    for r in store.table("conversation_reads")})


def message_view(store, message):
    view = dict(message)
    sender = user_brief(store, message["sender_id"])
    view.update(sender=sender, sender_avatar=sender.get("avatar"))
    return view


def conversation_view(store, conversation, user_id):
    partner_id = next((u for u in conversation["user_ids"] if u != user_id), user_id)
    partner = user_brief(store, partner_id)
    messages = store.where("messages", conversation_id=conversation["id"])
    last_read = _reads(store).get((user_id, conversation["id"]), 0)
    view = {"id": conversation["id"], "type": conversation.get("type", "private"), "partner_id": partner_id,
            "partner_name": partner.get("nickname"), "partner_avatar": partner.get("avatar"),
            "unread_count": sum(1 for m in messages if m["id"] > last_read and m["sender_id"] != user_id)}
    if messages:
        view["last_message"] = message_view(store, max(messages, key=lambda m: m["id"]))
    return view


def _last_message_id(store, conversation):
    messages = store.where("messages", conversation_id=conversation["id"])
    return max((m["id"] for m in messages), default=0)


@route("GET", "/message/conversations", auth="required")
def conversations(req, store):
    """The user's conversations, the latest message first (the first MAX_PAGE_SIZE, or the page asked)."""
    mine = [c for c in store.table("conversations") if req.user["id"] in c.get("user_ids", [])]
    latest = sorted(mine, key=lambda c: _last_message_id(store, c), reverse=True)
    return [conversation_view(store, c, req.user["id"]) for c in bounded(latest, req)]


@route("GET", "/message/messages", auth="required")
def messages(req, store):
    conversation_id = req.int_arg("conversation_id")
    if conversation_id is None:
        raise bad_request("缺少参数 conversation_id")
    conversation = _mine(req, store, conversation_id)
    newest_first = sorted(store.where("messages", conversation_id=conversation["id"]), key=lambda m: -m["id"])
    if newest_first:
        _reads(store)[(req.user["id"], conversation["id"])] = newest_first[0]["id"]
    # Page 1 holds the latest messages; each page reads oldest to newest.
    return [message_view(store, m) for m in reversed(page_of(newest_first, req, default_size=50))]


@route("POST", "/message/send", auth="required")
def send(req, store):
    conversation = _mine(req, store, req.require("conversation_id", int))
    content = req.require("content").strip()
    if characters.length(content) > MESSAGE_LIMIT:
        raise bad_request(f"消息最多{MESSAGE_LIMIT}个字")
    quota.take(store, req.user["id"], "message")
    message = store.insert("messages", {"id": store.next_id("messages"), "conversation_id": conversation["id"],
                                        "sender_id": req.user["id"], "content": content, "msg_type": "text",
                                        "created_at": store.now()})
    _reads(store)[(req.user["id"], conversation["id"])] = message["id"]
    return message_view(store, message)


@route("POST", "/message/conversation", auth="required")
def open_conversation(req, store):
    partner_id = req.require("partner_id", int)
    if store.user(partner_id) is None:
        raise ApiError(404, "用户不存在")
    if partner_id == req.user["id"]:
        raise bad_request("不能和自己聊天")
    pair = sorted([req.user["id"], partner_id])
    conversation = next((c for c in store.table("conversations") if sorted(c.get("user_ids", [])) == pair), None)
    if conversation is None:
        conversation = store.insert("conversations", {"type": "private", "user_ids": pair})
    return conversation_view(store, conversation, req.user["id"])


@route("GET", "/message/notifications", auth="required")
def message_notifications(req, store):
    return sorted(store.where("message_notifications", user_id=req.user["id"]), key=lambda n: n["created_at"],
                  reverse=True)
