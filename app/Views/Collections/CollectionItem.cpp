/*
 * Maps raw numbers to entry kinds and supplies the fixed entries; neither function keeps state,
 * and each call to the second builds a new vector.
 */
#include "Views/Collections/CollectionItem.h"

namespace Collections {

std::optional<CollectionType> collectionTypeFromRawValue(int rawValue) {
    switch (rawValue) {
    case 0: return CollectionType::post;
    case 1: return CollectionType::user;
    case 2: return CollectionType::game;
    // A negative number such as -1 also ends here, which leaves the choice of a fallback to the
    // caller.
    default: return std::nullopt;
    }
}

std::vector<CollectionItem> sampleCollections() {
    return {
        {1, CollectionType::post, "王者峡谷上分指南：打野节奏全解析", std::nullopt, "攻略技巧", 1},
        {2, CollectionType::post, "新版本深度解读：英雄平衡调整一览", std::nullopt, "版本资讯", 2},
        {3, CollectionType::user, "星河主播", std::nullopt, "知名主播", 3},
        {4, CollectionType::user, "职业选手阿凯", std::nullopt, "官方认证", 4},
        {5, CollectionType::game, "峡谷对决", std::nullopt, "MOBA | 5V5", 5},
        {6, CollectionType::game, "幻境之旅", std::nullopt, "开放世界 | 角色扮演", 6},
    };
}

} // namespace Collections
