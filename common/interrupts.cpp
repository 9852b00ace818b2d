// The check asked after an interrupted call, and the one place that throws
// Interrupted.
#include "common/interrupts.h"

namespace common {

namespace {

bool (*interrupt_check)() = nullptr;

} // namespace

void set_interrupt_check(bool (*check)()) { interrupt_check = check; }

void after_interrupted_call() {
    if (interrupt_check != nullptr && interrupt_check()) throw Interrupted{};
}

} // namespace common
