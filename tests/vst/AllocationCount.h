#pragma once
// How many times operator new has run in this process, the loaded plug-in's calls included:
// the test program exports its operator new and a loaded library binds to it. -1 where that
// does not hold (a Windows DLL allocates through its own runtime).
long AllocationCount();
