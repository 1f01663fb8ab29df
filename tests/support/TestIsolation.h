#pragma once

namespace testsupport {

// Many cases run in one test process. Installs a GoogleTest listener that, after each case, puts
// back what a case may leave behind in the process's shared state, so that every case starts as
// it would in a fresh process.
void installTestIsolation();

} // namespace testsupport
