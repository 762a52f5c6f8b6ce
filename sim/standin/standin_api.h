// The control side of the stand-in ScriptHookRDR2.dll: what the runner uses
// to create the simulated game, drive its frames and read back what the
// plug-in did. Plain C so it can be looked up by name with GetProcAddress.
#pragma once

#include <cstdint>

extern "C" {

// Creates the game the host functions talk to; call before the plug-in is
// loaded, since its process attach registers with the host at once.
void standinCreateGame();
void standinDestroyGame();

void standinRunFrames(int32_t count);
uint32_t standinFrameMs();
// The game's clocks as a script reads them: the tick count in milliseconds
// and the calendar in seconds since the epoch.
int64_t standinMonotonicMs();
int64_t standinCalendarNow();
// Points a loaded script's clock imports at the game's clocks; call after
// each LoadLibrary of it, before its first frame. Null when done, otherwise
// the import it lacks ("KERNEL32.dll!GetTickCount64"), nothing redirected.
const char* standinPointClocksAtGame(void* module);

int32_t standinScriptRegistered();
int32_t standinKeyboardHandlerRegistered();
// Nonzero once the script main has returned (a failed start-up).
int32_t standinScriptEnded();
// Calls the registered keyboard handler as the host does for a key press;
// zero when none is registered.
int32_t standinPressKey(uint32_t key);

int32_t standinNotificationCount();
const char* standinNotification(int32_t index);
int32_t standinHelpTextCount();
const char* standinHelpText(int32_t index);
int32_t standinEntityValueNameCount();
const char* standinEntityValueName(int32_t index, int32_t* type);

// Builders of a companion's story: a dog of the model stands at (x, y); the
// player pats it in the next frame; the newest prompt with the label is
// pressed in the next frame, or held from it for its hold time (zero when
// there is none); a ped vanishes.
int32_t standinAddDog(uint32_t model, uint32_t animalType, float x, float y);
void standinPatDog(int32_t dog);
int32_t standinCompletePrompt(const char* label);
void standinRemoveEntity(int32_t entity);
// The entity the player aims at (0: none).
void standinSetPlayerTarget(int32_t entity);
// A dead animal of the model, carried by the player.
int32_t standinCarryCarcass(uint32_t model, uint32_t animalType);
// Scripts registered beside the plug-in (another .asi).
int32_t standinOtherScriptCount();
// A per-entity integer value, 0 when unset.
int32_t standinEntityValue(int32_t entity, const char* name);
// An entity's health, 0 when there is no such entity; setting it below the
// maximum hurts it as a fall or a bite would.
int32_t standinEntityHealth(int32_t entity);
void standinSetEntityHealth(int32_t entity, int32_t health);
// Peds the plug-in created, in order.
int32_t standinSpawnedPedCount();
int32_t standinSpawnedPed(int32_t index);

// The player's commands: the scenario the ped plays now (0 when none);
// whether the newest prompt with the label is visible; the player's answer
// to the next on-screen keyboard; the name the ped's prompts show.
uint32_t standinScenarioOf(int32_t ped);
int32_t standinPromptVisible(const char* label);
void standinAnswerKeyboard(const char* text, int32_t confirm);
const char* standinPromptName(int32_t ped);

// The first fault of the sim (unknown native, wrong argument count), empty
// when there was none.
const char* standinFault();

// The game's language id, as GET_CURRENT_LANGUAGE answers it (0 at first).
void standinSetGameLanguage(int32_t id);

// Native calls answered so far, and how often the script was resumed (once
// a frame while it runs): what a frame of the plug-in costs the game.
int64_t standinNativeCalls();
int32_t standinScriptResumes();
// How often the plug-in's script main was registered with the host.
int32_t standinScriptRegistrations();
// Script events sent so far (TRIGGER_SCRIPT_EVENT), by any script.
int32_t standinScriptEventsSent();
}
