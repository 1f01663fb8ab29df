/*
 * Gives tests controllers that note the callbacks they receive and a fixture that collects the
 * notes. Controllers made by one fixture append to the same list, so entries of different screens
 * stand in the order of the calls, and tests can compare order across screens.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "support/ControlTestFixture.h"

namespace testsupport {

// A controller that writes every life-cycle callback into a shared log as "<name>.<callback>".
class RecordingController : public ui::ViewController {
public:
    // The log must not be null, since record() writes through it unchecked. Ownership is shared,
    // so a controller that outlives the fixture can still write.
    RecordingController(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)),
          log_(std::move(log)) {}

    // None of the overrides calls the base class; they only record.
    void viewDidLoad() override { record("viewDidLoad"); }
    void viewWillAppear(bool) override { record("viewWillAppear"); }
    void viewDidAppear(bool) override { record("viewDidAppear"); }
    void viewWillDisappear(bool) override { record("viewWillDisappear"); }
    void viewDidDisappear(bool) override { record("viewDidDisappear"); }
    void viewWillLayoutSubviews() override {
        if (recordLayout) record("viewWillLayoutSubviews");
    }
    void viewDidLayoutSubviews() override {
        if (recordLayout) record("viewDidLayoutSubviews");
    }
    void willMoveToParent(ui::ViewController* parent) override {
        if (recordContainment) record(parent ? "willMoveToParent" : "willMoveToParent(null)");
    }
    void didMoveToParent(ui::ViewController* parent) override {
        if (recordContainment) record(parent ? "didMoveToParent" : "didMoveToParent(null)");
    }

    // Both switches are off at first, which keeps layout and containment out of the lists that
    // appearance tests compare. Set them before the step to be recorded.
    bool recordLayout = false;
    bool recordContainment = false;

private:
    void record(const std::string& what) { log_->push_back(name_ + "." + what); }

    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};

// A window on the manual clock with a shared callback log and a maker of recording controllers.
class ControllerTestFixture : public ControlTestFixture {
protected:
    std::shared_ptr<RecordingController> make(const std::string& name) {
        return std::make_shared<RecordingController>(name, log);
    }
    // The log so far, emptied.
    std::vector<std::string> take() {
        // Moves the contents, not the pointer, so controllers keep writing to the same list. The
        // clear() is needed because a moved-from vector has no guaranteed content.
        std::vector<std::string> result = std::move(*log);
        log->clear();
        return result;
    }

    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
};

} // namespace testsupport
