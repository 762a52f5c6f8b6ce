/*
 * Drives the simulated game frame by frame and answers the native calls its scripts make.
 * runFrames advances the clock and the world, then resumes the main script's fiber if its wait is
 * over, and after it the fibers of the other scripts. A running script calls a native through
 * nativeInit, nativePush and nativeCall, in that order, over one argument buffer and one result
 * that all scripts share. scriptWait stores when to wake and yields back to runFrames. A broken
 * rule goes to raiseFault, after which haltFaultedScript parks the fiber that caused it.
 */
#include "sim/game.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "sim/measurement.h"
#include "sim/movement.h"

namespace sim {
namespace {

Game* currentGame = nullptr;
int handlerDepth = 0;

}  // namespace

// Games nest: each remembers the one it replaced and its destructor puts that one back, so they
// must be destroyed in reverse order of construction.
Game::Game(GameOptions options) : options_(options), previous_(currentGame) {
  currentGame = this;
  world_.frameMs = options_.frameMs;
  faultHandler_ = [](const std::string& message) {
    std::fprintf(stderr, "sim fault: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
  };
  registerWorldNatives(natives_, world_);
}

Game::~Game() {
  // A script still suspended inside scriptWait is dropped with its stack; it
  // is never resumed, so nothing is thrown into the plug-in.
  fiber_.reset();
  currentGame = previous_;
}

bool insideNativeHandler() {
  return handlerDepth > 0;
}

Game* Game::current() {
  return currentGame;
}

void Game::setFaultHandler(std::function<void(const std::string&)> handler) {
  faultHandler_ = std::move(handler);
}

// Keeps only the first message, but tells the handler of every fault. If the handler returns, so
// does this, and the caller still has to stop the script.
void Game::raiseFault(std::string message) {
  if (fault_.empty()) {
    fault_ = message;
  }
  faultHandler_(message);
}

// Called after raiseFault has returned, so the message and the temporaries
// that built it are gone before the faulting script's stack is abandoned.
void Game::haltFaultedScript() {
  // The loop never hands control back to the faulting code: even a further resume would only yield
  // again. The flag also ends runFrames, whereas a fault in another script stops that script
  // alone.
  if (!fault_.empty() && fiber_ != nullptr && fiber_->inside()) {
    scriptFaulted_ = true;
    for (;;) {
      fiber_->yield();
    }
  }
  if (OtherScript* other = fault_.empty() ? nullptr : otherInside()) {
    other->faulted = true;
    for (;;) {
      other->fiber->yield();
    }
  }
}

bool Game::onScriptFiber() const {
  if (fiber_ != nullptr && fiber_->inside()) {
    return true;
  }
  for (const OtherScript& other : others_) {
    if (other.fiber != nullptr && other.fiber->inside()) {
      return true;
    }
  }
  return false;
}

Game::OtherScript* Game::otherInside() {
  for (OtherScript& other : others_) {
    if (other.fiber != nullptr && other.fiber->inside()) {
      return &other;
    }
  }
  return nullptr;
}

void Game::registerScript(void* module, void (*scriptMain)()) {
  // The main slot goes to the first module, to the same module registering again, or to the next
  // one to register once the slot has been cleared.
  if (scriptMain_ != nullptr && module != module_) {
    for (OtherScript& other : others_) {
      if (other.module == module) {
        other.main = scriptMain;
        other.fiber.reset();
        return;
      }
    }
    others_.push_back(OtherScript{module, scriptMain, nullptr, world_.frame + 1, 0, false});
    return;
  }
  module_ = module;
  scriptMain_ = scriptMain;
  ++registrations_;
  fiber_.reset();
  // The frame number rises before scriptDue is asked, so a script registered in frame 0 first runs
  // in frame 1.
  wakeFrame_ = world_.frame + 1;
  wakeTimeMs_ = 0;
}

void Game::unregisterScript(void* module) {
  if (module != module_) {
    for (auto it = others_.begin(); it != others_.end(); ++it) {
      // Unregistering from inside that script itself would free the running stack.
      if (it->module == module && (it->fiber == nullptr || !it->fiber->inside())) {
        others_.erase(it);
        return;
      }
    }
    return;
  }
  // With no script main, scriptDue stays false, so a fiber that has to be kept below is not
  // resumed after its next yield.
  scriptMain_ = nullptr;
  module_ = nullptr;
  // Unregistering from inside the script itself would free the running stack.
  if (fiber_ != nullptr && !fiber_->inside()) {
    fiber_.reset();
  }
}

void Game::registerKeyboardHandler(KeyboardHandler handler) {
  keyboardHandler_ = handler;
}

void Game::unregisterKeyboardHandler(KeyboardHandler handler) {
  if (handler == keyboardHandler_) {
    keyboardHandler_ = nullptr;
  }
}

void Game::nativeInit(Hash hash) {
  pendingHash_ = hash;
  argCount_ = 0;
  callOpen_ = true;
}

void Game::nativePush(uint64_t value) {
  if (!callOpen_) {
    raiseFault("nativePush64 without nativeInit");
    haltFaultedScript();
    return;
  }
  if (argCount_ == kMaxArgs) {
    raiseFault("native " + hexHash(pendingHash_) + " pushed more than 32 arguments");
    haltFaultedScript();
    return;
  }
  args_[argCount_++] = value;
}

uint64_t* Game::nativeCall() {
  // Cleared before any check, so a call that fails hands back no values from the call before. The
  // returned pointer leads into this member and holds good only until the next nativeCall.
  result_ = NativeResult{};
  if (!callOpen_) {
    raiseFault("nativeCall without nativeInit");
    haltFaultedScript();
    return result_.slots;
  }
  callOpen_ = false;
  const Hash hash = pendingHash_;
  // Recorded ahead of the checks, so the trace and callCount include calls that are then rejected.
  if (options_.trace) {
    trace_.push_back(
        TracedCall{hash, std::vector<uint64_t>(args_, args_ + argCount_), world_.frame});
  }
  const NativeEntry* entry = natives_.find(hash);
  if (entry == nullptr) {
    raiseFault("unknown native " + hexHash(hash));
    haltFaultedScript();
    return result_.slots;
  }
  // No halt follows this fault because no script fiber is running that could be parked; the caller
  // simply gets the empty result.
  if (!directCalls_ && !onScriptFiber()) {
    raiseFault("native " + hexHash(hash) + " (" + entry->name + ") called off the script fiber");
    return result_.slots;
  }
  if (argCount_ < entry->argCount || argCount_ > entry->maxArgCount) {
    const std::string takes =
        entry->argCount == entry->maxArgCount
            ? std::to_string(entry->argCount)
            : std::to_string(entry->argCount) + " to " + std::to_string(entry->maxArgCount);
    raiseFault("native " + hexHash(hash) + " (" + entry->name + ") takes " + takes +
               " arguments, got " + std::to_string(argCount_));
    haltFaultedScript();
    return result_.slots;
  }
  if (!yieldedAfterKeyboard(hash)) {
    return result_.slots;
  }
  // The message is copied out so that the exception is gone and handlerDepth is restored before
  // haltFaultedScript leaves this stack for good.
  std::string rejected;
  ++handlerDepth;
  try {
    entry->handler(NativeArgs(args_, argCount_), result_);
  } catch (const NativeFault& fault) {
    rejected = fault.what();
  }
  --handlerDepth;
  if (!rejected.empty()) {
    result_ = NativeResult{};
    raiseFault("native " + hexHash(hash) + " (" + entry->name + "): " + rejected);
    haltFaultedScript();
    return result_.slots;
  }
  if (callObserver_ != nullptr) {
    callObserver_(callObserverContext_, hash, args_, argCount_, result_.slots);
  }
  return result_.slots;
}

bool Game::yieldedAfterKeyboard(Hash hash) {
  if (!world_.keyboard.awaitingYield || hash == native::UPDATE_ONSCREEN_KEYBOARD ||
      hash == native::GET_ONSCREEN_KEYBOARD_RESULT) {
    return true;
  }
  // Cleared before the fault is raised, so one missed yield is reported once and not again at the
  // next native.
  world_.keyboard.awaitingYield = false;
  raiseFault("native " + hexHash(hash) +
             " called after the on-screen keyboard closed, before the script yielded");
  haltFaultedScript();
  return false;
}

void Game::scriptWait(uint32_t ms) {
  if (OtherScript* other = otherInside()) {
    other->wakeFrame = world_.frame + 1;
    other->wakeTimeMs = world_.gameTimeMs + ms;
    world_.keyboard.awaitingYield = false;
    other->fiber->yield();
    return;
  }
  if (fiber_ == nullptr || !fiber_->inside()) {
    raiseFault("scriptWait called outside the script fiber");
    haltFaultedScript();
    return;
  }
  // Both limits must be reached. A wait of 0 resumes in the next frame; a wait of 100 with 33 ms
  // frames takes four, since three give only 99 ms.
  wakeFrame_ = world_.frame + 1;
  wakeTimeMs_ = world_.gameTimeMs + ms;
  world_.keyboard.awaitingYield = false;
  fiber_->yield();
}

// Counts whole seconds only: 1999 ms of game time adds 1.
std::time_t Game::calendarNow() const {
  return options_.calendarStart + static_cast<std::time_t>(world_.gameTimeMs / 1000);
}

bool Game::scriptDue() const {
  return scriptMain_ != nullptr && !scriptFaulted_ && (fiber_ == nullptr || !fiber_->finished()) &&
         world_.frame >= wakeFrame_ && world_.gameTimeMs >= wakeTimeMs_;
}

void Game::runFrames(int count) {
  for (int i = 0; i < count && !scriptFaulted_; ++i) {
    world_.frame += 1;
    world_.gameTimeMs += options_.frameMs;
    world_.keyboard.awaitingYield = false;
    world_.ui.texts.newFrame();
    advanceWorld(world_, options_.frameMs);
    if (scriptDue()) {
      if (fiber_ == nullptr) {
        fiber_ = std::make_unique<ScriptFiber>(scriptMain_);
        // A new fiber is not yet inside any host call; later resumes pass back the depth noted
        // when the script last suspended.
        scriptHostDepth_ = 0;
      }
      ++resumes_;
      measurement::scriptResumed(scriptHostDepth_);
      fiber_->resume();
      scriptHostDepth_ = measurement::scriptSuspended();
    }
    // Still reached in the frame where the main script faults; the loop condition stops the frames
    // after it.
    resumeOthers();
  }
}

void Game::resumeOthers() {
  // Goes by index and rereads the size because a resumed script may register another module and so
  // move the vector's elements. The newcomer's wake frame is the next one, so it is skipped in
  // this pass.
  for (std::size_t i = 0; i < others_.size(); ++i) {
    OtherScript& other = others_[i];
    if (other.faulted || (other.fiber != nullptr && other.fiber->finished()) ||
        world_.frame < other.wakeFrame || world_.gameTimeMs < other.wakeTimeMs) {
      continue;
    }
    if (other.fiber == nullptr) {
      other.fiber = std::make_unique<ScriptFiber>(other.main);
    }
    other.fiber->resume();
  }
}

// Tests the condition before each frame, so no frame runs if it already holds, and once more after
// the last.
bool Game::runUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) {
      return true;
    }
    runFrames(1);
  }
  return done();
}

std::size_t Game::callCount(Hash hash) const {
  std::size_t count = 0;
  for (const TracedCall& call : trace_) {
    count += call.hash == hash ? 1 : 0;
  }
  return count;
}

}  // namespace sim
