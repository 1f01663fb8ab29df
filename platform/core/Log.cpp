/*
 * Writes each line, its newline and a flush under one mutex shared by both streams, so lines from
 * different threads never mix, even on one terminal.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace core {

namespace {

std::mutex& consoleMutex() {
    static std::mutex mutex;
    return mutex;
}

void writeLine(std::FILE* stream, std::string_view line) {
    std::lock_guard lock(consoleMutex());
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void log(std::string_view line) { writeLine(stdout, line); }

void systemLog(std::string_view line) { writeLine(stderr, line); }

} // namespace core
