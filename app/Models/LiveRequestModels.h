#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

// The bodies of three live-room actions as records. The API client sends these actions from
// parameter dictionaries of its own (the danmaku without a kind, the room without the private
// flag); the records keep the full shape of each body.

struct SendDanmakuRequest {
    std::string content;
    int64_t type = 0;
};

Decoded<SendDanmakuRequest> readSendDanmakuRequest(JsonObjectReader& r);
void writeSendDanmakuRequest(JsonObjectWriter& w, const SendDanmakuRequest& body);

struct SendGiftRequest {
    int64_t giftId = 0;
    int64_t count = 1;
};

Decoded<SendGiftRequest> readSendGiftRequest(JsonObjectReader& r);
void writeSendGiftRequest(JsonObjectWriter& w, const SendGiftRequest& body);

struct CreateLiveRoomRequest {
    std::string title;
    std::optional<std::string> coverUrl;
    int64_t categoryId = 0;
    bool isPrivate = false;
};

Decoded<CreateLiveRoomRequest> readCreateLiveRoomRequest(JsonObjectReader& r);
void writeCreateLiveRoomRequest(JsonObjectWriter& w, const CreateLiveRoomRequest& body);
