/*
 * Keeps masks in a list ordered by use, with a hash index of iterators into it, so neither lookup
 * nor eviction searches the list. A hit moves its entry to the front; an insert adds there, then
 * drops entries from the back. One mutex guards list, index and byte total, which must change
 * together.
 */
#include "platform/render/ShadowMaskCache.h"

#include <cairo.h>

#include <bit>
#include <cstdint>

namespace ui {

ShadowMaskCache& ShadowMaskCache::shared() {
    static ShadowMaskCache cache;
    return cache;
}

ShadowMaskCache::~ShadowMaskCache() { clear(); }

std::size_t ShadowMaskCache::KeyHash::operator()(const Key& key) const {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // -0.0 and 0.0 compare equal in keys but differ in bits, so both must hash alike.
    for (double v : key) h = (h ^ std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v)) * 0x100000001b3ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

cairo_surface_t* ShadowMaskCache::find(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing relinks the node, so the iterator in index_ stays valid.
    recent_.splice(recent_.begin(), recent_, it->second);
    // Referenced under the lock, so a later eviction cannot free the caller's mask.
    return cairo_surface_reference(it->second->mask);
}

void ShadowMaskCache::insert(const Key& key, cairo_surface_t* mask) {
    if (!mask) return;
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
        bytes_ -= it->second->bytes;
        cairo_surface_destroy(it->second->mask);
        recent_.erase(it->second);
        index_.erase(it);
    }
    const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(mask)) *
                              static_cast<std::size_t>(cairo_image_surface_get_height(mask));
    recent_.push_front({key, cairo_surface_reference(mask), bytes});
    index_.emplace(key, recent_.begin());
    bytes_ += bytes;
    evictOverBudget();
}

// The caller must hold mutex_.
void ShadowMaskCache::evictOverBudget() {
    // The newest mask stays even when it alone is over the budget: it is drawn this frame.
    while (bytes_ > budgetBytes && recent_.size() > 1) {
        Entry& oldest = recent_.back();
        bytes_ -= oldest.bytes;
        cairo_surface_destroy(oldest.mask);
        // Goes before pop_back, which destroys the key read here.
        index_.erase(oldest.key);
        recent_.pop_back();
    }
}

void ShadowMaskCache::clear() {
    std::lock_guard lock(mutex_);
    for (Entry& entry : recent_) cairo_surface_destroy(entry.mask);
    recent_.clear();
    index_.clear();
    bytes_ = 0;
}

std::size_t ShadowMaskCache::count() const {
    std::lock_guard lock(mutex_);
    return recent_.size();
}

} // namespace ui
