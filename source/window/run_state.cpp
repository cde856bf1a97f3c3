// The window module's run state; see run_state.h.
#include "window/run_state.h"

namespace renv::win {

RunState sState;

void ResetRunState() { sState = RunState{}; }

}  // namespace renv::win
