#include "Interrupts.h"

#include <signal.h>

#include <cstring>
#include <initializer_list>

namespace {

volatile sig_atomic_t gSignal = 0;

void Note(int signal) {
  gSignal = signal;
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read or wait returns and sees the signal
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A reader that goes away makes writing to standard output fail with a message, and the
  // temporary files go with the unwinding render.
  signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() {
  return gSignal != 0;
}
int InterruptSignal() {
  return gSignal;
}

void ForwardInterrupt(int pid) {
  if (gSignal && pid > 0) kill(pid, gSignal);
}

void ClearInterrupt() {
  gSignal = 0;
}
