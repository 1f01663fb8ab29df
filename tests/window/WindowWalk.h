#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/drawing/PixelBuffer.h"

namespace testsupport {
class SampleBackend;
}

namespace windowwalk {

class AutomationClient;
class ChildProcess;
class VirtualDisplay;

// A step that did not happen: its name, what was awaited, its screenshot and what the window
// showed.
class StepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's main job walked as a person does it, in its real window on a virtual display,
// through X input alone (xdotool: the pointer, its buttons, the wheel and the keyboard), in two
// parts that each start the program and sign in by typing the sample account. The feed: visit the
// five tabs, scroll Home with the wheel, open a post, type a Chinese comment and send it, go back.
// The live room: open a room from Home's live entry, watch three danmaku arrive, close the room.
// Either part then closes the window. Where to click comes from the program's automation hook.
// After each step: the requests the sample back end received, and a screenshot of the window
// (build/test/snapshots/window/scale-N-part/NN-step.png) that differs from the one before. Every
// wait is bounded; a step that does not happen throws StepFailed.
class WindowWalk {
public:
    enum class Part { feed, liveRoom };

    struct Options {
        Part part = Part::feed;
        // Pixels per point the window should pick up from the display's DPI.
        int scale = 1;
        std::filesystem::path program;
        // Screenshots go to <snapshots>/scale-N-part, the logs of the run to <logs>/scale-N-part.
        std::filesystem::path snapshots;
        std::filesystem::path logs;
    };

    explicit WindowWalk(Options options);
    ~WindowWalk();
    WindowWalk(const WindowWalk&) = delete;
    WindowWalk& operator=(const WindowWalk&) = delete;

    // Every step of the part, in order.
    void run();

    struct Shot {
        std::string step;
        std::filesystem::path file;
        // The texts the window showed then that hold a word a user reading Chinese would stumble
        // on (the layout check's language rule), each with the word.
        std::vector<std::string> untranslated;
    };
    const std::vector<Shot>& shots() const { return shots_; }
    // The comment the walk typed.
    static const std::string& commentText();

private:
    void start();
    void signIn();
    void visitTabs();
    void scrollHome();
    void openPost();
    void comment();
    void goBack();
    void watchLiveRoom();
    void closeWindow();

    // ---- Looking at the window ----
    nlohmann::json ask(const nlohmann::json& request);
    int count(const nlohmann::json& request);
    // Waits until the request finds a view whose place holds still; its visible part, in points.
    nlohmann::json waitForView(const nlohmann::json& request, const std::string& what, double seconds = 0);
    void waitForGone(const nlohmann::json& request, const std::string& what, double seconds = 0);
    // Waits until every prefix is among the requests the back end logged since `since`.
    void expectRequests(size_t since, const std::vector<std::string>& prefixes, double seconds = 0);
    size_t requestCount() const;

    // ---- Acting through X input ----
    void xdotool(const std::vector<std::string>& arguments, double seconds = 20);
    // Moves the pointer to the middle of what `request` finds and clicks the left button.
    void click(const nlohmann::json& request, const std::string& what);
    // Clicks the text field `field` finds and waits until it is being edited.
    void focus(const nlohmann::json& field, const std::string& what);
    void typeText(const std::string& text);
    void wheel(const nlohmann::json& over, int notches);

    // ---- Pictures ----
    std::optional<ui::PixelBuffer> capture();
    // Waits for the window to hold still (bounded), writes its picture and checks it differs
    // from the step before.
    void shot(const std::string& step);

    [[noreturn]] void fail(const std::string& what);
    double timeout(double seconds) const;

    Options options_;
    std::string step_;
    std::filesystem::path privateFolder_;
    std::filesystem::path snapshots_;
    std::filesystem::path logs_;
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<testsupport::SampleBackend> backend_;
    std::unique_ptr<ChildProcess> program_;
    std::unique_ptr<AutomationClient> hook_;
    unsigned long window_ = 0;
    std::optional<ui::PixelBuffer> lastShot_;
    std::chrono::steady_clock::time_point stepStarted_;
    std::vector<Shot> shots_;
};

} // namespace windowwalk
