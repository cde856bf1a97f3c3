// The command table: command number -> handler, made from the contract's command list
// (contract/command_list.h), whose function names are the handlers' names. The slot without a
// command is null, which the loader treats as "no such command".
#include <array>

#include "audio/audio_portaudio.h"
#include "contract/command_list.h"
#include "commands/syscmd.h"
#include "vm/renv.h"

// --- Commands ---------------------------------------------------------------------------------

// Each group's header declares its commands.
#include "commands/calendar.h"
#include "commands/console.h"
#include "commands/desktop_commands.h"
#include "commands/drawing_commands.h"
#include "commands/files.h"
#include "commands/font_commands.h"
#include "commands/image_commands.h"
#include "commands/input_state.h"
#include "commands/line_input.h"
#include "commands/pacing.h"
#include "commands/random.h"
#include "commands/run_state.h"
#include "commands/shell.h"
#include "commands/sound.h"
#include "commands/strings.h"
#include "commands/tables.h"
#include "commands/window_commands.h"
#include "commands/window_text.h"
#include "window/windowing.h"

// --- Module state -----------------------------------------------------------------------------

// Every command of the list under its number; the unused slot stays null.
constexpr std::array<SystemCommand, renv::kCommandCount> kHandlers = {
#define RENV_COMMAND_HANDLER(number, function, name, minArgs, maxArgs) function,
#define RENV_COMMAND_NO_HANDLER(number) nullptr,
    RENV_COMMAND_LIST(RENV_COMMAND_HANDLER, RENV_COMMAND_NO_HANDLER)
#undef RENV_COMMAND_HANDLER
#undef RENV_COMMAND_NO_HANDLER
};

// Commands run, and are tested, outside a machine's run too: this is their own notion of being
// live (from SYS_Init until the window is closed), not the machine's run flag.
static int32_t sSessionOpen;

// --- Life of the module -----------------------------------------------------------------------

RENV_Host SYS_Host() { return {SYS_Init, SYS_Release}; }

const SystemCommand* SYS_Init() {
  SYS_ResetRunState();  // clock origin, input, files, random sequence, text: all start over
  sSessionOpen = 1;
  WIN_SetEventSinks({SYS_KeyDown, SYS_KeyUp, SYS_KeyChar, SYS_MouseMove, SYS_MouseDown,
                     SYS_MouseUp, SYS_MouseWheel, SYS_WindowFocusChanged, SYS_TerminateProgram});
  WIN_Init();  // image and font registries and the built-in font; no window, no display yet
  AUD_Init();  // registries only: the audio device opens on first use
  return kHandlers.data();
}

void SYS_Release() {
  SYS_ReleaseFiles();  // closes every file still open
  WIN_Close();  // the window, and every image and font with it
  AUD_Close();  // stops the stream, then releases every sound and music
}

void SYS_TerminateProgram() {
  sSessionOpen = 0;
  TerminateProgram();
}

// A stop request (a signal) ends the waits as closing the window does.
int SYS_IsRunning() { return sSessionOpen && !RENV_StopRequested(); }
