#pragma once

// Ctrl-C, SIGTERM and SIGHUP during a render: the handler only notes the signal; the render
// loop sees it, unwinds (removing its temporary files) and q19 exits with 128 + the signal.
void CatchInterrupts();
bool Interrupted();
int InterruptSignal();  // 0 when none came
// Sends the noted signal on to other processes (the renders of `render --out-dir`).
void ForwardInterrupt(int pid);
// A fresh child forgets what its parent noted.
void ClearInterrupt();
