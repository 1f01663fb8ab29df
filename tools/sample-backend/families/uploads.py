"""Picture uploads (/upload/image, /upload/avatar, /upload/post): multipart with one part "file".

Only pictures are kept (PNG, JPEG, GIF or WebP by their first bytes, that decode whole with nothing
after them: backend/picture_check.py), under a name the back end makes; the uploader's file name is
never used as a path. An upload is read and written off the
store's lock (these routes are not `locked`), a few at a time; what a user keeps uploaded is
counted against UPLOAD_QUOTA.
"""

import secrets
import threading
from email.parser import BytesParser
from email.policy import HTTP
from pathlib import Path

from backend import characters, picture_check, quota
from backend.router import ApiError, bad_request, route

MAX_PICTURE_BYTES = 10 * 1024 * 1024
# What one account may keep uploaded, all its pictures together; past it an upload is refused.
UPLOAD_QUOTA = 500 * 1024 * 1024
# Uploads read at once: each holds its body and a parsed copy of it in memory.
_READING = threading.BoundedSemaphore(2)
KINDS = [(b"\x89PNG\r\n\x1a\n", "png", "image/png"), (b"\xff\xd8\xff", "jpg", "image/jpeg"),
         (b"GIF87a", "gif", "image/gif"), (b"GIF89a", "gif", "image/gif")]


def _kind(data):
    if data[:4] == b"RIFF" and data[8:12] == b"WEBP":
        return "webp", "image/webp"
    for magic, suffix, mime in KINDS:
        if data.startswith(magic):
            return suffix, mime
    return None


def _file_part(req):
    content_type = req.headers.get("Content-Type", "")
    if not content_type.lower().startswith("multipart/form-data"):
        raise bad_request("上传应为 multipart/form-data")
    message = BytesParser(policy=HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1", "replace") + b"\r\n\r\n" + req.body_bytes)
    for part in message.iter_parts() if message.is_multipart() else []:
        if part.get_param("name", header="content-disposition") == "file":
            return _text(part.get_filename()), part.get_payload(decode=True) or b""
    raise bad_request("缺少文件")


def _text(name):
    """A file name as the uploader meant it: the parser keeps bytes it cannot read as ASCII as
    lone surrogates, which are read again here as UTF-8."""
    if name is None:
        return None
    try:
        return name.encode("utf-8", "surrogateescape").decode("utf-8", "replace")
    except UnicodeEncodeError:
        return name.encode("utf-8", "replace").decode("utf-8")


def _quota_refusal():
    return ApiError(429, f"上传空间已用完（每个账号最多{UPLOAD_QUOTA // (1024 * 1024)}MB）")


def _upload(req, store, folder, then=None):
    """Keeps the picture; `then(store, url)` is part of the write that counts it."""
    with _READING:
        file_name, data = _file_part(req)
        if not data:
            raise bad_request("文件是空的")
        if len(data) > MAX_PICTURE_BYTES:
            raise bad_request("图片不能超过10MB")
        kind = _kind(data)
        if kind is None:
            raise bad_request("只能上传 PNG、JPEG、GIF 或 WebP 图片")
        if picture_check.refusal(data, kind[0]) is not None:
            raise bad_request("图片已损坏或不完整，无法打开")
    user_id = req.user["id"]
    with store.lock:
        if store.existing_bag("upload_usage", {}).get(user_id, 0) + len(data) > UPLOAD_QUOTA:
            raise _quota_refusal()
    give_back = quota.take(store, user_id, "upload")  # before the file is written: past the pace, it is not
    suffix, mime = kind
    name = f"{secrets.token_hex(12)}.{suffix}"
    target = Path(store.settings["media_dir"]) / "uploads" / folder
    url = store.media(f"uploads/{folder}/{name}")
    try:
        target.mkdir(parents=True, exist_ok=True)
        (target / name).write_bytes(data)
        with store.writing():
            usage = store.bag("upload_usage")
            if usage.get(user_id, 0) + len(data) > UPLOAD_QUOTA:
                raise _quota_refusal()  # others of the user's uploads came in meanwhile
            usage[user_id] = usage.get(user_id, 0) + len(data)
            if then is not None:
                then(store, url)
    except BaseException:
        (target / name).unlink(missing_ok=True)
        give_back()
        raise
    return {"url": url, "file_name": characters.prefix(file_name or name, 100), "file_size": len(data), "mime_type": mime}


@route("POST", "/upload/image", auth="required", locked=False, form=True)
def upload_image(req, store):
    return _upload(req, store, "images")


@route("POST", "/upload/avatar", auth="required", locked=False, form=True)
def upload_avatar(req, store):
    user_id = req.user["id"]

    def take(store, url):
        user = store.user(user_id)
        if user is not None:
            user["avatar"] = url
    return _upload(req, store, "avatars", take)


@route("POST", "/upload/post", auth="required", locked=False, form=True)
def upload_post_picture(req, store):
    return _upload(req, store, "posts")
