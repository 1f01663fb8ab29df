#include "Services/Network/Uploads.h"

#include <expected>
#include <memory>
#include <utility>

#include "Services/CacheService.h"
#include "Services/Network/ReplyReader.h"
#include "Services/Network/RequestBuilder.h"
#include "Services/Network/TokenRenewal.h"
#include "Services/Network/Transport.h"
#include "platform/core/Log.h"
#include "platform/core/MultipartFormData.h"

namespace NetworkService {

namespace {

constexpr const char* uploadFailedMessage = "上传失败";

struct Upload {
    std::string endpoint;
    std::string data;
    std::string fileName;
    std::string mimeType;
    Params additionalParams;
    detail::PayloadSink sink;
    bool isRetry = false;
    // The session the upload was begun under, as every call of the road: once it ended, the upload
    // is not sent again and its caller hears sessionEnded.
    CacheService::SessionGeneration session = 0;

    bool sessionInHand() const { return CacheService::shared().sessionGeneration() == session; }

    // Like every result but invalidURL, this reaches the caller later, on the main queue.
    // `whateverTheSession`: the upload's own renewal ended its session.
    static void deliver(const std::shared_ptr<Upload>& upload, std::optional<NetworkError> error,
                        bool whateverTheSession = false) {
        // The caller's completion is let go of once it has run, whoever still holds the upload.
        Transport::toMain([upload, error = std::move(error), whateverTheSession]() mutable {
            if (!whateverTheSession && !upload->sessionInHand()) error = NetworkError::sessionEnded();
            if (const auto done = std::exchange(upload->sink, {}).deliver) done(std::move(error));
        });
    }
};

void uploadFile(std::shared_ptr<Upload> upload, const std::optional<std::string>& token);

// A 401: send the upload once more, built anew with the renewed token (one renewal of the upload's
// session shared by every road).
void renewAndUploadAgain(std::shared_ptr<Upload> upload, const std::optional<std::string>& sentToken) {
    upload->isRetry = true;
    TokenRenewal::shared().renewForRoad(
        upload->session, sentToken,
        [upload](const std::string& token) {
            if (upload->sessionInHand()) uploadFile(upload, token);
            else Upload::deliver(upload, NetworkError::sessionEnded());
        },
        [upload](NetworkError error, bool endedHere) { Upload::deliver(upload, std::move(error), endedHere); });
}

// The multipart body, or why the caller's text cannot go into it. Names, values and the file name
// are written into part headers unescaped, so text that could end a header or start a part is
// refused rather than sent.
std::expected<core::MultipartFormData, std::string> makeForm(const Upload& upload) {
    core::MultipartFormData form;
    for (const auto& [key, value] : upload.additionalParams) {
        if (auto added = form.addField(key, value.queryText()); !added)
            return std::unexpected(std::move(added.error()));
    }
    if (auto added = form.addFile("file", upload.fileName, upload.mimeType, upload.data); !added)
        return std::unexpected(std::move(added.error()));
    return form;
}

// Builds the request anew at every send: a fresh boundary and the session's `token` (the one read
// with it at the start, then the renewed one).
void uploadFile(std::shared_ptr<Upload> upload, const std::optional<std::string>& token) {
    std::expected<core::URL, NetworkError> url = RequestBuilder::composeURL(upload->endpoint);
    if (!url) {
        // At once on the caller's thread; a renewed send is no caller's call.
        if (upload->isRetry) Upload::deliver(upload, std::move(url.error()));
        else upload->sink.deliver(std::move(url.error()));
        return;
    }
    std::expected<core::MultipartFormData, std::string> form = makeForm(*upload);
    if (!form) {
        // What broke the form is for the log; the user reads that the upload stayed here.
        core::log("[NetworkService] upload not sent: " + form.error());
        Upload::deliver(upload, NetworkError::unknown("上传内容含有无法发送的字符，未发送"));
        return;
    }

    core::URLRequest request(*url, uploadTimeoutInterval);
    request.resourceTimeoutInterval = uploadDeadline;
    request.httpMethod = "POST";
    request.setValue(form->contentType(), "Content-Type");
    if (token) RequestBuilder::setBearerToken(request, *token);
    request.httpBody = form->body();

    Transport::send(request, [upload, token](TransportAnswer answer) {
        // Nothing of an answer whose session ended is read, renewed or sent again.
        if (!upload->sessionInHand()) {
            NetworkError ended = TokenRenewal::answerOfEndedSession(answer);
            const bool signedOut = ended.kind() == NetworkError::Kind::unauthorized;
            Upload::deliver(upload, std::move(ended), signedOut);
            return;
        }
        if (answer.error) {
            Upload::deliver(upload, NetworkError::transportFailure(std::move(*answer.error)));
            return;
        }
        if (!answer.response) {
            Upload::deliver(upload, NetworkError::unknown());
            return;
        }
        const int status = answer.response->statusCode;
        if (status == 401) {
            if (upload->isRetry) Upload::deliver(upload, NetworkError::unauthorized());
            else renewAndUploadAgain(upload, token);
            return;
        }
        Upload::deliver(upload, ReplyReader::readPlain(status, answer.data, upload->sink, uploadFailedMessage));
    });
}

void startUpload(std::string endpoint, std::string data, std::string fileName, Params additionalParams,
                 Completion<UploadResultItem> completion) {
    auto upload = std::make_shared<Upload>();
    upload->endpoint = std::move(endpoint);
    upload->data = std::move(data);
    upload->fileName = std::move(fileName);
    upload->mimeType = "image/jpeg";
    upload->additionalParams = std::move(additionalParams);
    upload->sink = detail::makeSink<UploadResultItem>(readUploadResultItem, std::move(completion));
    // The session in hand and its token, read together.
    CacheService::Session session = CacheService::shared().session();
    upload->session = session.generation;
    uploadFile(std::move(upload), session.token);
}

} // namespace

void uploadImage(std::string imageData, std::string type, Completion<UploadResultItem> completion) {
    startUpload("/upload/image", std::move(imageData), "image.jpg", Params{{"type", std::move(type)}},
                std::move(completion));
}

void uploadImage(std::string imageData, Completion<UploadResultItem> completion) {
    uploadImage(std::move(imageData), "general", std::move(completion));
}

void uploadAvatar(std::string imageData, Completion<UploadResultItem> completion) {
    startUpload("/upload/avatar", std::move(imageData), "avatar.jpg", {}, std::move(completion));
}

void uploadPostImage(std::string imageData, Completion<UploadResultItem> completion) {
    startUpload("/upload/post", std::move(imageData), "post_image.jpg", {}, std::move(completion));
}

} // namespace NetworkService
