#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/lists/ScrollView.h"
#include "support/PostScreenTest.h"

// Live discovery screens shown at the root of a navigation stack against the mock back end.
class LiveDiscoveryScreenTest : public posttest::PostScreenTest {
protected:
    // The first view of type T under `root`, hidden or not.
    template <class T>
    static T* findIn(ui::View& root) {
        if (auto* found = dynamic_cast<T*>(&root)) return found;
        for (const auto& subview : root.subviews())
            if (T* found = findIn<T>(*subview)) return found;
        return nullptr;
    }
    // The request targets (path and query as sent) of every GET below `prefix`, in order.
    std::vector<std::string> targets(const std::string& pattern) {
        std::vector<std::string> found;
        for (const auto& request : backend().requests("GET", pattern))
            found.push_back(request.target.substr(request.target.find("/live/")));
        return found;
    }
    // Scrolls `scrollView` to its end, as a finger would, so that paging looks at it; from a
    // little above, so that the offset changes even when the list is already at its end.
    void scrollToEnd(ui::ScrollView& scrollView) {
        harness->layout();
        const double bottom = std::max(0.0, scrollView.contentSize().height - scrollView.bounds().size.height);
        harness->scrollTo(scrollView, {0, std::max(0.0, bottom - 1)});
        harness->scrollTo(scrollView, {0, bottom});
        harness->layout();
    }
};
