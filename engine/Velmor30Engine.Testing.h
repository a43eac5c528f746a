#pragma once

// Hooks for the binding's tests; the console never calls them.

#include "Velmor30Engine.h"

#include <QString>

// Loads the library unless one is held already (then does nothing); true when one is held.
bool LoadEngineLibrary();
// The library name or path the binding loads; frees what is loaded now.
void SetEngineLibraryName(const QString& name);
// How many times a load has succeeded since the program started.
int EngineLibraryLoadCount();
