/*
 * Ties the recorder to the settings, the log and the screen over one run of the script. Recording
 * starts undecided at attach, because start-up is already under way before the settings can be
 * read; the decision then moves what was kept into a file or drops it. After that a key press can
 * switch files from within a tick.
 */
#include "script/session_recording.h"

#include <string>

#include "host/calendar_clock.h"
#include "host/recorder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/messages.h"

namespace bm {

void beginSessionRecording() {
  recording::beginSession();
}

void decideSessionRecording() {
  if (!recording::undecided()) {
    return;
  }
  // Only start-up asks for this setting, so a later reload of the settings neither starts nor
  // stops a recording.
  if (!settingOn(SettingSwitch::RecordSession)) {
    recording::discard();
    return;
  }
  // The clock is read as every other read is, so a replay names the file
  // alike.
  const std::string name = recording::recordingName(static_cast<int64_t>(calendarNow()));
  if (recording::openFile(name)) {
    writeLog("recording this session in " + recording::fileName());
  } else if (recording::startUpTooLarge()) {
    writeLog("this session is not recorded: its start-up read more than a recording keeps");
  } else {
    writeLog("this session is not recorded: " + name + " could not be created");
  }
}

void startNextRecordingFile() {
  if (!recording::recordingToFile()) {
    showNotification(
        "Brindlemoor: this session is not recorded (RecordSession=1 records from "
        "the next start)");
    return;
  }
  // Taken before nextFile, since fileName() gives the new file's name once the switch has
  // succeeded.
  const std::string saved = recording::fileName();
  const std::string name = recording::recordingName(static_cast<int64_t>(calendarNow()));
  if (!recording::nextFile(name, replay::EndReason::Key)) {
    writeLog("recording saved in " + saved + "; no new file could be created, recording stopped");
    showNotification(("Brindlemoor: recording saved in " + saved + ", recording stopped").c_str());
    return;
  }
  writeLog("recording saved in " + saved + "; it goes on in " + recording::fileName());
  showNotification(
      ("Brindlemoor: recording saved in " + saved + ", goes on in " + recording::fileName())
          .c_str());
}

void flushSessionRecording() {
  // Still undecided here means start-up ended before decideSessionRecording, for example by an
  // exception while the settings were loading.
  if (recording::undecided()) {
    recording::discard();
  }
  recording::flush();
}

void endSessionRecording() {
  recording::endSession();
}

}  // namespace bm
