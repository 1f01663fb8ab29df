"""Posts, comments, collections and announcements (/content/...)."""

from backend import characters, quota
from backend.common import matches_keyword, newest_first, post_view, toggle, user_brief
from backend.database import StateError
from backend.router import MAX_PAGE_SIZE, ApiError, bad_request, page_of, paged, route
from families.engagement import topics


def _posts(store, req):
    """Posts in feed order (pinned first, then newest), narrowed by the request's filters."""
    posts = [p for p in store.table("posts") if p.get("status", 1) == 1]
    for key in ("user_id", "topic_id", "game_id"):
        value = req.int_arg(key)
        if value is not None:
            posts = [p for p in posts if p.get(key) == value]
    keyword = req.keyword("keyword", "q")
    if keyword:
        posts = [p for p in posts if matches_keyword(p, keyword, "title", "content")]
    return sorted(newest_first(posts), key=lambda p: -int(bool(p.get("is_top"))))


def _own_post(req, store):
    post = store.get("posts", req.params["id"], "帖子")
    if post.get("user_id") != req.user["id"]:
        raise ApiError(403, "只能修改自己的帖子")
    return post


def _text(req, name, required=True):
    """A text of the post, trimmed (its length is bounded at the door, backend/fields.py)."""
    value = req.require(name) if required else (req.field(name, "", kind=str) or "")
    return value.strip()


@route("GET", "/content/posts")
def list_posts(req, store):
    page = paged(_posts(store, req), req)
    page["list"] = [post_view(store, p) for p in page["list"]]
    return page


@route("POST", "/content/posts", auth="required")
def create_post(req, store):
    title = _text(req, "title")
    content = _text(req, "content", required=False)
    images = req.field("images", [], kind=list) or []
    if not all(isinstance(i, str) for i in images) or len(images) > 9:
        raise bad_request("最多9张图片")
    # A post's topic and game are ones the data holds.
    linked = {}
    for key, table, what in (("topic_id", "topics", "话题"), ("game_id", "games", "游戏")):
        value = req.field(key, kind=int)
        if value is not None:
            linked[key] = store.get(table, value, what)["id"]
    quota.take(store, req.user["id"], "post")
    post = {"id": store.next_id("posts"), "user_id": req.user["id"], "title": title, "content": content,
            "content_type": "text", "images": images, "status": 1, "like_count": 0, "comment_count": 0,
            "share_count": 0, "view_count": 0, "is_top": 0, "is_hot": 0, "is_essence": 0,
            "created_at": store.now(), **linked}
    if images:
        post["cover_image"] = images[0]
    return post_view(store, store.insert("posts", post))


# The Community tab's topic strip asks here (with a trailing slash) for the topics of /topic/list.
route("GET", "/content/topics")(topics)


@route("GET", "/content/posts/{id:int}", locked=False)
def post_detail(req, store):
    # Counting the view is a write of the read's own, which the read does without: when it cannot
    # be saved (a full disk), the post is shown as it stands.
    try:
        with store.writing():
            post = store.get("posts", req.params["id"], "帖子")
            post["view_count"] = post.get("view_count", 0) + 1
            return post_view(store, post)
    except StateError:
        with store.lock:
            return post_view(store, store.get("posts", req.params["id"], "帖子"))


@route("PUT", "/content/posts/{id:int}", auth="required")
def update_post(req, store):
    post = _own_post(req, store)
    post.update(title=_text(req, "title"), content=_text(req, "content", False),
                updated_at=store.now())
    return None


@route("DELETE", "/content/posts/{id:int}", auth="required")
def delete_post(req, store):
    post = _own_post(req, store)
    store.remove("posts", post["id"])
    store.remove_all("comments", store.where("comments", post_id=post["id"]))
    return None


@route("POST", "/content/posts/{id:int}/like", auth="required")
def like_post(req, store):
    post = store.get("posts", req.params["id"], "帖子")
    liked = toggle(store.bag("post_likes", set), (req.user["id"], post["id"]))
    post["like_count"] = max(0, post.get("like_count", 0) + (1 if liked else -1))
    return {"liked": liked}


@route("POST", "/content/posts/{id:int}/collect", auth="required")
def collect_post(req, store):
    post = store.get("posts", req.params["id"], "帖子")
    collected = toggle(_collections(store), (req.user["id"], post["id"]))
    return {"collected": collected}


def _collections(store):
    return store.bag("collections", lambda: {(r["user_id"], r["post_id"]) for r in store.table("collections")})


@route("GET", "/content/collections", auth="required")
def collections(req, store):
    mine = {post_id for user_id, post_id in _collections(store) if user_id == req.user["id"]}
    posts = newest_first([p for p in store.table("posts") if p["id"] in mine])
    return [post_view(store, p) for p in page_of(posts, req)]


@route("GET", "/content/user/posts", auth="required")
def my_posts(req, store):
    user_id = req.int_arg("user_id", req.user["id"])
    posts = newest_first(store.where("posts", user_id=user_id))
    return [post_view(store, p) for p in page_of(posts, req)]


def comment_view(store, comment):
    view = dict(comment)
    author = user_brief(store, comment.get("user_id"))
    view.update(user=author, username=author.get("nickname"), avatar=author.get("avatar"))
    return view


def _comment_order(comment):
    return comment.get("created_at") or "", comment.get("id") or 0


@route("GET", "/content/comments/{id:int}/comments")
def comments(req, store):
    """A post's comments, oldest first: the newest MAX_PAGE_SIZE (the client reads them in one list),
    or with page and page_size the page counted from the newest; it reads the page alone."""
    post = store.get("posts", req.params["id"], "帖子")
    newest = store.ordered("comments", _comment_order, post_id=post["id"]).backwards()
    return [comment_view(store, c) for c in reversed(page_of(newest, req, default_size=MAX_PAGE_SIZE))]


@route("POST", "/content/comments/{id:int}/comments", auth="required")
def add_comment(req, store):
    post = store.get("posts", req.params["id"], "帖子")
    content = req.require("content").strip()
    if characters.length(content) > 500:
        raise bad_request("评论最多500个字")
    comment = {"id": store.next_id("comments"), "post_id": post["id"], "user_id": req.user["id"],
               "content": content, "like_count": 0, "status": 1, "created_at": store.now()}
    parent = req.field("parent_id", kind=int)
    if parent is not None:
        replied = store.get("comments", parent, "评论")
        comment.update(parent_id=parent, reply_to_user_id=replied["user_id"])
    quota.take(store, req.user["id"], "comment")
    post["comment_count"] = post.get("comment_count", 0) + 1
    return comment_view(store, store.insert("comments", comment))


@route("DELETE", "/content/comments/{id:int}", auth="required")
def delete_comment(req, store):
    comment = store.get("comments", req.params["id"], "评论")
    if comment["user_id"] != req.user["id"]:
        raise ApiError(403, "只能删除自己的评论")
    store.remove("comments", comment["id"])
    post = store.find("posts", comment["post_id"])
    if post is not None:
        post["comment_count"] = max(0, post.get("comment_count", 0) - 1)
    return None


@route("GET", "/content/announcements")
def announcements(req, store):
    return sorted(store.table("announcements"), key=lambda a: (-a.get("is_pinned", 0), -a.get("priority", 0)))
