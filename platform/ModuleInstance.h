#pragma once
#include "ResourceLookup.h"

// The module this code is linked into (the plug-in DLL on Windows, so that its resources
// and directory are found; elsewhere the program's own embedded resources).
ModuleHandle ThisModule();
