#pragma once

namespace testsupport {

// How quickly the mock back ends answer what no gate holds, for a whole test run: chosen by
// ORV_REPLY_TIMING ("instant", "slowest"; unset or empty for the default), read once.
//
// A test that looks at what a screen shows while a reply is out without holding that reply
// (heldUntil) passes or fails by which comes first, the reply or the look. The two timings make
// each order happen every time, so such a test fails in one of them on any machine:
//   - instant: a reply that nothing holds on purpose has come, and been handled on the main
//     queue, before the test looks again: every action of a screen harness on the manual clock (a
//     tap, typing, a drain, a wait) ends only once those replies are in, and moving the clock on
//     lets them in before each timer it passes fires (work a reply hands to the worker queues, a
//     picture's decoding, keeps its own timing);
//   - slowest: every such reply waits slowestReplyMs of real time (or its back end's shorter
//     bound) before it is sent, a reply let go by its gate too; a delay a test gives a reply past
//     MockBackend::heldAfterMs (held on purpose) is kept as it is, and so is a trickle.
// WebSocket frames and handshakes keep their own timing in both, and so does a back end made to keep
// its own (MockBackend::Timing::own: a stream whose timing its test shapes and measures).
enum class ReplyTiming { standard, instant, slowest };

// The timing of this run; a value it does not know ends the process, naming the ones it knows.
ReplyTiming replyTiming();

// Long enough that any step a test takes between an action and its next look (a layout pass, a
// tap, a turn of the loop) ends well before such a reply comes, even on a loaded machine; short
// enough that the suite, whose requests mostly follow one another, stays within a few times its
// usual length.
inline constexpr int slowestReplyMs = 400;

} // namespace testsupport
