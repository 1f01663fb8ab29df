#include "Services/Network/ReplyReader.h"

#include <nlohmann/json.hpp>

#include "Models/Coding/JsonDocument.h"
#include "Services/Network/ApiResponse.h"

namespace {

using NetworkService::detail::PayloadSink;

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// The envelope's code and message; its "data", when present, goes to the sink.
struct EnvelopeHead {
    int64_t code = 0;
    std::optional<std::string> msg;
    bool hasData = false;

    bool isSuccess() const { return code == 0 || code == 200; }
};

Decoded<EnvelopeHead> readEnvelope(const nlohmann::json& root, const PayloadSink& sink)
{
    if (!root.is_object())
        return std::unexpected(DecodeError{DecodeError::Kind::typeMismatch, {},
                                           std::string("expected an object, found ") + jsonkind::kindName(root)});
    JsonObjectReader r(root, DecodeOptions::api());
    EnvelopeHead head;
    r.required("code", head.code);
    r.optional("msg", head.msg);
    if (!r.failed()) {
        const nlohmann::json* data = r.find("data");
        if (data && !data->is_null()) {
            if (std::optional<DecodeError> error = sink.read(*data, "data"))
                r.fail(std::move(*error));
            else
                head.hasData = true;
        }
    }
    return r.finish(std::move(head));
}

// What an envelope that did read means for the caller.
std::optional<NetworkError> judgeEnvelope(int status, const EnvelopeHead& head,
                                         const char* failedMessage = ReplyReader::requestFailedMessage)
{
    if (!head.isSuccess())
        return NetworkError::serverError(head.code, head.msg.value_or(failedMessage));
    if (!isSuccessStatus(status))
        return NetworkError::serverError(status, head.msg.value_or(failedMessage));
    if (!head.hasData)
        return NetworkError::noData();
    return std::nullopt;
}

} // namespace

std::optional<NetworkError> ReplyReader::readPlain(int status, const std::optional<std::string>& body,
                                                   const PayloadSink& sink, const char* failedMessage)
{
    if (!body)
        return NetworkError::noData();
    Decoded<JsonDocument> document = JsonDocument::parse(*body);
    if (!document)
        return NetworkError::decodingError(std::move(document.error()));
    const nlohmann::json& root = document->root();

    if (looksLikeEnvelope(root)) {
        Decoded<EnvelopeHead> envelope = readEnvelope(root, sink);
        if (envelope)
            return judgeEnvelope(status, *envelope, failedMessage);
        // An object with an integer "code" whose "data" is not the payload may still be the bare
        // payload itself (a record with fields named code and data).
        if (!sink.read(root, {}))
            return isSuccessStatus(status)
                       ? std::nullopt
                       : std::optional(NetworkError::serverError(status, failedMessage));
        return NetworkError::decodingError(std::move(envelope.error()));
    }

    if (!sink.read(root, {})) {
        if (isSuccessStatus(status))
            return std::nullopt;
        return NetworkError::serverError(status, failedMessage);
    }
    Decoded<EnvelopeHead> envelope = readEnvelope(root, sink);
    if (!envelope)
        return NetworkError::decodingError(std::move(envelope.error()));
    return judgeEnvelope(status, *envelope, failedMessage);
}

std::optional<NetworkError> ReplyReader::readPaged(int status, const std::optional<std::string>& body,
                                                   const PayloadSink& sink)
{
    if (!body)
        return NetworkError::noData();
    Decoded<JsonDocument> document = JsonDocument::parse(*body);
    if (!document)
        return NetworkError::decodingError(std::move(document.error()));
    Decoded<EnvelopeHead> envelope = readEnvelope(document->root(), sink);
    if (!envelope)
        return NetworkError::decodingError(std::move(envelope.error()));
    return judgeEnvelope(status, *envelope);
}

std::optional<NetworkError> ReplyReader::readSimple(int status, const std::optional<std::string>& body)
{
    std::optional<SimpleApiResponse> envelope;
    if (body && !body->empty()) {
        if (Decoded<JsonDocument> document = JsonDocument::parse(*body); document && looksLikeEnvelope(document->root())) {
            JsonObjectReader reader(document->root(), DecodeOptions::plain());
            if (Decoded<SimpleApiResponse> read = readSimpleApiResponse(reader))
                envelope = std::move(*read);
        }
    }
    if (isSuccessStatus(status)) {
        if (envelope && !envelope->isSuccess())
            return NetworkError::serverError(envelope->code, envelope->msg.value_or(requestFailedMessage));
        return std::nullopt;
    }
    if (envelope)
        return NetworkError::serverError(envelope->code, envelope->msg.value_or(requestFailedMessage));
    return NetworkError::serverError(status, requestFailedMessage);
}
