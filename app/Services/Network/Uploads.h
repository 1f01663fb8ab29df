#pragma once

#include <string>

#include "Models/FeedbackModels.h"
#include "Services/NetworkService.h"

// Image uploads: one multipart/form-data POST with the image as the part "file" (sent unchanged),
// a 60-second timeout, sent once (a renewed session aside). The reply is the stored file.
namespace NetworkService {

// /upload/image as "image.jpg", with the field "type" (default "general").
void uploadImage(std::string imageData, std::string type, Completion<UploadResultItem> completion);
void uploadImage(std::string imageData, Completion<UploadResultItem> completion);
// /upload/avatar as "avatar.jpg".
void uploadAvatar(std::string imageData, Completion<UploadResultItem> completion);
// /upload/post as "post_image.jpg".
void uploadPostImage(std::string imageData, Completion<UploadResultItem> completion);

} // namespace NetworkService
