#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "Views/Common/LoadBinding.h"
#include "Views/Match/SpectateInfo.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;

namespace media {
class PlayerViewController;
}

namespace ui {
class Label;
class StackView;
} // namespace ui

// "观战": a live match of the match centre on black: its stream in the player across the top, the
// score and status under it, and its events ("12' - 狼队 拿下一血") filling the rest. The opener
// sets `matchId` before the view loads; the match is read then and again, quietly, each time the
// screen is shown again (the score and events move on; a stream already playing is not started
// over), its stream played when its address is a web address, and a failure with nothing shown says
// why where the events go, with a retry. Playback pauses when the screen leaves the view, so no
// sound goes on behind another screen.
class MatchSpectateViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    MatchSpectateViewController();
    ~MatchSpectateViewController() override;

    int64_t matchId = 0;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void startSpectating();
    void configure(const MatchSpectate::SpectateInfo& info);

    std::shared_ptr<media::PlayerViewController> streamPlayer;
    std::shared_ptr<ui::StackView> infoStack;
    std::shared_ptr<ui::Label> scoreLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::TableView> eventsTable;
    std::optional<MatchSpectate::SpectateInfo> spectateInfo;
    std::shared_ptr<ErrorView> errorView;
    // The error view in place of the events when the match could not be read, and its retry.
    LoadBinding load;
};
