#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModelTest.h"
#include "support/FeedSamples.h"

// A view model of the feeds (see ViewModelTest), with what its page tests read.
template <class Model>
class FeedViewModelTest : public viewmodeltest::ViewModelTest<Model> {
protected:
    using viewmodeltest::ViewModelTest<Model>::harness;
    using viewmodeltest::ViewModelTest<Model>::model;

    // The "page" query item of each request for the posts, in order.
    std::vector<std::string> pagesAskedFor() const {
        std::vector<std::string> pages;
        for (const auto& request : harness->backend().requests("GET", "/content/posts"))
            pages.push_back(request.queryValue("page").value_or("?"));
        return pages;
    }
    std::vector<int64_t> postIds() const {
        std::vector<int64_t> ids;
        for (const auto& post : model->posts) ids.push_back(post.id);
        return ids;
    }
};

// The ids first, first + 1, ..., first + count - 1.
inline std::vector<int64_t> idRange(int64_t first, int count) {
    std::vector<int64_t> ids;
    for (int64_t id = first; id < first + count; ++id) ids.push_back(id);
    return ids;
}
