#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/Control.h"
#include "platform/ui/text/AttributedString.h"

namespace ui {

// A row of segments, equal unless told to apportion their widths by their titles; at most one
// selected (-1: none). A tap on another segment selects it and sends valueChanged; re-tapping the
// selected segment and setting the index from code send nothing.
class SegmentedControl : public Control {
public:
    static constexpr int noSegment = -1;

    explicit SegmentedControl(std::vector<std::string> items = {});
    ~SegmentedControl() override;

    int numberOfSegments() const { return static_cast<int>(items_.size()); }
    std::string titleForSegment(int index) const;
    void setTitle(const std::string& title, int index);
    void insertSegment(const std::string& title, int index);
    void removeSegment(int index);
    void removeAllSegments();

    int selectedSegmentIndex() const { return selected_; }
    // Out-of-range values select nothing.
    void setSelectedSegmentIndex(int index);

    // The selected segment's fill (default white on a light grey track, raised grey in the dark).
    std::optional<Color> selectedSegmentTintColor() const { return selectedTint_; }
    void setSelectedSegmentTintColor(std::optional<Color> color);
    // Text font and colour for a state: Normal, or Selected for the selected segment.
    void setTitleTextAttributes(const TextAttributes& attributes, ControlState state);
    TextAttributes titleTextAttributes(ControlState state) const;

    // Each segment as wide as its title needs, the room left over shared out equally (and, short of
    // room, every one narrowed in proportion), so that a long title beside short ones is not cut.
    bool apportionsSegmentWidthsByContent() const { return apportions_; }
    void setApportionsSegmentWidthsByContent(bool apportions);

    Rect segmentRect(int index) const;
    Size intrinsicContentSize() const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

protected:
    void endTracking(const Touch* touch, const Event* event) override;

private:
    // Each segment's width at the control's current width, left to right.
    std::vector<double> segmentWidths() const;
    // A title's width with room on both sides (the selected font, the wider one).
    double naturalSegmentWidth(const std::string& title) const;

    std::vector<std::string> items_;
    bool apportions_ = false;
    int selected_ = noSegment;
    std::optional<Color> selectedTint_;
    std::map<unsigned, TextAttributes> attributes_;
};

} // namespace ui
