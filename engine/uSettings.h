#pragma once

#include "IniFiles.h"

#include <QStringList>
#include <memory>

class TVelmor30Settings;

// The keys of section "Debugger", read from the owner's in-memory copy at each read.
class TSettingDebuger
{
public:
    explicit TSettingDebuger(const TVelmor30Settings* AOwner) : FOwner(AOwner) {}
    bool TorvikMode() const;
    bool DebugMode() const;
    bool FileLog() const;
    QString FileName() const;

private:
    const TVelmor30Settings* FOwner;
};

// An engine view's configuration: "SkarnEnginePrototype.ini" by its bare name (relative
// to the current directory), read once at creation.
class TVelmor30Settings : public TMemIniFile
{
public:
    TVelmor30Settings();
    ~TVelmor30Settings() override;

    const TSettingDebuger* Debuger() const { return FDebuger.get(); }
    // Lines "module name=default JSON input" of section "ModuleLists", fixed at creation.
    const QStringList& ModuleLists() const { return FModuleList; }
    QString UpdateServer() const;

    // The item store over "SkarnEngineProAll.ini" in the current directory.
    bool SaveItem(const QString& keys, const QString& aStr, const QString& orginFile);
    QStringList GetItem();
    QStringList GetItemResult(const QString& Filename);

private:
    std::unique_ptr<TSettingDebuger> FDebuger;
    QStringList FModuleList;
};
