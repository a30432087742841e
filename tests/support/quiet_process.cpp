/*
 * Spawns helper programs with their output discarded and reaps them. A pid from startQuietly() has
 * to be handed to stopProcess() or waited for, or the ended child stays a zombie; runQuietly()
 * does its own waiting.
 */
#include "tests/support/quiet_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/x11_testing.h"

extern char** environ;

namespace Tsumiki::Testing {

int startQuietly(const std::vector<std::string>& args, char* const* envp) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp ? envp : environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int runQuietly(const std::vector<std::string>& args) {
  const int pid = startQuietly(args);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  // Death by a signal gives -1, just like a failed start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stopProcess(int& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  // The polling waitpid already reaps the child, so only the SIGKILL path needs another wait.
  if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5s)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // Makes a repeated call harmless, since the old pid may be reused.
  pid = -1;
}

}  // namespace Tsumiki::Testing
