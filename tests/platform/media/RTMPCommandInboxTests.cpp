/*
 * Encodes commands as AMF0 messages, reads them back and offers them to an inbox that sorts them
 * into replies, found by transaction number, and statuses, queued per message stream. Both stores
 * are bounded, so the tests flood them and check which entries survive. The last test covers how
 * the stream id is taken out of a reply's values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/streaming/RTMPCommandInbox.h"
#include "platform/media/streaming/RTMPSession.h"

using media::rtmp::AMFValue;
using media::rtmp::Command;
using media::rtmp::CommandInbox;
using media::rtmp::Message;

namespace {

// A command message as a server sends it: name, transaction, a null command object, arguments.
Message commandMessage(const std::string& name, AMFValue transaction, std::vector<AMFValue> arguments = {},
                       std::uint32_t streamId = 0) {
    // The order fixes the indexes used below: name at 0, transaction at 1, command object at 2,
    // first argument at 3.
    std::vector<AMFValue> values{AMFValue::makeString(name), std::move(transaction), AMFValue::makeNull()};
    for (AMFValue& argument : arguments) values.push_back(std::move(argument));
    return Message{media::rtmp::CommandAMF0, streamId, 0, media::rtmp::encodeAll(values)};
}

AMFValue status(const std::string& code) { return AMFValue::makeObject({{"code", AMFValue::makeString(code)}}); }

// False covers two cases: the message does not read as a command, or the inbox declines it.
bool keep(CommandInbox& inbox, const Message& message) {
    std::optional<Command> command = Command::read(message);
    return command && inbox.keep(std::move(*command));
}

TEST(RTMPCommandInboxTest, RepliesAreKeptForTheirCallsAndAFloodOfOthersIsBounded) {
    CommandInbox inbox;
    // Announcing 1 and 2 before the flood is what exempts their replies from the limit on unasked
    // ones.
    inbox.expectReply(1);
    inbox.expectReply(2);
    EXPECT_TRUE(
        keep(inbox, commandMessage("_result", AMFValue::makeNumber(1), {status("NetConnection.Connect.Success")})));
    // A transaction has to be a whole, non-negative number in range. The text "1" is not
    // converted.
    for (const AMFValue& noTransaction :
         {AMFValue::makeNumber(1.5), AMFValue::makeNumber(-1), AMFValue::makeNumber(std::nan("")),
          AMFValue::makeNumber(INFINITY), AMFValue::makeNumber(1e300), AMFValue::makeString("1")}) {
        EXPECT_FALSE(keep(inbox, commandMessage("_result", noTransaction))) << "names no transaction";
    }
    // These 10000 replies, 3 to 10002, answer no announced call. Each is accepted on arrival, even
    // when an older one has to go for it.
    for (int transaction = 3; transaction < 10003; ++transaction)
        EXPECT_TRUE(keep(inbox, commandMessage("_result", AMFValue::makeNumber(transaction))));
    EXPECT_TRUE(keep(inbox, commandMessage("_error", AMFValue::makeNumber(2))));
    EXPECT_EQ(inbox.replies(), 2 + CommandInbox::maxUnaskedReplies) << "replies no call waits for give way";
    EXPECT_TRUE(inbox.hasReply(10002)) << "the newest of them are kept, as a server may answer before it is asked";
    EXPECT_FALSE(inbox.hasReply(3));

    const auto reply = inbox.takeReply(1);
    ASSERT_TRUE(reply) << "a flood never pushes out the reply a call waits for";
    EXPECT_EQ(reply->at(3).stringProperty("code"), "NetConnection.Connect.Success");
    // An error answers a call just as a result does; the name at index 0 tells them apart.
    EXPECT_EQ(inbox.takeReply(2)->at(0).string, "_error");
    EXPECT_TRUE(inbox.takeReply(10002));
    inbox.clear();
    EXPECT_EQ(inbox.replies(), 0u);
}

TEST(RTMPCommandInboxTest, StatusesAreBoundedAndTakenInTheOrderTheyCamePerStream) {
    CommandInbox inbox;
    ASSERT_TRUE(keep(inbox, commandMessage("onStatus", AMFValue::makeNumber(0), {status("A")}, 1)));
    ASSERT_TRUE(keep(inbox, commandMessage("onStatus", AMFValue::makeNumber(0), {status("B")}, 2)));
    ASSERT_TRUE(keep(inbox, commandMessage("onStatus", AMFValue::makeNumber(0), {status("C")}, 1)));
    // Without arguments the values end at index 2, so there is nothing at index 3 to keep as the
    // status.
    EXPECT_FALSE(keep(inbox, commandMessage("onStatus", AMFValue::makeNumber(0), {}, 1))) << "no information object";
    EXPECT_FALSE(keep(inbox, commandMessage("onBWDone", AMFValue::makeNumber(0), {AMFValue::makeNumber(8192)})));
    // Taking removes the entry and skips other streams: stream 1 yields A, then C, while B stays
    // queued for stream 2.
    EXPECT_EQ(inbox.takeStatus(1)->stringProperty("code"), "A");
    EXPECT_TRUE(inbox.hasStatus(1));
    EXPECT_EQ(inbox.takeStatus(1)->stringProperty("code"), "C");
    EXPECT_FALSE(inbox.hasStatus(1));
    EXPECT_FALSE(inbox.takeStatus(1));

    // Each status goes to a stream of its own, so the limit tested is the total over all streams.
    // B is still queued from above and, being the oldest, is pushed out.
    for (std::uint32_t stream = 10; stream < 10010; ++stream)
        keep(inbox, commandMessage("onStatus", AMFValue::makeNumber(0), {status("flood")}, stream));
    EXPECT_EQ(inbox.statuses(), CommandInbox::maxStatuses) << "the oldest give way";
    EXPECT_FALSE(inbox.hasStatus(2));
    EXPECT_TRUE(inbox.hasStatus(10009));
}

TEST(RTMPCommandInboxTest, ACreatedStreamIsAWholeNumberAStreamIdHolds) {
    // The command is dereferenced unchecked, so these values must always encode to a readable one.
    // The values are returned as a copy and outlive the temporary command.
    const auto reply = [](AMFValue stream, const char* name = "_result") {
        return Command::read(commandMessage(name, AMFValue::makeNumber(2), {std::move(stream)}))->values;
    };
    struct Case {
        const char* name;
        std::vector<AMFValue> reply;
        std::optional<std::uint32_t> stream;
    };
    // The edge is 2^32 - 1 = 4294967295, the most a 32-bit id holds. A double represents both it
    // and 4294967296 exactly, so rounding does not blur the two cases. An "_error" yields no
    // stream even with a valid number in it.
    const Case cases[] = {
        {"one", reply(AMFValue::makeNumber(1)), 1},
        {"the largest", reply(AMFValue::makeNumber(4294967295.0)), 4294967295u},
        {"too large", reply(AMFValue::makeNumber(4294967296.0)), std::nullopt},
        {"negative", reply(AMFValue::makeNumber(-1)), std::nullopt},
        {"a fraction", reply(AMFValue::makeNumber(1.5)), std::nullopt},
        {"not a number", reply(AMFValue::makeNumber(std::nan(""))), std::nullopt},
        {"endless", reply(AMFValue::makeNumber(std::numeric_limits<double>::infinity())), std::nullopt},
        {"a text", reply(AMFValue::makeString("1")), std::nullopt},
        {"an error", reply(AMFValue::makeNumber(1), "_error"), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(media::rtmp::createdStreamId(c.reply), c.stream) << c.name;
}

} // namespace
