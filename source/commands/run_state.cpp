// The system commands' run state; see run_state.h.
#include "commands/run_state.h"

#include "commands/files.h"
#include "commands/pacing.h"

SysRunState gSys;

void SYS_ResetRunState() {
  SYS_ReleaseFiles();  // before the record forgets the registry
  gSys = SysRunState{};
  SYS_StartClock();
  SYS_InitFiles();
}
