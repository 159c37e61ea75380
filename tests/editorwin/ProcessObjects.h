#pragma once
// How many GDI objects and windows this process holds, for finding handle leaks.
//
// GDI: GetGuiResources where the system answers it; wine answers 0, so there the live
// entries of the process's GDI handle table are counted (the table the system shares with
// the process, found through the process environment block; a 32-bit process under wine
// reaches it through the 64-bit environment block that wine keeps beside its own).
// Windows: every window of this process, top-level and child.

// -1 when neither way is available.
int GdiObjectCount();
int WindowCount();
