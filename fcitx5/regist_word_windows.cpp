/*
 * Starts a window process per open() with its standard output on a pipe, and collects what it
 * writes through an event on the loop. End of file makes read() call take(), which hands a
 * complete pair to `store` and marks the window done. Done windows stay in the list until sweep(),
 * at the next open(), or closeAll() closes their pipe and reaps them.
 */
#include "fcitx5/regist_word_windows.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace Tsumiki {

RegistWordWindows::RegistWordWindows(
    fcitx::EventLoop& loop, std::string program,
    std::function<void(const std::string&, const std::string&)> store)
    : loop(loop), program(std::move(program)), store(std::move(store)) {}

RegistWordWindows::~RegistWordWindows() { closeAll(); }

void RegistWordWindows::closeAll() {
  for (Window& window : windows) {
    window.reader.reset();
    // A pair written just before fcitx5 ended is still taken; nothing is waited for.
    if (!window.done) {
      // Without this the read would block on a window that is still open; now the loop stops at
      // end of file or when the pipe is empty.
      fcntl(window.fd, F_SETFL, O_NONBLOCK);
      char buffer[4096];
      ssize_t got = 0;
      while ((got = ::read(window.fd, buffer, sizeof buffer)) > 0)
        window.output.append(buffer, static_cast<std::size_t>(got));
      take(window);
    }
    close(window.fd);
    end(window.pid);
  }
  windows.clear();
}

void RegistWordWindows::end(pid_t pid) {
  // The window would quit when it sees the pipe closed; one that does not (stopped, stuck)
  // is not left behind either.
  kill(pid, SIGTERM);
  for (int tries = 0; tries < 50; ++tries) {
    const pid_t reaped = waitpid(pid, nullptr, WNOHANG);
    // An error other than EINTR means there is no such child left to wait for, so this is finished
    // too.
    if (reaped == pid || (reaped < 0 && errno != EINTR)) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool RegistWordWindows::open(const std::string& headword) {
  sweep();
  int pipeFds[2];
  // Close-on-exec keeps these descriptors out of every window process; the copy made on descriptor
  // 1 below lacks the flag and survives.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "tsumikifude: no registration window: pipe: %s\n", std::strerror(errno));
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(headword.c_str()), nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child must hold the only write end, or its exit would never show here as end of file.
  close(pipeFds[1]);
  if (failed) {
    close(pipeFds[0]);
    std::fprintf(stderr, "tsumikifude: no registration window: %s: %s\n", program.c_str(),
                 std::strerror(failed));
    return false;
  }
  // A std::list never moves its elements, so the reference the callback captures holds until the
  // window is erased.
  Window& window = windows.emplace_back();
  window.pid = pid;
  window.fd = pipeFds[0];
  window.reader = loop.addIOEvent(
      window.fd, fcitx::IOEventFlags{fcitx::IOEventFlag::In, fcitx::IOEventFlag::Hup},
      [this, &window](fcitx::EventSourceIO*, int, fcitx::IOEventFlags) {
        read(window);
        return true;
      });
  return true;
}

void RegistWordWindows::read(Window& window) {
  char buffer[4096];
  const ssize_t got = ::read(window.fd, buffer, sizeof buffer);
  if (got > 0) {
    window.output.append(buffer, static_cast<std::size_t>(got));
    return;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // The window has closed.
  window.reader->setEnabled(false);
  take(window);
}

void RegistWordWindows::take(Window& window) {
  // A line "READING\tWORD" if OK was pressed.
  window.done = true;
  const std::size_t tab = window.output.find('\t');
  const std::size_t end = window.output.find('\n');
  // For "ab\tcd\n" the tab is at 2 and the end at 5: the reading is "ab", the word the 5 - 2 - 1 =
  // 2 characters "cd". A line cut short has no end and stores nothing.
  if (tab != std::string::npos && end != std::string::npos && tab < end)
    store(window.output.substr(0, tab), window.output.substr(tab + 1, end - tab - 1));
}

void RegistWordWindows::sweep() {
  for (auto it = windows.begin(); it != windows.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    // The reader is destroyed here and not in read(), which runs inside that reader's own
    // callback. It goes before the descriptor it watches is closed.
    it->reader.reset();
    close(it->fd);
    waitpid(it->pid, nullptr, 0);
    it = windows.erase(it);
  }
}

}  // namespace Tsumiki
