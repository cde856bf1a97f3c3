// The window module's run state; see run_state.h.
#include "window/run_state.h"

namespace renv::win {

RunState gState;

void ResetRunState() { gState = RunState{}; }

}  // namespace renv::win
