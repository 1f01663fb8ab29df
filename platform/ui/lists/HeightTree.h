#pragma once

#include <algorithm>
#include <vector>

namespace ui {

// Prefix sums of row heights (a Fenwick tree) that stay cheap to update as rows are measured one
// by one: a table of any length finds a row's offset, or the row at an offset, in log time.
class HeightTree {
public:
    void build(const std::vector<double>& values) {
        n_ = static_cast<int>(values.size());
        tree_.assign(n_ + 1, 0.0);
        for (int i = 0; i < n_; ++i) {
            tree_[i + 1] += values[i];
            const int parent = (i + 1) + ((i + 1) & -(i + 1));
            if (parent <= n_) tree_[parent] += tree_[i + 1];
        }
    }
    void add(int index, double delta) {
        for (int i = index + 1; i <= n_; i += i & -i) tree_[i] += delta;
    }
    // Sum of the first `count` heights.
    double prefix(int count) const {
        double sum = 0;
        for (int i = std::min(count, n_); i > 0; i -= i & -i) sum += tree_[i];
        return sum;
    }
    // The first index whose row reaches past `y` (n when none does).
    int rowAt(double y) const {
        int position = 0;
        double remaining = y;
        int step = 1;
        while (step * 2 <= n_) step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step <= n_ && tree_[position + step] <= remaining) {
                position += step;
                remaining -= tree_[position];
            }
        }
        return position;
    }

private:
    int n_ = 0;
    std::vector<double> tree_;
};

} // namespace ui
