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


def _by_id(message):
    return message.get("id") or 0


def _messages(store, conversation, **sender):
    """A conversation's messages by id (those of one sender with `sender_id`), read as they are asked for."""
    return store.ordered("messages", _by_id, conversation_id=conversation["id"], **sender)


def conversation_view(store, conversation, user_id):
    """A conversation as the list shows it, at the cost of its last message, whatever it holds."""
    partner_id = next((u for u in conversation["user_ids"] if u != user_id), user_id)
    partner = user_brief(store, partner_id)
    messages = _messages(store, conversation)
    last_read = _reads(store).get((user_id, conversation["id"]), 0)
    # The others' messages past the last one read: all of them past it, but the user's own.
    unread = messages.after(last_read) - _messages(store, conversation, sender_id=user_id).after(last_read)
    view = {"id": conversation["id"], "type": conversation.get("type", "private"), "partner_id": partner_id,
            "partner_name": partner.get("nickname"), "partner_avatar": partner.get("avatar"),
            "unread_count": unread}
    if messages:
        view["last_message"] = message_view(store, messages[-1])
    return view


def _last_message_id(store, conversation):
    messages = _messages(store, conversation)
    return messages[-1]["id"] if messages else 0


@route("GET", "/message/conversations", auth="required")
def conversations(req, store):
    """The user's conversations, the latest message first (the first MAX_PAGE_SIZE, or the page
    asked): it reads the user's conversations and the last message of each, not their messages."""
    mine = store.holding("conversations", "user_ids", req.user["id"])
    latest = sorted(mine, key=lambda c: _last_message_id(store, c), reverse=True)
    return [conversation_view(store, c, req.user["id"]) for c in bounded(latest, req)]


@route("GET", "/message/messages", auth="required")
def messages(req, store):
    conversation_id = req.int_arg("conversation_id")
    if conversation_id is None:
        raise bad_request("缺少参数 conversation_id")
    conversation = _mine(req, store, conversation_id)
    newest_first = _messages(store, conversation).backwards()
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
    conversation = next((c for c in store.holding("conversations", "user_ids", req.user["id"])
                         if sorted(c.get("user_ids", [])) == pair), None)
    if conversation is None:
        conversation = store.insert("conversations", {"type": "private", "user_ids": pair})
    return conversation_view(store, conversation, req.user["id"])


@route("GET", "/message/notifications", auth="required")
def message_notifications(req, store):
    return sorted(store.where("message_notifications", user_id=req.user["id"]), key=lambda n: n["created_at"],
                  reverse=True)
