#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class AppDelegate;

namespace media {
class Player;
}

namespace ui {
class NavigationController;
}

namespace testsupport {

class ScreenHarness;

// The app's main job walked the way a user goes through it, against a running back end (the
// sample back end): the splash, signing in with the sample account, each of the five tabs, a post
// with its comments, a chat, a live room and the cart. The app runs in the harness's window from
// its own start-up. Each step that passes writes a picture into the snapshot folder; a step whose
// screen never showed what it waited for fails, saying what that was and what the window showed
// instead, and the part it belongs to ends there (the walk goes on with the next part).
class MainJobWalk {
public:
    struct Step {
        std::string name;
        // The picture written for the step (empty when none).
        std::filesystem::path picture;
        // What the step waited for and never saw (empty when it passed).
        std::string failure;
        // Texts the window showed when the picture was taken, or when the step failed.
        std::vector<std::string> texts;

        bool passed() const { return failure.empty() && !picture.empty(); }
    };

    struct Options {
        // Pixels per point of the pictures.
        double pictureScale = 3;
        // The most real time a step waits, before its picture, for the pictures its screen asked
        // for (and whatever else it has on its way); it goes on as soon as they have landed.
        double pictureWait = 10.0;
    };

    // `phone` and `password` sign in; the harness's window must be the one the app is given.
    MainJobWalk(ScreenHarness& harness, std::filesystem::path snapshots, std::string phone, std::string password,
                Options options);
    ~MainJobWalk();

    // Every step, in order.
    void run();

    void startApp();
    void signIn();
    void visitTabs();
    void openPost();
    void openChat();
    void openLiveRoom();
    void openCart();

    // The steps taken so far, in order (a part that failed takes none after its failure).
    const std::vector<Step>& steps() const { return steps_; }
    // The name of every step of a whole walk, in order.
    static const std::vector<std::string>& stepNames();
    // The player of the room's stream, while anything still holds it.
    const std::weak_ptr<media::Player>& streamPlayer() const { return streamPlayer_; }

    // The tab titles, in the tab bar's order.
    static const std::vector<std::string>& tabTitles();

private:
    void record(const std::string& name);
    // The step `name` failed: it waited for `what`, which never showed.
    void fail(const std::string& name, const std::string& what);
    // The Home tab, back on its own page; its navigation stack (null before the main tabs).
    ui::NavigationController* homeStack();
    // Whether the sample room's video can be played, once the back end has made it (bounded).
    bool roomVideoReady();
    // Waits (real time, bounded) until a view shows `text`, the window laid out as it is drawn.
    bool waitForText(const std::string& text, double timeoutSeconds = textWait);

    // The longest a step waits for a text its screen loads.
    static constexpr double textWait = 20.0;

    ScreenHarness& harness_;
    std::filesystem::path snapshots_;
    std::string phone_;
    std::string password_;
    Options options_;
    std::shared_ptr<AppDelegate> delegate_;
    std::vector<Step> steps_;
    std::weak_ptr<media::Player> streamPlayer_;
};

} // namespace testsupport
