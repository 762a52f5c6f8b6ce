// Whether and where the session is recorded, as the settings say: the
// script's top calls these around the recorder (host/recorder.h), which
// itself knows nothing of settings, the log or the screen.
#pragma once

namespace bm {

// At process attach: everything from here on is kept until start-up has
// read the settings.
void beginSessionRecording();
// At start-up, once the settings are read: with RecordSession on, the
// session so far goes into a new file of the game folder and recording
// goes on; otherwise it stops. Logged.
void decideSessionRecording();
// The RecordKey was pressed: the current file is closed and a new one goes
// on; the player is told both names.
void startNextRecordingFile();
// The script main returned: what is buffered is written.
void flushSessionRecording();
// At unload: the file is closed.
void endSessionRecording();

}  // namespace bm
