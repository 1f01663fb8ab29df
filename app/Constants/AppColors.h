#pragma once

#include <string_view>

#include "platform/ui/drawing/Color.h"

// The app's palette: a dark theme of near-black blue backgrounds with a blue brand colour and neon
// accents, the badge and membership level colours, a few light-theme colours, gradient end points
// and glows. Each colour is made once, on first read, and the same object is returned after that;
// a name documented as "the same colour as" another returns that other's object itself.
namespace AppColors {

// Brand blue
const ui::Color& primary();          // #60A0FF: text and tint on the dark surfaces
const ui::Color& primaryDark();      // #0D5FD9: a fill under white text
const ui::Color& primaryLight();     // #4D94FF
const ui::Color& primaryContainer(); // #E6F0FF

// Accents
const ui::Color& accentOrange(); // #FF7D00
const ui::Color& accentGold();   // #FFD700
const ui::Color& accentGreen();  // #00B42A
const ui::Color& accentPurple(); // #722ED1
const ui::Color& accentPink();   // #F5222D

// Neon accents
const ui::Color& neonBlue();   // #00F0FF
const ui::Color& neonPurple(); // #EA00FF
const ui::Color& neonGreen();  // #00FF88
const ui::Color& neonRed();    // #FF3B5C
const ui::Color& neonOrange(); // #FF9F0A

// States
const ui::Color& success(); // the same colour as accentGreen()
const ui::Color& warning(); // the same colour as accentOrange()
const ui::Color& error();   // #F5222D
const ui::Color& accent();  // #FF7D00
const ui::Color& danger();  // #FF4D4F
const ui::Color& info();    // the same colour as primary()

// Badge levels
const ui::Color& authYellow(); // #FFC107
const ui::Color& authGold();   // #FFD700
const ui::Color& authPurple(); // #9C27B0
const ui::Color& authRed();    // #F44336
const ui::Color& authBlue();   // #2196F3

// Membership levels
const ui::Color& vipSilver();  // #C0C0C0
const ui::Color& vipGold();    // #FFD700
const ui::Color& vipDiamond(); // #00BFFF
const ui::Color& vipSupreme(); // #9C27B0

// Dark backgrounds and surfaces
const ui::Color& background();     // #0A0E17
const ui::Color& surface();        // #151B28
const ui::Color& surfaceVariant(); // #1E2738
const ui::Color& surfaceCard();    // #1A2133
const ui::Color& surfaceOverlay(); // #252D3D

// Light backgrounds and surfaces
const ui::Color& backgroundLight();     // #F5F7FA
const ui::Color& surfaceLight();        // #FFFFFF
const ui::Color& surfaceVariantLight(); // #F0F2F5

// Text on dark backgrounds
const ui::Color& textPrimary();     // #FFFFFF
const ui::Color& textSecondary();   // #B0BEC5
const ui::Color& textTertiary();    // #78909C
const ui::Color& textPlaceholder(); // #546E7A
const ui::Color& textDisabled();    // #4A5568

// Text on light backgrounds
const ui::Color& textPrimaryLight();   // #1A1A1A
const ui::Color& textSecondaryLight(); // #666666
const ui::Color& textTertiaryLight();  // #999999

// Lines
const ui::Color& divider();      // #263249
const ui::Color& border();       // #2D3A52
const ui::Color& dividerLight(); // #E8E8E8
const ui::Color& borderLight();  // #D9D9D9

// Dimming layer
const ui::Color& scrim(); // #80000000

// Gradient end points
const ui::Color& gradientPrimaryStart(); // #1677FF
const ui::Color& gradientPrimaryEnd();   // #00F0FF
const ui::Color& gradientGoldStart();    // #FFD700
const ui::Color& gradientGoldEnd();      // #FFA500
const ui::Color& gradientPurpleStart();  // #722ED1
const ui::Color& gradientPurpleEnd();    // #EA00FF

// Glows (alpha 0.6)
const ui::Color& glowBlue();   // #1677FF at alpha 0.6
const ui::Color& glowPurple(); // #722ED1 at alpha 0.6
const ui::Color& glowGreen();  // #00B42A at alpha 0.6

// Further names
const ui::Color& cyberCyan();      // the same colour as primary()
const ui::Color& cyberCyanLight(); // the same colour as primaryLight()
const ui::Color& cyberCyanDark();  // the same colour as primaryDark()
// The tint a screen in the app palette gives its navigation bar's items: cyberCyan where the bar is
// dark, the deeper primaryDark where it is light (cyberCyan reads at 2.6:1 on white), so that the
// screens pushed after it on the same stack keep a back button that reads in either appearance.
const ui::Color& navigationTint();
const ui::Color& neonPurpleLight(); // #9C27B0
const ui::Color& neonPurpleDark();  // #722ED1
const ui::Color& neonGreenLight();  // #00FF88
const ui::Color& neonGreenDark();   // the same colour as accentGreen()
const ui::Color& deepSpaceBlack();  // the same colour as background()
const ui::Color& deepSpaceBlue();   // #0F172A
const ui::Color& darkSurface();     // the same colour as surface()
const ui::Color& cardBackground();  // the same colour as surfaceCard()
const ui::Color& dangerDark();      // #CC2952
const ui::Color& warningDark();     // #CC7700
const ui::Color& orange();          // the same colour as accentOrange()
const ui::Color& textAccent();      // the same colour as primary()
const ui::Color& iconNormal();      // the same colour as textSecondary()
const ui::Color& iconActive();      // the same colour as primary()
const ui::Color& gradientStart();   // the same colour as gradientPrimaryStart()
const ui::Color& gradientEnd();     // the same colour as gradientPrimaryEnd()
const ui::Color& glowCyan();        // the same colour as glowBlue()
// Computed on every read.
const ui::Color& primaryText();   // textPrimary()
const ui::Color& secondaryText(); // textSecondary()

// The colour of a badge level by its name, compared after lower-casing in full (no trimming):
// "yellow", "gold", "purple", "red", "blue"; anything else is the clear colour.
const ui::Color& getAuthColor(std::string_view level);
// Membership levels 1 silver, 2 gold, 3 diamond, 4 supreme; any other is the clear colour.
const ui::Color& getVipColor(int level);
// Live wins over online: accentPink when live, success when online, else textTertiary.
const ui::Color& getStatusColor(bool isOnline, bool isLive = false);

} // namespace AppColors

// A neon glow of a colour: the colour at alpha 0.8 (replaced, not multiplied) and the blur radius.
struct NeonGlow {
    ui::Color color;
    double blur = 10;
};
NeonGlow neonGlow(const ui::Color& color, double radius = 10);

// A lighter shade by hue, saturation and brightness: saturation halved, brightness × 1.3 up to
// 1, hue and alpha kept. (Not the same as lighter(color, percentage), which mixes with white.)
ui::Color lighterByHue(const ui::Color& color);
