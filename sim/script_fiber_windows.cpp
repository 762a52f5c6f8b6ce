// GCC 12 misreads the TEB access inlined from GetCurrentFiber as an
// out-of-bounds array read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <windows.h>
#pragma GCC diagnostic pop

#include <cstdio>

#include "sim/script_fiber.h"

namespace sim {

// Keeps both fiber handles and the flags; run receives its address, so it must stay in place while
// the fiber exists.
struct ScriptFiber::Impl {
  void (*entry)() = nullptr;
  LPVOID driverFiber = nullptr;
  LPVOID fiber = nullptr;
  bool finished = false;
  bool inside = false;

  static VOID CALLBACK run(LPVOID parameter) {
    auto* self = static_cast<Impl*>(parameter);
    self->entry();
    self->finished = true;
    self->inside = false;
    // Returning from a fiber function ends the thread, so a finished script goes back to the
    // driver instead.
    for (;;) {
      SwitchToFiber(self->driverFiber);
    }
  }
};

ScriptFiber::ScriptFiber(void (*entry)()) : impl_(std::make_unique<Impl>()) {
  impl_->entry = entry;
}

// Must run on the driver's side: deleting the running fiber ends its thread. A suspended script is
// dropped without unwinding its stack.
ScriptFiber::~ScriptFiber() {
  if (impl_->fiber != nullptr) {
    DeleteFiber(impl_->fiber);
  }
}

void ScriptFiber::resume() {
  Impl& f = *impl_;
  if (f.finished || f.inside) {
    return;
  }
  if (f.driverFiber == nullptr) {
    // Converting a thread that is a fiber already fails, hence the test. The driver fiber is
    // recorded once, so later resumes belong on the same thread.
    f.driverFiber = IsThreadAFiber() ? GetCurrentFiber() : ConvertThreadToFiber(nullptr);
    f.fiber = f.driverFiber == nullptr ? nullptr : CreateFiber(1u << 20, &Impl::run, &f);
    if (f.fiber == nullptr) {
      // Switching to a null fiber would crash the host; the script just never runs.
      std::fprintf(stderr, "sim: cannot create the script fiber (error %lu)\n", GetLastError());
      // Marking it finished makes later resumes return at the guard instead of trying again.
      f.finished = true;
      return;
    }
  }
  f.inside = true;
  SwitchToFiber(f.fiber);
}

void ScriptFiber::yield() {
  Impl& f = *impl_;
  if (!f.inside) {
    return;
  }
  // Cleared before the switch, since resume refuses to enter while it is set.
  f.inside = false;
  SwitchToFiber(f.driverFiber);
  f.inside = true;
}

bool ScriptFiber::finished() const {
  return impl_->finished;
}
bool ScriptFiber::inside() const {
  return impl_->inside;
}

}  // namespace sim
