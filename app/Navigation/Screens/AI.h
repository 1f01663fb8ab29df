#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// The AI assistants the AI tool hubs open, each made with nothing to open.
namespace Screens {

std::shared_ptr<ui::ViewController> makeAISummary();
std::shared_ptr<ui::ViewController> makeAIPolish();
std::shared_ptr<ui::ViewController> makeAIProgramming();
std::shared_ptr<ui::ViewController> makeAIBattleAnalysis();
// The companion chat, the customer-service chat and the general assistant.
std::shared_ptr<ui::ViewController> makeAIChatBot();
std::shared_ptr<ui::ViewController> makeAIChat();
std::shared_ptr<ui::ViewController> makeAIGeneralAssistant();
// Drawing and image generation.
std::shared_ptr<ui::ViewController> makeAIDrawing();
std::shared_ptr<ui::ViewController> makeAIImageGenerate();

} // namespace Screens
