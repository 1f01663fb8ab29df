#include "Services/Network/Transport.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/URLSession.h"
#include "platform/core/URLSessionDataTask.h"

void Transport::send(const core::URLRequest& request, std::function<void(TransportAnswer)> onMain)
{
    auto task = core::URLSession::shared().dataTask(
        request, [onMain = std::move(onMain)](std::optional<std::string> data,
                                              std::optional<core::HTTPURLResponse> response,
                                              std::optional<core::URLError> error) mutable {
            core::DispatchQueue::main().async(
                [onMain = std::move(onMain),
                 answer = TransportAnswer{std::move(data), std::move(response), std::move(error)}]() mutable {
                    onMain(std::move(answer));
                });
        });
    task->resume();
}
