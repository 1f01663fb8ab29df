#pragma once

#include <optional>
#include <string>

#include "platform/ui/controls/Button.h"

// The tinted action button of the app's forms: a translucent fill and a 1-pt border in its style
// colour, a glow and a slight shrink while pressed, and a loading state with a spinner in place of
// its title. Disabled (and not loading), it turns grey: a faint grey fill, the border colour of
// the cards and its title in the tertiary text colour, whatever its style.
class NeonButton : public ui::Button {
public:
    enum class Style { primary, secondary, success, danger };

    // The spinner shown while loading carries this tag.
    static constexpr int loadingIndicatorTag = 999;

    static const ui::Color& color(Style style);

    explicit NeonButton(Style style = Style::primary);
    ~NeonButton() override;

    Style style() const { return style_; }
    void setStyle(Style style);

    void setEnabled(bool enabled) override;

    // Loading disables the button and shows a spinner in the style colour instead of the title;
    // ending it gives the title back. Asking for the state the button is already in changes nothing.
    void setLoading(bool loading);
    bool isLoading() const { return savedTitle_.has_value(); }

private:
    void setupUI();
    void applyStyle();
    // The fill and border of the enabled or the disabled look.
    void applyEnabledLook();
    void touchDown();
    void touchUp();

    Style style_;
    // The normal-state title while loading hides it.
    std::optional<std::optional<std::string>> savedTitle_;
};
