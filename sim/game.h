// The simulated game host: the game clock and frame loop, the script fiber,
// the native protocol with its table of handlers, the trace of every call,
// and the world the handlers act on.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/native_table.h"
#include "sim/script_fiber.h"
#include "sim/world.h"

namespace sim {

struct GameOptions {
  uint32_t frameMs = 33;
  // Calendar time at frame 0: 5 March 2024 09:07:03 UTC.
  std::time_t calendarStart = 1709629623;
  bool trace = true;
};

struct TracedCall {
  Hash hash = 0;
  std::vector<uint64_t> args;
  uint64_t frame = 0;
};

using KeyboardHandler = void (*)(uint32_t, uint16_t, uint8_t, int32_t, int32_t, int32_t, int32_t);

class Game {
 public:
  static constexpr int64_t kBootToStartMs = 3600 * 1000;

  explicit Game(GameOptions options = {});
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The game the host functions talk to: the most recently constructed one.
  static Game* current();

  World& world() { return world_; }
  const World& world() const { return world_; }
  NativeTable& natives() { return natives_; }

  // Host side, called through the host functions. The first module to
  // register is the plug-in under test; further modules (another script
  // beside it) get fibers of their own, resumed after it in each frame.
  void registerScript(void* module, void (*scriptMain)());
  void unregisterScript(void* module);
  void registerKeyboardHandler(KeyboardHandler handler);
  void unregisterKeyboardHandler(KeyboardHandler handler);
  void nativeInit(Hash hash);
  void nativePush(uint64_t value);
  uint64_t* nativeCall();
  void scriptWait(uint32_t ms);
  std::time_t calendarNow() const;
  // The system's tick count: the game clock from an hour after boot, so it
  // never goes back and turns whole seconds with the calendar clock.
  int64_t monotonicMs() const { return kBootToStartMs + static_cast<int64_t>(world_.gameTimeMs); }
  // The player sets the calendar clock (back or forward) to `now`; the game
  // clock and the tick count go on as before.
  void setCalendar(std::time_t now) {
    options_.calendarStart = now - static_cast<std::time_t>(world_.gameTimeMs / 1000);
  }

  // Advances n frames of game time, resuming the script on each frame where
  // its wait has run out. Stops early after a fault.
  void runFrames(int count);
  // Runs frames until the condition holds or maxFrames have passed; true
  // when the condition held.
  bool runUntil(const std::function<bool()>& done, int maxFrames);

  uint64_t frame() const { return world_.frame; }
  uint64_t gameTimeMs() const { return world_.gameTimeMs; }
  uint32_t frameMs() const { return options_.frameMs; }
  // Frames may get longer or shorter between two frames, as the game's
  // frame rate does; a long quiet stretch can be played in fewer frames.
  void setFrameMs(uint32_t frameMs) {
    options_.frameMs = frameMs;
    world_.frameMs = frameMs;
  }

  bool scriptRegistered() const { return scriptMain_ != nullptr; }
  std::size_t otherScripts() const { return others_.size(); }
  bool keyboardHandlerRegistered() const { return keyboardHandler_ != nullptr; }
  KeyboardHandler keyboardHandler() const { return keyboardHandler_; }
  bool scriptEnded() const { return fiber_ != nullptr && fiber_->finished(); }
  int scriptResumes() const { return resumes_; }
  // How often the plug-in's script main was registered: once per load.
  int scriptRegistrations() const { return registrations_; }

  // Told of every call a handler answered: its arguments and the result
  // slots handed back (a benchmark records ticks with it). Null stops it.
  using CallObserver = void (*)(void* context, Hash hash, const uint64_t* args,
                                std::size_t argCount, const uint64_t* result);
  void observeCalls(CallObserver observer, void* context) {
    callObserver_ = observer;
    callObserverContext_ = context;
  }

  const std::vector<TracedCall>& trace() const { return trace_; }
  std::size_t callCount(Hash hash) const;
  void clearTrace() { trace_.clear(); }

  // A unit test that stands in for the script may call natives itself, from
  // the driver. Off by default: then every native must come from the script
  // fiber, as in the game (not from the keyboard handler or the library
  // entry).
  void acceptDirectCalls(bool accept) { directCalls_ = accept; }

  // A fault is a native the sim does not know, a wrong argument count, a
  // native called off the script fiber, or a call in a form the game
  // rejects. The handler (by default: print and abort) is told at once; a
  // script that caused it is never resumed again.
  void setFaultHandler(std::function<void(const std::string&)> handler);
  const std::string& fault() const { return fault_; }

 private:
  void raiseFault(std::string message);
  void haltFaultedScript();
  bool scriptDue() const;
  bool onScriptFiber() const;
  struct OtherScript;
  // The other script whose fiber runs now, or null.
  OtherScript* otherInside();
  void resumeOthers();
  // The keyboard's closing poll must be followed by a yield before the
  // script calls anything but the keyboard's own natives.
  bool yieldedAfterKeyboard(Hash hash);

  GameOptions options_;
  World world_;
  NativeTable natives_;
  std::vector<TracedCall> trace_;

  void* module_ = nullptr;
  void (*scriptMain_)() = nullptr;
  KeyboardHandler keyboardHandler_ = nullptr;
  std::unique_ptr<ScriptFiber> fiber_;
  struct OtherScript {
    void* module = nullptr;
    void (*main)() = nullptr;
    std::unique_ptr<ScriptFiber> fiber;
    uint64_t wakeFrame = 0;
    uint64_t wakeTimeMs = 0;
    bool faulted = false;
  };
  std::vector<OtherScript> others_;
  uint64_t wakeFrame_ = 0;
  uint64_t wakeTimeMs_ = 0;
  int resumes_ = 0;
  int registrations_ = 0;
  // Host calls the suspended script is inside (its wait).
  int scriptHostDepth_ = 0;

  Hash pendingHash_ = 0;
  bool callOpen_ = false;
  static constexpr std::size_t kMaxArgs = 32;
  uint64_t args_[kMaxArgs] = {};
  std::size_t argCount_ = 0;
  NativeResult result_;

  CallObserver callObserver_ = nullptr;
  void* callObserverContext_ = nullptr;
  bool directCalls_ = false;
  std::string fault_;
  bool scriptFaulted_ = false;
  std::function<void(const std::string&)> faultHandler_;
  Game* previous_ = nullptr;
};

// True while a native's handler runs: what is allocated then is the sim's
// own bookkeeping, not the plug-in's (the benchmarks count them apart).
bool insideNativeHandler();

// Registers the handlers of every area of the world.
void registerWorldNatives(NativeTable& natives, World& world);

}  // namespace sim
