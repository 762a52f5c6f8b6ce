#include "world/keyboard.h"

#include "host/host_api.h"
#include "world/messages.h"

namespace bm {

std::optional<std::string> readTextInput(const char* title, const char* description,
                                         const char* initial, int32_t maxLength) {
  const GameText descriptionText = literalText(description);
  const GameText titleText = literalText(title);
  invoke(native::DISPLAY_ONSCREEN_KEYBOARD, 1, titleText, descriptionText, initial, "", "", "",
         maxLength);
  std::optional<std::string> entered;
  for (;;) {
    const int32_t status = invoke<int32_t>(native::UPDATE_ONSCREEN_KEYBOARD);
    // The game's text is only valid in the frame in which the keyboard
    // reported the confirmation, so it is copied before the yield.
    if (status == kKeyboardConfirmed) {
      const char* text = invoke<const char*>(native::GET_ONSCREEN_KEYBOARD_RESULT);
      if (text != nullptr) {
        entered = std::string(text);
      }
    }
    host::scriptWait(0);
    if (status != 0) {
      return entered;
    }
  }
}

}  // namespace bm
