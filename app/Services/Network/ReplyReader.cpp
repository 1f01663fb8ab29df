#include "Services/Network/ReplyReader.h"

#include <nlohmann/json.hpp>

#include "Models/Coding/JsonDocument.h"
#include "Services/Network/ApiResponse.h"

namespace {

using NetworkService::detail::PayloadSink;

bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

// Reads an envelope's "data", when present and not null, into the sink. Whether the data was
// there, or why it does not read as the payload.
Decoded<bool> readData(const nlohmann::json& root, const PayloadSink& sink) {
    const auto data = root.find("data");
    if (data == root.end() || data->is_null()) return false;
    if (std::optional<DecodeError> error = sink.read(*data, "data")) return std::unexpected(std::move(*error));
    return true;
}

// An envelope's outcome. A failure code is a failure whatever "data" holds; with a success code,
// data that does not read as the payload is a decoding error, and a non-2xx status is never a
// success.
std::optional<NetworkError> readEnvelope(int status, const nlohmann::json& root, const SimpleApiResponse& head,
                                         const PayloadSink& sink, const char* failedMessage) {
    if (!head.isSuccess()) return NetworkError::serverError(head.code, head.msg.value_or(failedMessage), status);
    Decoded<bool> hasData = readData(root, sink);
    if (!hasData) return NetworkError::decodingError(std::move(hasData.error()));
    if (!isSuccessStatus(status)) return NetworkError::serverError(status, head.msg.value_or(failedMessage), status);
    if (!*hasData) return NetworkError::noData();
    return std::nullopt;
}

// Why a document is no envelope, in the decoder's words.
DecodeError notAnEnvelope(const nlohmann::json& root) {
    if (!root.is_object())
        return DecodeError{
            DecodeError::Kind::typeMismatch, {}, std::string("expected an object, found ") + jsonkind::kindName(root)};
    JsonObjectReader reader(root, DecodeOptions::api());
    Decoded<SimpleApiResponse> envelope = readSimpleApiResponse(reader);
    if (!envelope) return std::move(envelope.error());
    return DecodeError{DecodeError::Kind::typeMismatch, "code", "expected an integer"};
}

} // namespace

std::optional<NetworkError> ReplyReader::readPlain(int status, const std::optional<std::string>& body,
                                                   const PayloadSink& sink, const char* failedMessage) {
    if (!body) return NetworkError::noData();
    Decoded<JsonDocument> document = JsonDocument::parse(*body, NetworkService::maxReplyValues);
    if (!document) return NetworkError::decodingError(std::move(document.error()));
    const nlohmann::json& root = document->root();

    // No record has an integer "code", so an object with one is always the envelope.
    if (std::optional<SimpleApiResponse> head = readEnvelopeHead(root))
        return readEnvelope(status, root, *head, sink, failedMessage);
    if (!sink.read(root, {})) {
        if (isSuccessStatus(status)) return std::nullopt;
        return NetworkError::serverError(status, failedMessage, status);
    }
    return NetworkError::decodingError(notAnEnvelope(root));
}

std::optional<NetworkError> ReplyReader::readPaged(int status, const std::optional<std::string>& body,
                                                   const PayloadSink& sink) {
    if (!body) return NetworkError::noData();
    Decoded<JsonDocument> document = JsonDocument::parse(*body, NetworkService::maxReplyValues);
    if (!document) return NetworkError::decodingError(std::move(document.error()));
    const nlohmann::json& root = document->root();
    std::optional<SimpleApiResponse> head = readEnvelopeHead(root);
    if (!head) return NetworkError::decodingError(notAnEnvelope(root));
    return readEnvelope(status, root, *head, sink, requestFailedMessage);
}

std::optional<NetworkError> ReplyReader::readSimple(int status, const std::optional<std::string>& body) {
    std::optional<SimpleApiResponse> head;
    if (body && !body->empty()) {
        if (Decoded<JsonDocument> document = JsonDocument::parse(*body, NetworkService::maxReplyValues))
            head = readEnvelopeHead(document->root());
    }
    if (isSuccessStatus(status)) {
        if (head && !head->isSuccess())
            return NetworkError::serverError(head->code, head->msg.value_or(requestFailedMessage), status);
        return std::nullopt;
    }
    if (head) return NetworkError::serverError(head->code, head->msg.value_or(requestFailedMessage), status);
    return NetworkError::serverError(status, requestFailedMessage, status);
}
