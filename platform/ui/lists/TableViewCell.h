#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/View.h"

namespace ui {

class ImageView;
class Label;

enum class TableViewCellStyle {
    // A text label with an optional image on the left.
    Default,
    // Text on the left, detail right-aligned on the right.
    Value1,
    // A short blue-grey caption before the detail.
    Value2,
    // Text with a smaller grey detail line below it.
    Subtitle,
};
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// A row of a table view. Put custom content in contentView (Auto Layout inside it makes the row
// size itself when the table's rows are automatic); the built-in labels and image view of the
// styles are made on first use. The table reuses cells: override prepareForReuse to put a cell
// back to its blank look before the data source fills it again.
class TableViewCell : public View {
public:
    using Style = TableViewCellStyle;
    using SelectionStyle = TableViewCellSelectionStyle;
    using AccessoryType = TableViewCellAccessoryType;

    // Rows default to this height, and self-sizing rows are never shorter than the built-in
    // layout needs for it.
    static constexpr double defaultHeight = 44;

    explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;

    Style style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    View& contentView() const { return *contentView_; }
    // Made on first use (so custom cells stay light).
    Label* textLabel();
    // None for the default style.
    Label* detailTextLabel();
    ImageView* imageView();
    bool hasBuiltInContent() const { return textLabel_ || detailTextLabel_ || imageView_; }

    AccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(AccessoryType type);
    // A custom accessory; replaces the type's glyph while set.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Shown behind the content while selected or highlighted; a grey fill unless replaced.
    std::shared_ptr<View> selectedBackgroundView();
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    // Left and right ends of the separator under the row; unset: the table's separatorInset.
    std::optional<EdgeInsets> separatorInset() const { return separatorInset_; }
    void setSeparatorInset(std::optional<EdgeInsets> insets);
    // The line under the row, as the table set it up (hidden when the table shows none).
    View& separatorView() const { return *separator_; }

    // Back to a blank look before reuse; overrides call this first.
    virtual void prepareForReuse();

    // The row height the content asks for at `width`: Auto Layout inside contentView, at least
    // what the built-in labels need.
    virtual double fittingHeight(double width);

    void layoutSubviews() override;

private:
    friend class TableView;
    friend class SwipeActions;
    class ContentView;
    void layoutBuiltIns();
    void updateSelectionLook(bool animated);
    double accessoryWidth() const;
    void setSeparator(bool visible, const Color& color, EdgeInsets insets);
    void setSwipeOffset(double offset);
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    Style style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    AccessoryType accessoryType_ = AccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> accessoryGlyph_;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::optional<EdgeInsets> separatorInset_;
    std::shared_ptr<View> separator_;
    EdgeInsets tableSeparatorInset_{0, 16, 0, 0};
    double swipeOffset_ = 0;
};

} // namespace ui
