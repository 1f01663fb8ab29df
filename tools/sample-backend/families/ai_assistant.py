"""The AI assistant tools: summary, polishing, programming, story writing, the code assistant,
emotion recognition, music and the companion's messages (/ai/..., /ai-tools/companion/session/<id>/
message). They answer with canned sample texts built from what was sent; the music is a short tone
made here and served under /media. Nothing leaves the machine."""

import base64
import binascii
import math
import os
import struct
import wave
from pathlib import Path

from backend import characters
from backend.router import bad_request, route

MUSIC_FILE = "audio/ai-music.wav"
SUMMARY_LENGTHS = {"short": "简短", "medium": "适中", "long": "详细"}
TONES = {"professional": "专业", "friendly": "友好", "concise": "简洁"}
LANGUAGES = {"swift", "python", "javascript", "go", "java"}
CODE_ACTIONS = {"generate": "生成代码", "explain": "代码解释", "optimize": "代码优化", "fix": "Bug 修复"}
GENRES = {"fantasy": "玄幻", "urban": "都市", "scifi": "科幻", "romance": "言情", "mystery": "悬疑"}
COMPANION_OPENERS = {"customer_service": "客服小智", "game_expert": "游戏达人", "writer": "文学创作"}


def _choice(req, name, allowed):
    value = req.require(name)
    if value not in allowed:
        raise bad_request(f"不支持的 {name}: {value}")
    return value


def _excerpt(text, limit=40):
    text = " ".join(text.split())
    return characters.shortened(text, limit)


@route("POST", "/ai/summary", auth="required")
def summary(req, store):
    text = req.require("text")
    length = _choice(req, "length", SUMMARY_LENGTHS)
    return {"summary": f"（{SUMMARY_LENGTHS[length]}摘要）本文主要讲述：{_excerpt(text)}"}


@route("POST", "/ai/polish", auth="required")
def polish(req, store):
    text = req.require("text")
    tone = _choice(req, "tone", TONES)
    return {"polished_text": f"【{TONES[tone]}】{' '.join(text.split())}"}


@route("POST", "/ai/programming", auth="required")
def programming(req, store):
    prompt = req.require("prompt")
    language = _choice(req, "language", LANGUAGES)
    comment = "#" if language == "python" else "//"
    return {"code": f"{comment} {_excerpt(prompt)}\nfunc main() {{\n    print(\"Hello, Quenvaro\")\n}}",
            "language": language}


@route("POST", "/ai/story/generate", auth="required")
def story(req, store):
    topic = req.require("topic")
    genre = _choice(req, "genre", GENRES)
    length = _choice(req, "length", {"short", "medium", "long"})
    paragraphs = {"short": 1, "medium": 2, "long": 3}[length]
    body = "\n\n".join(f"第{n}章：在{GENRES[genre]}的世界里，关于「{_excerpt(topic, 20)}」的故事缓缓展开。"
                       for n in range(1, paragraphs + 1))
    return {"title": f"{_excerpt(topic, 20)}", "content": body}


@route("POST", "/ai/code/assist", auth="required")
def code_assist(req, store):
    code = req.require("code")
    language = _choice(req, "language", LANGUAGES)
    action = _choice(req, "action", CODE_ACTIONS)
    return {"result": f"{CODE_ACTIONS[action]}（{language}）：\n{code.strip()}\n    // 已检查，未发现问题"}


@route("POST", "/ai/emotion/recognize", auth="required")
def emotion(req, store):
    encoded = req.require("image")
    try:
        picture = base64.b64decode(encoded, validate=True)
    except (binascii.Error, ValueError):
        raise bad_request("图片不是有效的 Base64")
    if not picture.startswith(b"\xff\xd8"):
        raise bad_request("图片不是 JPEG")
    return {"primary_emotion": "开心", "confidence": 0.876,
            "emotions": [{"name": "开心", "probability": 0.876}, {"name": "平静", "probability": 0.09},
                         {"name": "惊讶", "probability": 0.034}]}


@route("POST", "/ai/music/generate", auth="required")
def music(req, store):
    req.require("theme")
    _choice(req, "style", {"pop", "rock", "electronic", "classical", "folk"})
    _choice(req, "mood", {"happy", "sad", "energetic", "calm", "mysterious"})
    return {"audio_url": store.media(MUSIC_FILE)}


@route("POST", "/ai-tools/companion/session/{id:int}/message", auth="required")
def companion_message(req, store):
    session = store.get_owned("ai_companion_sessions", req.params["id"], req.user["id"], "会话")
    if session["status"] != 1:
        raise bad_request("会话已结束")
    content = req.require("content")
    name = COMPANION_OPENERS.get(session.get("companion_type"), "AI 伙伴")
    return {"content": f"{name}：收到「{_excerpt(content, 30)}」，我们接着聊吧！"}


def _write_tone(path, seconds=3.0, rate=22050, frequency=440.0):
    """A short mono tone as 16-bit WAVE, written whole before it is put in place."""
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_name(f".{path.name}.{os.getpid()}")
    frames = b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * frequency * n / rate)))
                      for n in range(int(seconds * rate)))
    with wave.open(str(temporary), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)
    os.replace(temporary, path)


def setup(store, backend):
    music_file = Path(store.settings["media_dir"]) / MUSIC_FILE
    if not music_file.is_file():
        _write_tone(music_file)
