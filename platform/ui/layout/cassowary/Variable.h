#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ui::cassowary {

// A real-valued unknown of the constraint system. Variables are cheap handles: copies refer to the
// same unknown, and the solver writes the solved value into it on updateVariables().
class Variable {
public:
    explicit Variable(std::string name = {});

    const std::string& name() const { return data_->name; }
    void setName(std::string name) { data_->name = std::move(name); }
    double value() const { return data_->value; }
    void setValue(double value) { data_->value = value; }
    // Identity of the unknown (shared by every copy of this handle), stable for its lifetime.
    std::uint64_t id() const { return data_->id; }
    bool sameAs(const Variable& other) const { return data_ == other.data_; }
    // Whatever the variable's user ties to it (nothing unless set).
    void* context() const { return data_->context; }
    void setContext(void* context) { data_->context = context; }

private:
    struct Data {
        std::string name;
        double value = 0;
        std::uint64_t id = 0;
        void* context = nullptr;
    };
    std::shared_ptr<Data> data_;
};

} // namespace ui::cassowary
