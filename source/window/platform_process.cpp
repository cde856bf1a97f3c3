// Helper programs through posix_spawn; see platform_process.h.
#include "window/platform_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Spawns the program with its standard output on a pipe, drains that pipe to its end, and only
// then reaps the child, which could otherwise block on a full pipe and never exit.
extern char** environ;

namespace renv::win {

HelperResult PlatformRunHelper(const std::vector<std::string>& args, void (*whileWaiting)()) {
  HelperResult result{HelperExit::kNotFound, {}};
  if (args.empty()) return result;
  int out[2];
  // From here kFailed is the default, left standing by a pipe error, a nonzero status or death by
  // a signal.
  result.exit = HelperExit::kFailed;
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copy on descriptor 1 lacks close-on-exec, so it outlives the exec while the original pipe
  // ends close.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If the parent kept this write end open, read would never return 0 and the loop below would not
  // end.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    if (spawned == ENOENT) result.exit = HelperExit::kNotFound;
    return result;
  }
  char buffer[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    int ready = poll(&p, 1, 15);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        result.output.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    if (whileWaiting) whileWaiting();
  }
  close(out[0]);
  int status = 0;
  // A signal can interrupt the wait, so it is retried until the child is reaped.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // 127: the child could not run the program after all.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    result.exit = HelperExit::kNotFound;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    result.exit = HelperExit::kSucceeded;
  }
  return result;
}

}  // namespace renv::win
