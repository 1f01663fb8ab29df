/*
 * Holds one process-wide queue pointer, which setQueue() replaces and queue() reads on every call,
 * both under the same mutex.
 */
#include "Views/Common/PictureWork.h"

#include <mutex>

namespace PictureWork {
namespace {

std::mutex installedMutex;
std::shared_ptr<core::DispatchQueue> installed;

} // namespace

core::DispatchQueue& queue() {
    std::lock_guard lock(installedMutex);
    return installed ? *installed : core::DispatchQueue::global();
}

void setQueue(std::shared_ptr<core::DispatchQueue> queue) {
    std::lock_guard lock(installedMutex);
    installed = std::move(queue);
}

} // namespace PictureWork
