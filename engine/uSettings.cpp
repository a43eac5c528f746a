/*
 * Reads the settings file into memory once at creation and serves the Debugger, Settings and
 * ModuleLists keys from that copy. A separate item store file is read from disk again at each
 * call. Store lines count as inside once a line contains a ModuleLists header in any of four
 * spacings, and from then on every line that is neither a comment nor blank is an item. SaveItem
 * rewrites the whole store in UTF-8 with CRLF endings.
 */
#include "uSettings.h"

#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QString SettingsFileName = QStringLiteral("SkarnEnginePrototype.ini");
const QString ItemStoreFileName = QStringLiteral("SkarnEngineProAll.ini");
const QString ModuleListsSection = QStringLiteral("ModuleLists");
const QString SettingsSection = QStringLiteral("Settings");
const QString DebuggerSection = QStringLiteral("Debugger");

bool HoldsHeader(const QString& line)
{
    // A header is found anywhere in the line, not only as the whole line, and the callers never
    // reset inside, so a later section does not end the item region.
    static const QString headers[] = {QStringLiteral("[ModuleLists]"), QStringLiteral("[ModuleLists ]"),
                                      QStringLiteral("[ ModuleLists]"), QStringLiteral("[ ModuleLists ]")};
    for (const QString& h : headers)
        if (line.contains(h, Qt::CaseSensitive))
            return true;
    return false;
}

bool IsComment(const QString& line)
{
    // Only the first character is tested, so a line such as "  ;x" is not a comment.
    return !line.isEmpty() && (line.front() == u';' || line.front() == u'#');
}

bool IsBlankLine(const QString& line)
{
    for (const QChar c : line)
        if (c.unicode() > 32)
            return false;
    return true;
}

// An empty search text matches nothing.
bool Holds(const QString& line, const QString& what)
{
    // Without the empty check, an empty keys or orginFile would match every line.
    return !what.isEmpty() && line.contains(what, Qt::CaseSensitive);
}

QStringList ReadItemStore()
{
    // ReadWholeFile raises EFOpenError when the store cannot be read, so each item store call
    // fails the same way.
    const QByteArray all = ReadWholeFile(ItemStoreFileName);
    QByteArrayView bytes(all);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Bytes are decoded as UTF-8 only, with no Windows-1252 fallback; a leading BOM is dropped and
    // is not written back.
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return SplitTextLines(dec.decode(bytes));
}

} // namespace

bool TSettingDebuger::TorvikMode() const
{
    return FOwner->ReadBool(DebuggerSection, QStringLiteral("TorvikMode"), false);
}

bool TSettingDebuger::DebugMode() const
{
    return FOwner->ReadBool(DebuggerSection, QStringLiteral("DebugMode"), false);
}

bool TSettingDebuger::FileLog() const
{
    return FOwner->ReadBool(DebuggerSection, QStringLiteral("FileLog"), false);
}

QString TSettingDebuger::FileName() const
{
    return FOwner->ReadString(DebuggerSection, QStringLiteral("FileName"), QString());
}

TVelmor30Settings::TVelmor30Settings()
    : TMemIniFile(SettingsFileName), FDebuger(std::make_unique<TSettingDebuger>(this))
{
    FModuleList = ReadSectionValues(ModuleListsSection);
}

TVelmor30Settings::~TVelmor30Settings() = default;

QString TVelmor30Settings::UpdateServer() const
{
    return ReadString(SettingsSection, QStringLiteral("UpdateServer"), QString());
}

bool TVelmor30Settings::SaveItem(const QString& keys, const QString& aStr, const QString& orginFile)
{
    const QStringList lines = ReadItemStore();
    bool replaced = false;
    bool inside = false;
    QByteArray out;
    for (const QString& line : lines) {
        if (HoldsHeader(line))
            inside = true;
        QString written = line;
        // Every matching line is replaced, not only the first. With keys "Alpha" and orginFile
        // "a.json", any item line containing both becomes "Alpha=" followed by aStr.
        if (inside && !IsComment(line) && !IsBlankLine(line) && Holds(line, keys) && Holds(line, orginFile)) {
            written = keys + u'=' + aStr;
            replaced = true;
        }
        out += written.toUtf8();
        // Each line is ended with CRLF whatever its original ending was.
        out += "\r\n";
    }

    // Written beside the target and renamed over it, so a failure part-way leaves the old file.
    QSaveFile file(ItemStoreFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(ItemStoreFileName, file.errorString()));
    // commit() does not see an error of its own final flush, so flush first.
    if (file.write(out) != out.size() || !file.flush() || !file.commit()) {
        const QString why = file.errorString();
        // Discarding the temporary file leaves the previous store in place.
        file.cancelWriting();
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(ItemStoreFileName, why));
    }
    return replaced;
}

QStringList TVelmor30Settings::GetItem()
{
    QStringList items;
    bool inside = false;
    for (const QString& line : ReadItemStore()) {
        if (HoldsHeader(line))
            inside = true;
        if (inside && !IsComment(line) && !IsBlankLine(line))
            items.append(line);
    }
    return items;
}

QStringList TVelmor30Settings::GetItemResult(const QString& Filename)
{
    QStringList items;
    // Unlike GetItem, this decodes the file by its BOM or content, and it drops header lines
    // wherever they appear instead of waiting for the first one.
    for (const QString& line : SplitTextLines(DecodeTextFile(ReadWholeFile(Filename))))
        if (!HoldsHeader(line) && !IsComment(line) && !IsBlankLine(line))
            items.append(line);
    return items;
}
