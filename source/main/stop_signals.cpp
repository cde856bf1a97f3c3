// Stop signals of the console runner; see stop_signals.h.
#include "main/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "vm/renv.h"

namespace {

volatile std::sig_atomic_t sStopSignalSeen = 0;

// Runs on whatever thread the signal lands on: only a flag, a disposition and a raise, all
// async-signal-safe.
void OnStopSignal(int signal) {
  const int savedErrno = errno;
  if (sStopSignalSeen) {
    // The user insists: the default action ends the process once this handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  } else {
    sStopSignalSeen = 1;
    RENV_RequestStop();
  }
  errno = savedErrno;
}

void OnBrokenPipe(int) {}

// A signal the process was started with ignored (nohup, a background job's SIGINT) stays ignored.
void Install(int signal, void (*handler)(int)) {
  struct sigaction previous {};
  if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallStopSignals() {
  Install(SIGPIPE, OnBrokenPipe);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) Install(signal, OnStopSignal);
}
