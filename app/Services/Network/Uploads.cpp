#include "Services/Network/Uploads.h"

#include <memory>

#include "Services/CacheService.h"
#include "Services/Network/ReplyReader.h"
#include "Services/Network/RequestBuilder.h"
#include "Services/Network/TokenRenewal.h"
#include "Services/Network/Transport.h"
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
};

void uploadFile(std::shared_ptr<Upload> upload);

void renewAndUploadAgain(std::shared_ptr<Upload> upload)
{
    upload->isRetry = true;
    TokenRenewal::shared().renew([upload](const TokenRenewal::Outcome& outcome) {
        if (outcome.token) {
            uploadFile(upload);
            return;
        }
        if (outcome.sessionRejected) {
            CacheService::shared().clearUser();
            upload->sink.deliver(NetworkError::unauthorized());
            return;
        }
        upload->sink.deliver(outcome.token.error());
    });
}

// Builds the request anew at every send: a fresh boundary and the token stored now.
void uploadFile(std::shared_ptr<Upload> upload)
{
    std::expected<core::URL, NetworkError> url = RequestBuilder::composeURL(upload->endpoint);
    if (!url) {
        upload->sink.deliver(std::move(url.error()));
        return;
    }
    // Names, values and the file name are written into part headers unescaped, so text that could
    // end a header or start a part is refused rather than sent.
    core::MultipartFormData form;
    bool refused = false;
    for (const auto& [key, value] : upload->additionalParams)
        refused = refused || !form.addField(key, value.queryText());
    refused = refused || !form.addFile("file", upload->fileName, upload->mimeType, upload->data);
    if (refused) {
        upload->sink.deliver(NetworkError::unknown());
        return;
    }

    core::URLRequest request(*url, uploadTimeoutInterval);
    request.httpMethod = "POST";
    request.setValue(form.contentType(), "Content-Type");
    if (std::optional<std::string> token = CacheService::shared().token())
        RequestBuilder::setBearerToken(request, *token);
    request.httpBody = form.body();

    Transport::send(request, [upload](TransportAnswer answer) {
        if (answer.error) {
            upload->sink.deliver(NetworkError::networkError(std::move(*answer.error)));
            return;
        }
        if (!answer.response) {
            upload->sink.deliver(NetworkError::unknown());
            return;
        }
        const int status = answer.response->statusCode;
        if (status == 401) {
            if (upload->isRetry)
                upload->sink.deliver(NetworkError::unauthorized());
            else
                renewAndUploadAgain(upload);
            return;
        }
        upload->sink.deliver(ReplyReader::readPlain(status, answer.data, upload->sink, uploadFailedMessage));
    });
}

void startUpload(std::string endpoint, std::string data, std::string fileName, Params additionalParams,
                 Completion<UploadResultItem> completion)
{
    auto upload = std::make_shared<Upload>();
    upload->endpoint = std::move(endpoint);
    upload->data = std::move(data);
    upload->fileName = std::move(fileName);
    upload->mimeType = "image/jpeg";
    upload->additionalParams = std::move(additionalParams);
    upload->sink = detail::makeSink<UploadResultItem>(readUploadResultItem, std::move(completion));
    uploadFile(std::move(upload));
}

} // namespace

void uploadImage(std::string imageData, std::string type, Completion<UploadResultItem> completion)
{
    startUpload("/upload/image", std::move(imageData), "image.jpg", Params{{"type", std::move(type)}},
                std::move(completion));
}

void uploadImage(std::string imageData, Completion<UploadResultItem> completion)
{
    uploadImage(std::move(imageData), "general", std::move(completion));
}

void uploadAvatar(std::string imageData, Completion<UploadResultItem> completion)
{
    startUpload("/upload/avatar", std::move(imageData), "avatar.jpg", {}, std::move(completion));
}

void uploadPostImage(std::string imageData, Completion<UploadResultItem> completion)
{
    startUpload("/upload/post", std::move(imageData), "post_image.jpg", {}, std::move(completion));
}

} // namespace NetworkService
