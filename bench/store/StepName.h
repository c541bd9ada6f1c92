#pragma once

// Which of the parent's steps is at the server. The data layer's warnings
// (a write that met another writer's change, the run again on it) name no
// step, and the parent runs many on its own connections between and during
// the days: the desktop's actions, the closing of what it reopened, the
// store's setting up, the check. While a step is named, such a warning line
// ends with "(step: NAME)"; everything else is printed as it was.

namespace storeday {

class StepName {
public:
    explicit StepName(const char* name);
    ~StepName();
    StepName(const StepName&) = delete;
    StepName& operator=(const StepName&) = delete;

    // Once, before the first step: the parent's warnings go through here.
    static void install();

private:
    const char* outer_;
};

} // namespace storeday
