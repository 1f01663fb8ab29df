#pragma once

#include "platform/ui/views/View.h"

// A small glowing dot for a presence state: green online, grey offline, red busy. Its natural
// size is 8 × 8 pt.
class StatusIndicator : public ui::View {
public:
    enum class Status { online, offline, busy };

    static const ui::Color& color(Status status);

    StatusIndicator();
    explicit StatusIndicator(const ui::Rect& frame);
    ~StatusIndicator() override;

    Status status() const { return status_; }
    void setStatus(Status status);

    ui::Size intrinsicContentSize() const override;

private:
    void setupUI();
    void updateStatus();

    Status status_ = Status::offline;
};
