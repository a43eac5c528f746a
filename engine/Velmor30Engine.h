#pragma once

#include "Velmor30Engine.IInterface.h"

#include <QString>

// The binding to the engine library (bare name "Velmor30Engine", so the loader's search
// order applies), loaded by the first creation. UI thread only; FreeEngineLibrary runs once
// at program end.
// On return *out holds a new manager (one reference, the caller's) or is still null.
void CreateEngineManager(ISkarnManager** out);
void FreeEngineLibrary();

// A text as the engine takes it: UTF-16, zero-terminated, valid while `text` lives unchanged.
inline const char16_t* EngineText(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}
