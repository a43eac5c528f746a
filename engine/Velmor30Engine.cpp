#include "Velmor30Engine.Testing.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QString>

namespace {

QString g_libraryName = QStringLiteral("Velmor30Engine");
QLibrary* g_library = nullptr; // held while the library is loaded
TCreateSkarnManager g_factory = nullptr;
int g_loads = 0;

bool tryLoad(const QString& fileName)
{
    auto* lib = new QLibrary(fileName);
    if (lib->load()) {
        g_library = lib;
        return true;
    }
    delete lib;
    return false;
}

} // namespace

bool LoadEngineLibrary()
{
    if (g_library)
        return true; // a second load would leak the first
    // The bare name lets the loader's search order apply. dlopen from inside Qt does not
    // honour the executable's run path, so the program's own folder is tried as well.
    bool loaded = tryLoad(g_libraryName);
    if (!loaded && QCoreApplication::instance() && !QDir::isAbsolutePath(g_libraryName))
        loaded = tryLoad(QDir(QCoreApplication::applicationDirPath()).filePath(g_libraryName));
    if (!loaded)
        return false;
    ++g_loads;
    g_factory = reinterpret_cast<TCreateSkarnManager>(g_library->resolve("CreateSkarnManager"));
    return true;
}

void CreateEngineManager(ISkarnManager** out)
{
    // A library that loaded without the export is not loaded a second time.
    if (LoadEngineLibrary() && g_factory)
        g_factory(out);
}

void FreeEngineLibrary()
{
    g_factory = nullptr;
    if (g_library) {
        g_library->unload();
        delete g_library;
        g_library = nullptr;
    }
}

void SetEngineLibraryName(const QString& name)
{
    FreeEngineLibrary();
    g_libraryName = name;
}

int EngineLibraryLoadCount()
{
    return g_loads;
}
