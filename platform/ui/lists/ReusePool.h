#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/views/View.h"

namespace ui {

// Views that scrolled out of a list wait here, by reuse key, to be filled again for the rows
// coming in. V has reuseIdentifier() and prepareForReuse().
template <typename V>
class ReusePool {
public:
    // Waiting views kept per key; more than a few screens' worth is never needed.
    static constexpr std::size_t limit = 32;

    // The view parked last under `key`, prepared for reuse; none when none waits.
    std::shared_ptr<V> take(const std::string& key) {
        auto found = waiting_.find(key);
        if (found == waiting_.end() || found->second.empty()) return nullptr;
        auto view = std::move(found->second.back());
        found->second.pop_back();
        view->prepareForReuse();
        return view;
    }

    // Hides a view that left the list and keeps it under `key`. One without a reuse identifier,
    // or past the limit, is not kept: it leaves `owner` instead.
    void park(const std::shared_ptr<V>& view, const std::string& key, const View* owner) {
        view->removeAllAnimations();
        view->setHidden(true);
        auto& waiting = waiting_[key];
        if (!view->reuseIdentifier().empty() && waiting.size() < limit) waiting.push_back(view);
        else if (view->superview() == owner) view->removeFromSuperview();
    }

    // A data source may hand back a parked view without taking it: it must not wait twice.
    void remove(const std::shared_ptr<V>& view) {
        for (auto& [key, waiting] : waiting_) std::erase(waiting, view);
    }

private:
    std::unordered_map<std::string, std::vector<std::shared_ptr<V>>> waiting_;
};

} // namespace ui
