#pragma once

#include <string>

#include "platform/ui/views/View.h"

namespace ui {

// A view a collection view places and reuses: the base of its cells, and its section headers and
// footers. Override prepareForReuse to put the view back to a blank look before it is filled
// again.
class CollectionReusableView : public View {
public:
    CollectionReusableView();
    explicit CollectionReusableView(const Rect& frame);
    ~CollectionReusableView() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    virtual void prepareForReuse();

    // The size the view's constraints ask for near `estimate` (self-sizing items).
    virtual Size fittingSize(Size estimate);

private:
    friend class CollectionView;
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    std::string reuseIdentifier_;
};

} // namespace ui
