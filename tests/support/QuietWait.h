#pragma once

#include <gtest/gtest.h>

namespace testsupport {

class MockBackend;

// Runs the main loop until nothing the test started can still come back: every URL task started
// has been answered and its completion has run (a reply `backend` keeps for the test, behind a
// closed gate or trickling, excepted; a delayed reply is waited for), no block is queued or
// running on the worker queues (a HeldPictureQueue's held work excepted), and the main queue is
// empty. Real time, bounded; no time is waited out once that holds, and none is assumed to be
// enough before it.
//
// It is the wait before asserting that something did not happen: a late reply dropped, no second
// request sent, nothing more shown. Work the manual clock holds back (retries, timers, delayed
// work) is not waited for; it runs when the test advances the clock. Frames a server pushes on a
// WebSocket are not counted either: wait for what they show.
//
// Fails (with what was still out) when the bound passed first.
::testing::AssertionResult waitUntilQuiet(const MockBackend* backend, double timeoutSeconds = 10.0);

} // namespace testsupport
