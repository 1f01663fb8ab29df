#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/OperationTable.h"

// Whole descriptions of what an endpoint operation puts on the wire, for the operation tables:
// every field of ExpectedCall is set, so a row says exactly which query items and which body.
namespace requestshapes {

using Query = std::vector<std::pair<std::string, std::string>>;

// A request without a body; for a GET, exactly these query items in this order.
inline testsupport::ExpectedCall noBody(std::string method, std::string path, Query query = {}) {
    testsupport::ExpectedCall call;
    call.method = std::move(method);
    call.path = std::move(path);
    call.query = std::move(query);
    call.bodyJson = "";
    return call;
}

// A request whose body is exactly this JSON object (member order aside), with no query items.
inline testsupport::ExpectedCall withBody(std::string method, std::string path, std::string bodyJson) {
    testsupport::ExpectedCall call;
    call.method = std::move(method);
    call.path = std::move(path);
    call.bodyJson = std::move(bodyJson);
    return call;
}

} // namespace requestshapes
