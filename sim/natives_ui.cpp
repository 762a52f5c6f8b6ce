// Help texts, notifications and the literal-string text values they show.
#include <cstring>

#include "sim/natives.h"

namespace sim {

// Makes text values for scripts and records the help texts and notifications shown with them.
// CREATE_VAR_STRING stores a text in world.ui.texts and returns a value, which the other natives
// resolve back to text when they are called. A notification takes three calls in order, tied
// together by stagedNotification and notificationStep, and is recorded only at the last one.
void registerUiNatives(NativeTable& natives, World& world) {
  // (10, "LITERAL_STRING", text) makes a text of plain text; (0, item hash)
  // the display name of an inventory item.
  natives.addRange(0xFA925AC00EB830B9, "CREATE_VAR_STRING", 2, 3,
                   [&world](const NativeArgs& args, NativeResult& result) {
                     // The native accepts two or three arguments, and the count alone tells the
                     // two forms apart.
                     if (args.count() == 2) {
                       if (args.i32(0) != 0) {
                         result.set64(0);
                         return;
                       }
                       // An item without a label still gets a usable text; only a nonzero first
                       // argument makes this form return 0.
                       auto label = world.inventories.labels.find(args.u32(1));
                       result.set64(world.ui.texts.add(label != world.inventories.labels.end()
                                                           ? label->second
                                                           : "<unnamed item>"));
                       return;
                     }
                     const char* kind = args.text(1);
                     const char* text = args.text(2);
                     // The null test on kind has to come before strcmp, which needs a real string.
                     if (args.i32(0) != 10 || kind == nullptr ||
                         std::strcmp(kind, "LITERAL_STRING") != 0 || text == nullptr) {
                       result.set64(0);
                       return;
                     }
                     result.set64(world.ui.texts.add(text));
                   });

  // The game reads four 8-byte slots from both records.
  natives.add(0x049D5C615BD38BAD, "SHOW_HELP_TEXT", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                // Both records must be 32 bytes long, although only the duration in display[0] and
                // the text value in text[1] are used.
                uint64_t display[4];
                uint64_t text[4];
                std::memcpy(display, args.pointer<const void>(0), sizeof display);
                std::memcpy(text, args.pointer<const void>(1), sizeof text);
                ShownHelpText shown;
                shown.durationMs = static_cast<int32_t>(static_cast<uint32_t>(display[0]));
                shown.text = world.ui.texts.text(text[1]);
                shown.frame = world.frame;
                world.ui.helpTexts.push_back(std::move(shown));
              });

  natives.add(0xFA233F8FE190514C, "POST_NOTIFICATION_TEXT", 1,
              [&world](const NativeArgs& args, NativeResult&) {
                // Staging again replaces a text that was not yet posted and restarts the steps.
                world.ui.stagedNotification = world.ui.texts.text(args.raw(0));
                world.ui.notificationStep = 1;
              });
  natives.add(0xE9990552DEC71600, "NOTIFICATION_SECOND_STEP", 0,
              [&world](const NativeArgs&, NativeResult&) {
                // Advances only from step 1, so a call without a staged text, or a repeated one,
                // has no effect.
                if (world.ui.notificationStep == 1) {
                  world.ui.notificationStep = 2;
                }
              });
  natives.add(0xDFF0D417277B41F8, "NOTIFICATION_LAST_STEP", 0,
              [&world](const NativeArgs&, NativeResult&) {
                // If the second step was left out, notificationStep is still 1 and nothing is
                // recorded.
                if (world.ui.notificationStep == 2 && world.ui.stagedNotification) {
                  world.ui.notifications.push_back(
                      ShownNotification{*world.ui.stagedNotification, world.frame});
                }
                // Cleared whether or not the notification was recorded, so after a wrong order the
                // script has to start again from the first call.
                world.ui.stagedNotification.reset();
                world.ui.notificationStep = 0;
              });
}

}  // namespace sim
