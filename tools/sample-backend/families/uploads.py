"""Picture uploads (/upload/image, /upload/avatar, /upload/post): multipart with one part "file".

Only pictures are kept (PNG, JPEG, GIF or WebP by their first bytes), under a name the back end
makes; the uploader's file name is never used as a path.
"""

import secrets
from email.parser import BytesParser
from email.policy import HTTP
from pathlib import Path

from backend.router import bad_request, route

MAX_PICTURE_BYTES = 10 * 1024 * 1024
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
            return part.get_filename(), part.get_payload(decode=True) or b""
    raise bad_request("缺少文件")


def _upload(req, store, folder):
    file_name, data = _file_part(req)
    if not data:
        raise bad_request("文件是空的")
    if len(data) > MAX_PICTURE_BYTES:
        raise bad_request("图片不能超过10MB")
    kind = _kind(data)
    if kind is None:
        raise bad_request("只能上传 PNG、JPEG、GIF 或 WebP 图片")
    suffix, mime = kind
    name = f"{secrets.token_hex(12)}.{suffix}"
    target = Path(store.settings["media_dir"]) / "uploads" / folder
    target.mkdir(parents=True, exist_ok=True)
    (target / name).write_bytes(data)
    return {"url": store.media(f"uploads/{folder}/{name}"), "file_name": (file_name or name)[:100],
            "file_size": len(data), "mime_type": mime}


@route("POST", "/upload/image", auth="required")
def upload_image(req, store):
    return _upload(req, store, "images")


@route("POST", "/upload/avatar", auth="required")
def upload_avatar(req, store):
    reply = _upload(req, store, "avatars")
    req.user["avatar"] = reply["url"]
    return reply


@route("POST", "/upload/post", auth="required")
def upload_post_picture(req, store):
    return _upload(req, store, "posts")
