#include "Velmor30Engine.Testing.h"

#include "DebugOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QString>

#include <memory>

namespace {

const char kFactoryName[] = "CreateSkarnManager";

QString g_libraryName = QStringLiteral("Velmor30Engine");
std::unique_ptr<QLibrary> g_library; // held while the library is loaded
TCreateSkarnManager g_factory = nullptr;
int g_loads = 0;

// Loads `fileName`; on failure adds where it looked and the loader's message to `tried`.
bool tryLoad(const QString& fileName, const QString& where, QStringList& tried)
{
    auto lib = std::make_unique<QLibrary>(fileName);
    if (lib->load()) {
        g_library = std::move(lib);
        return true;
    }
    tried.append(QStringLiteral("\"%1\"%2: %3").arg(fileName, where, lib->errorString()));
    return false;
}

} // namespace

bool LoadEngineLibrary()
{
    if (g_library)
        return true; // a second load would leak the first
    // The bare name lets the loader's search order apply. dlopen from inside Qt does not
    // honour the executable's run path, so the program's own folder is tried as well.
    QStringList tried;
    const bool bare = !QDir::isAbsolutePath(g_libraryName);
    bool loaded = tryLoad(g_libraryName,
                          bare ? QStringLiteral(" through the system's search order") : QString(), tried);
    if (!loaded && QCoreApplication::instance() && bare)
        loaded = tryLoad(QDir(QCoreApplication::applicationDirPath()).filePath(g_libraryName),
                         QStringLiteral(" in the program's folder"), tried);
    if (!loaded) {
        OutputDebugLine(QStringLiteral("Engine library not loaded: ") +
                        tried.join(QStringLiteral("; then ")));
        return false;
    }
    ++g_loads;
    g_factory = reinterpret_cast<TCreateSkarnManager>(g_library->resolve(kFactoryName));
    return true;
}

void CreateEngineManager(ISkarnManager** out)
{
    // A library that loaded without the export is not loaded a second time.
    if (!LoadEngineLibrary())
        return;
    if (!g_factory) {
        OutputDebugLine(QStringLiteral("Engine library \"%1\" has no export \"%2\"")
                            .arg(g_library->fileName(), QLatin1String(kFactoryName)));
        return;
    }
    g_factory(out);
    if (*out == nullptr)
        OutputDebugLine(QStringLiteral("Engine library \"%1\": \"%2\" gave no manager")
                            .arg(g_library->fileName(), QLatin1String(kFactoryName)));
}

void FreeEngineLibrary()
{
    g_factory = nullptr;
    if (g_library) {
        g_library->unload();
        g_library.reset();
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
