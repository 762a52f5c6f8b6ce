/*
 * Runs the script's entry function on a stack of its own with ucontext, so that it can stop in the
 * middle and go on at the next resume. resume switches from the driver to the fiber, and yield or
 * the end of the entry switches back. The two flags in Impl tell which side runs and whether the
 * entry has returned. Under the address sanitizer each switch is announced before it and confirmed
 * after it on the side that gains control.
 */
#include <ucontext.h>

#include <cstdlib>
#include <vector>

#include "sim/script_fiber.h"

#if defined(__SANITIZE_ADDRESS__)
#define SIM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIM_ASAN 1
#endif
#endif

#if defined(SIM_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace sim {
namespace {

#if defined(SIM_ASAN)
// Instrumented frames take more stack, hence eight times the plain size.
constexpr std::size_t kStackSize = 8u << 20;
#else
constexpr std::size_t kStackSize = 1u << 20;
#endif

}  // namespace

// Its address is handed to the fiber and its stack memory is in use while the fiber lives, so
// neither may move after the first resume.
struct ScriptFiber::Impl {
  void (*entry)() = nullptr;
  ucontext_t driverContext{};
  ucontext_t fiberContext{};
  std::vector<char> stack;
  bool started = false;
  bool finished = false;
  bool inside = false;
  // Sanitizer bookkeeping for the two stacks.
  void* driverFakeStack = nullptr;
  void* fiberFakeStack = nullptr;
  const void* driverStackBottom = nullptr;
  std::size_t driverStackSize = 0;

  // Returns once the fiber yields or ends, not when it starts.
  void enterFiber() {
#if defined(SIM_ASAN)
    __sanitizer_start_switch_fiber(&driverFakeStack, stack.data(), stack.size());
#endif
    swapcontext(&driverContext, &fiberContext);
#if defined(SIM_ASAN)
    __sanitizer_finish_switch_fiber(driverFakeStack, nullptr, nullptr);
#endif
  }

  // With forGood the sanitizer gets null in place of a save slot, which tells it to release the
  // fiber's fake stack.
  void leaveFiber([[maybe_unused]] bool forGood) {
#if defined(SIM_ASAN)
    __sanitizer_start_switch_fiber(forGood ? nullptr : &fiberFakeStack, driverStackBottom,
                                   driverStackSize);
#endif
    swapcontext(&fiberContext, &driverContext);
#if defined(SIM_ASAN)
    __sanitizer_finish_switch_fiber(fiberFakeStack, &driverStackBottom, &driverStackSize);
#endif
  }

  // makecontext passes int arguments, so the 64-bit address of Impl comes in halves:
  // 0x7F1234567890 arrives as 0x7F12 and 0x34567890.
  static void trampoline(unsigned int high, unsigned int low) {
    auto* self =
        reinterpret_cast<Impl*>((static_cast<uintptr_t>(high) << 32) | static_cast<uintptr_t>(low));
#if defined(SIM_ASAN)
    __sanitizer_finish_switch_fiber(nullptr, &self->driverStackBottom, &self->driverStackSize);
#endif
    self->entry();
    // Both flags are set before the switch, since nothing after it runs.
    self->finished = true;
    self->inside = false;
    self->leaveFiber(true);
    std::abort();  // a finished fiber is never resumed
  }
};

ScriptFiber::ScriptFiber(void (*entry)()) : impl_(std::make_unique<Impl>()) {
  impl_->entry = entry;
  impl_->stack.resize(kStackSize);
}

ScriptFiber::~ScriptFiber() {
#if defined(SIM_ASAN)
  // Frames abandoned on a suspended fiber leave poisoned shadow behind.
  ASAN_UNPOISON_MEMORY_REGION(impl_->stack.data(), impl_->stack.size());
#endif
}

void ScriptFiber::resume() {
  Impl& f = *impl_;
  // Resuming from inside would overwrite the driver's saved context, and resuming after the end
  // would reach the abort.
  if (f.finished || f.inside) {
    return;
  }
  if (!f.started) {
    f.started = true;
    // makecontext needs a context that getcontext has filled and that has its stack set.
    getcontext(&f.fiberContext);
    f.fiberContext.uc_stack.ss_sp = f.stack.data();
    f.fiberContext.uc_stack.ss_size = f.stack.size();
    f.fiberContext.uc_link = nullptr;
    const auto address = reinterpret_cast<uintptr_t>(&f);
    makecontext(&f.fiberContext, reinterpret_cast<void (*)()>(&Impl::trampoline), 2,
                static_cast<unsigned int>(address >> 32),
                static_cast<unsigned int>(address & 0xFFFFFFFFu));
  }
  f.inside = true;
  f.enterFiber();
}

void ScriptFiber::yield() {
  Impl& f = *impl_;
  if (!f.inside) {
    return;
  }
  // Cleared before the switch, or the driver's next resume would return at its guard and the
  // script would hang.
  f.inside = false;
  f.leaveFiber(false);
  f.inside = true;
}

bool ScriptFiber::finished() const {
  return impl_->finished;
}
bool ScriptFiber::inside() const {
  return impl_->inside;
}

}  // namespace sim
