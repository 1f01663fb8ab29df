#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "AIToolScreenTest.h"
#include "Views/AITools/AITranslateProViewController.h"
#include "Views/AITools/AITranslateViewController.h"

namespace {

using testsupport::MockReply;
using testsupport::ScreenHarness;

// The two translators with a swap button: the plain one and the professional one, whose third
// option row (the register) a swap leaves alone.
struct Translator {
    const char* name;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* path;
    const char* source;
    const char* target;
    const char* swap;
    const char* action;
};

const Translator translators[] = {
    {"translate", [] { return std::make_shared<AITranslateViewController>(); }, "/ai/translate", "aiTranslate.source",
     "aiTranslate.target", "aiTranslate.swap", "翻译"},
    {"professional", [] { return std::make_shared<AITranslateProViewController>(); }, "/ai/translate-pro",
     "aiTranslatePro.source", "aiTranslatePro.target", "aiTranslatePro.swap", "专业翻译"},
};

class AITranslateSwapTest : public AIToolScreenTest {
protected:
    std::vector<std::string> texts(const Translator& t) const { return {textOf(byId(t.source)), textOf(byId(t.target))}; }
    void swap(const Translator& t)
    {
        ASSERT_TRUE(harness->tap(byId(t.swap)));
        harness->layout();
    }
};

TEST_F(AITranslateSwapTest, SwappingExchangesLanguagesAndTextsAndTwiceRestoresThem)
{
    for (const Translator& t : translators) {
        SCOPED_TRACE(t.name);
        backend().on("POST", t.path, MockReply::envelope({{"translated_text", "Good game"}}));
        push(t.make());
        chooseSegment(0, 0);
        chooseSegment(1, 1);
        const bool professional = optionRows().size() == 3;
        if (professional)
            chooseSegment(2, 2);
        typeInto(t.source, "打得好");
        ASSERT_TRUE(tapButton(t.action));
        waitFor([&] { return texts(t)[1] == "Good game"; }, "the translation");
        const std::vector<int> before = selections();

        swap(t);
        EXPECT_EQ(texts(t), (std::vector<std::string>{"Good game", "打得好"}));
        std::vector<int> swapped = professional ? std::vector<int>{1, 0, 2} : std::vector<int>{1, 0};
        EXPECT_EQ(selections(), swapped) << "the register stays";
        EXPECT_EQ(backend().requests("POST", t.path).size(), 1u) << "a swap sends nothing";

        swap(t);
        EXPECT_EQ(texts(t), (std::vector<std::string>{"打得好", "Good game"}));
        EXPECT_EQ(selections(), before);
    }
}

TEST_F(AITranslateSwapTest, ASwapDuringARequestLetsTheReplyOverwriteTheFormerInput)
{
    for (const Translator& t : translators) {
        SCOPED_TRACE(t.name);
        backend().on("POST", t.path, MockReply(MockReply::envelope({{"translated_text", "Hello"}})).withDelay(300));
        push(t.make());
        typeInto(t.source, "你好");
        ASSERT_TRUE(tapButton(t.action));
        swap(t);
        EXPECT_EQ(texts(t), (std::vector<std::string>{"", "你好"}));
        waitFor([&] { return texts(t)[1] == "Hello"; }, "the late translation");
        EXPECT_EQ(texts(t)[0], "");
        backend().clearRequests();
    }
}

} // namespace
