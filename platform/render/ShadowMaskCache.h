#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

// Blurred shadow masks kept between frames, so shadows that do not change are blurred once and
// only composited after that. A mask is found by everything that shapes it (the outline or shadow
// path, the device transform with the sub-pixel offset, the blur), written as a list of numbers.
// The least recently used masks go once they add up to more than budgetBytes.
class ShadowMaskCache {
public:
    using Key = std::vector<double>;

    static ShadowMaskCache& shared();
    ShadowMaskCache() = default;
    ~ShadowMaskCache();
    ShadowMaskCache(const ShadowMaskCache&) = delete;
    ShadowMaskCache& operator=(const ShadowMaskCache&) = delete;

    // A new reference to the mask kept for `key` (the caller destroys it), or null.
    cairo_surface_t* find(const Key& key);
    // Keeps a reference of its own to `mask`.
    void insert(const Key& key, cairo_surface_t* mask);
    void clear();
    std::size_t count() const;

    static constexpr std::size_t budgetBytes = std::size_t{48} << 20;

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        Key key;
        cairo_surface_t* mask = nullptr;
        std::size_t bytes = 0;
    };
    void evictOverBudget();

    mutable std::mutex mutex_;
    std::list<Entry> recent_; // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::size_t bytes_ = 0;
};

} // namespace ui
