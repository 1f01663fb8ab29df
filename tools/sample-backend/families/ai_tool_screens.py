"""The single-purpose AI tool screens (/ai/...): summary, translation, speech, voice clone and video
editing; and the two generic runners: the writing tools' workbench (/ai/generate) and the runner
with history (/ai/tools/{n}/process and /history, a user's runs kept per tool, newest first). Answers are canned sample texts; speech is a short WAV tone and subtitles a WebVTT file,
both written into the media folder and served on loopback; an edited video is the sample replay."""

import math
import struct
import threading
import wave
from pathlib import Path

from backend import characters
from backend.router import bad_request, route

LANGUAGES = {"auto": "自动", "zh": "中文", "en": "英文", "ja": "日文", "ko": "韩文", "fr": "法文"}
SUMMARY_LENGTHS = {"short": 30, "medium": 60, "detailed": 120}
FORMALITIES = ("normal", "formal", "business")
SAMPLE_PHRASES = {("zh", "en"): {"你好": "Hello", "今晚一起上分吗": "Shall we rank up together tonight?"},
                  ("en", "zh"): {"hello": "你好", "good game": "打得好"}}
_media_lock = threading.Lock()


def _language(req, key, allow_auto=False):
    code = req.require(key)
    if code not in LANGUAGES or (code == "auto" and not allow_auto):
        raise bad_request(f"不支持的语言 {code}")
    return code


def _translate(text, source, target):
    known = SAMPLE_PHRASES.get(("zh" if source == "auto" else source, target), {})
    return known.get(text.strip().lower(), known.get(text.strip(), f"【{LANGUAGES[target]}】{text}"))


def _media_file(store, relative, write):
    """A file under the media folder, written once on first use; returns its loopback address."""
    path = Path(store.settings["media_dir"]) / relative
    with _media_lock:
        if not path.is_file():
            path.parent.mkdir(parents=True, exist_ok=True)
            write(path)
    return store.media(relative)


def _write_tone(path, seconds=0.6, rate=16000, pitch=523.25):
    frames = b"".join(struct.pack("<h", int(9000 * math.sin(2 * math.pi * pitch * i / rate)))
                      for i in range(int(seconds * rate)))
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)


def _write_subtitles(path):
    path.write_text("WEBVTT\n\n00:00:00.000 --> 00:00:02.000\n精彩开局\n\n00:00:02.000 --> 00:00:04.000\n团战胜利\n",
                    encoding="utf-8")


def _video_url(req):
    url = req.require("video_url")
    if not url.startswith(("http://", "https://", "file://")):
        raise bad_request("视频地址无效")
    return url


@route("POST", "/ai/text/summarize", auth="required")
def summarize(req, store):
    text = req.require("text")
    length = req.require("length")
    if length not in SUMMARY_LENGTHS:
        raise bad_request(f"不支持的摘要长度 {length}")
    body = " ".join(text.split())
    limit = SUMMARY_LENGTHS[length]
    return {"summary": "摘要：" + characters.shortened(body, limit)}


@route("POST", "/ai/translate", auth="required")
def translate(req, store):
    text = req.require("text")
    source, target = _language(req, "source_lang", allow_auto=True), _language(req, "target_lang")
    return {"translated_text": _translate(text, source, target)}


@route("POST", "/ai/translate-pro", auth="required")
def translate_pro(req, store):
    text = req.require("text")
    source, target = _language(req, "source_lang"), _language(req, "target_lang")
    formality = req.require("formality")
    if formality not in FORMALITIES:
        raise bad_request(f"不支持的语气 {formality}")
    translated = _translate(text, source, target)
    return {"translated_text": translated, "alternatives": [f"{translated}（{formality}）"]}


@route("POST", "/ai/tts", auth="required")
def tts(req, store):
    req.require("text")
    return {"audio_url": _media_file(store, "audio/tts-sample.wav", _write_tone)}


@route("POST", "/ai/voice/clone", auth="required")
def voice_clone(req, store):
    req.require("text")
    req.require("voice_name")
    return {"audio_url": _media_file(store, "audio/voice-clone-sample.wav", lambda p: _write_tone(p, pitch=392.0))}


@route("POST", "/ai/video/enhance", auth="required")
def enhance_video(req, store):
    _video_url(req)
    if req.field("enhance", kind=bool) is not True:
        raise bad_request("缺少字段 enhance")
    return {"output_url": f"{store.base_url}/hls/testsrc2/replay.m3u8"}


@route("POST", "/ai/video/subtitle", auth="required")
def video_subtitle(req, store):
    _video_url(req)
    return {"subtitle_url": _media_file(store, "subtitles/sample.vtt", _write_subtitles)}


@route("POST", "/ai/video/trim", auth="required")
def trim_video(req, store):
    _video_url(req)
    return {"output_url": f"{store.base_url}/hls/testsrc2/replay.m3u8"}


# ---- the generic runners ---------------------------------------------------------------------------

WRITING_TOOLS = {"summarize": "摘要", "translate": "译文", "grammar": "语法检查", "title": "标题", "outline": "大纲",
                 "script": "脚本", "comment": "评论", "seo": "SEO建议", "poem": "诗文", "story": "故事", "code": "代码"}
HOME_TOOLS = range(1, 12)
SAMPLE_RUNS = [("帮我翻译：今晚一起上分吗", "Shall we rank up together tonight?"),
               ("写一句战队口号", "同心协力，一往无前！")]


def _generated(kind, text):
    body = " ".join(text.split())
    return f"【{kind}】" + characters.shortened(body, 60)


@route("POST", "/ai/generate", auth="required")
def generate(req, store):
    tool_id = req.require("tool_id")
    text = req.require("input")
    if tool_id not in WRITING_TOOLS:
        raise bad_request(f"未知的工具 {tool_id}")
    return {"output": _generated(WRITING_TOOLS[tool_id], text)}


def _home_tool(req):
    tool_id = req.params["id"]
    if tool_id not in HOME_TOOLS:
        raise bad_request(f"未知的工具 {tool_id}")
    return tool_id


def _runs(store, user_id, tool_id):
    """A user's runs of one tool, oldest first; two sample runs to start with."""
    runs = store.bag("ai_tool_runs", dict)
    key = (user_id, tool_id)
    if key not in runs:
        runs[key] = [{"id": tool_id * 100 + i, "input": text, "output": answer,
                      "created_at": f"2026-03-0{i + 1} 20:1{i}:00"} for i, (text, answer) in enumerate(SAMPLE_RUNS)]
    return runs[key]


@route("POST", "/ai/tools/{id:int}/process", auth="required")
def process(req, store):
    tool_id = _home_tool(req)
    text = req.require("input")
    output = _generated(f"工具{tool_id}", text)
    runs = _runs(store, req.user["id"], tool_id)
    runs.append({"id": tool_id * 100 + len(runs), "input": characters.prefix(text, 200), "output": output, "created_at": store.now()})
    return {"output": output, "tokens_used": len(text) + len(output)}


@route("GET", "/ai/tools/{id:int}/history", auth="required")
def history(req, store):
    return list(reversed(_runs(store, req.user["id"], _home_tool(req))))
