/*
 * Loads INI text into memory. File bytes are decoded by BOM, then by UTF-8 validity with a
 * Windows-1252 fallback, split on CR, LF or CRLF, and parsed into an ordered list of sections,
 * each holding normalised lines. Section and key lookups compare case-insensitively and search
 * from the end, so later duplicates win. ReadInteger and ReadBool build on ReadString, and all
 * readers are const queries over the parsed lines.
 */
#include "IniFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <stdexcept>

namespace {

bool IsBlank(QChar c)
{
    // This covers every control code as well as the space.
    return c.unicode() <= 32;
}

// Strips codes <= 32 from both ends (a stricter set than QString::trimmed's white space).
QString Strip(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

// Text before the first "=", or the whole line when it has none.
QStringView NameOf(const QString& line)
{
    // "=v" gives an empty but non-null name, while a line without "=" gives a null view.
    // ReadString relies on that difference.
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QStringView() : QStringView(line).left(eq);
}

bool IsValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned int cp;
        // Lead bytes C0, C1 and F5..FF fail here. The C2 lower bound already excludes overlong
        // two-byte forms.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the data is invalid.
        if (i + len > n)
            return false;
        // For example, E0 80 80 has valid continuation bytes but accumulates cp 0, which the
        // overlong check below rejects.
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

QString DecodeWindows1252(QByteArrayView bytes)
{
    // 0x80..0x9F; the five unassigned codes map to the C1 control of the same value.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Exactly one character per byte. Bytes outside 0x80..0x9F keep their own value as the code
    // point.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

QString Decode(QStringConverter::Encoding enc, QByteArrayView bytes)
{
    QStringDecoder dec(enc, QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}

} // namespace

QString DecodeTextFile(const QByteArray& bytes)
{
    const QByteArrayView v(bytes);
    // A BOM takes precedence over content checks and is dropped from the decoded text.
    if (v.startsWith("\xEF\xBB\xBF"))
        return Decode(QStringConverter::Utf8, v.sliced(3));
    if (v.startsWith("\xFF\xFE"))
        return Decode(QStringConverter::Utf16LE, v.sliced(2));
    if (v.startsWith("\xFE\xFF"))
        return Decode(QStringConverter::Utf16BE, v.sliced(2));
    // Without a BOM, text that passes IsValidUtf8 (pure ASCII included) is read as UTF-8; anything
    // else falls back to Windows-1252.
    if (IsValidUtf8(bytes))
        return Decode(QStringConverter::Utf8, v);
    return DecodeWindows1252(v);
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    // For example, "a\r\nb\n\nc" gives "a", "b", "", "c". A trailing terminator adds no empty last
    // line, and empty text gives an empty list.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray ReadWholeFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A directory or other non-file is rejected before opening. A missing file falls through to
    // the open failure.
    if (info.exists() && !info.isFile())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(fileName));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    QByteArray bytes = f.readAll();
    // readAll reports nothing itself, so the device error is checked afterwards.
    if (f.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, f.errorString()));
    return bytes;
}

EFOpenError::EFOpenError(const QString& message) : std::runtime_error(message.toStdString()) {}
EFCreateError::EFCreateError(const QString& message) : std::runtime_error(message.toStdString()) {}

TMemIniFile::TMemIniFile(const QString& fileName) : m_fileName(fileName)
{
    // An empty name or a missing file leaves the object empty. An existing but unreadable file
    // throws EFOpenError from ReadWholeFile.
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return;
    parse(DecodeTextFile(ReadWholeFile(fileName)));
}

TMemIniFile::~TMemIniFile() = default;

TMemIniFile TMemIniFile::fromText(const QString& text)
{
    TMemIniFile ini;
    ini.parse(text);
    return ini;
}

void TMemIniFile::parse(const QString& text)
{
    // Reparsing discards every earlier section.
    m_sections.clear();
    Section* current = nullptr;
    for (const QString& raw : SplitTextLines(text)) {
        const QString s = Strip(raw);
        // A line is a comment only when ";" is its first character after stripping.
        if (s.isEmpty() || s.front() == u';')
            continue;
        // The brackets must be the first and last characters after stripping. "[ Main ]" becomes
        // section "Main".
        if (s.front() == u'[' && s.back() == u']') {
            m_sections.push_back(Section{Strip(QStringView(s).mid(1, s.size() - 2)), {}});
            current = &m_sections.back();
            continue;
        }
        // Lines before the first section header are dropped.
        if (!current)
            continue;
        const qsizetype eq = s.indexOf(u'=');
        // Lines without "=" are kept as they are. Key lines are rebuilt from stripped halves, so "
        // a = b " is stored as "a=b".
        if (eq < 0)
            current->lines.append(s);
        else
            current->lines.append(Strip(QStringView(s).left(eq)) + u'=' + Strip(QStringView(s).mid(eq + 1)));
    }
}

const TMemIniFile::Section* TMemIniFile::findSection(const QString& name) const
{
    // A section named twice: the later one hides the earlier.
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return &*it;
    return nullptr;
}

QString TMemIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Section* sec = findSection(section);
    if (!sec)
        return def;
    // Scanning backwards makes the last matching key win. Lines without "=" have a null name and
    // are skipped. The value is everything after the first "=", so "a=b=c" reads as "b=c".
    for (qsizetype i = sec->lines.size() - 1; i >= 0; --i) {
        const QString& line = sec->lines[i];
        const QStringView name = NameOf(line);
        if (!name.isNull() && name.compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(name.size() + 1);
    }
    return def;
}

int TMemIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const QString text = ReadString(section, key, QString());
    QStringView v(text);
    bool negative = false;
    // For example, "-0x10" gives magnitude 16 and returns -16. "-2147483648" is accepted, while
    // "2147483648" returns def. A bare sign, a bare "0x" or an empty value also returns def.
    if (!v.isEmpty() && (v.front() == u'-' || v.front() == u'+')) {
        negative = v.front() == u'-';
        v = v.sliced(1);
    }
    int base = 10;
    if (v.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        v = v.sliced(2);
    }
    if (v.isEmpty())
        return def;
    quint64 magnitude = 0;
    for (const QChar c : v) {
        // Only ASCII digits count; other Unicode digits make the whole value invalid.
        const int digit = c.unicode() < 128 ? QChar(c).digitValue() : -1;
        const char16_t u = c.unicode();
        const int d = digit >= 0                               ? digit
                      : (base == 16 && u >= u'a' && u <= u'f') ? u - u'a' + 10
                      : (base == 16 && u >= u'A' && u <= u'F') ? u - u'A' + 10
                                                               : -1;
        if (d < 0)
            return def;
        magnitude = magnitude * base + d;
        // Stopping as soon as the value passes 32 bits keeps the 64-bit accumulator from
        // overflowing.
        if (magnitude > 0xFFFFFFFFull)
            return def;
    }
    qint64 value;
    if (base == 16) {
        // Hexadecimal takes the full 32-bit pattern: 0xFFFFFFFF reads as -1.
        value = static_cast<qint32>(static_cast<quint32>(magnitude));
    } else {
        if (magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull))
            return def;
        value = static_cast<qint64>(magnitude);
    }
    return static_cast<int>(negative ? -value : value);
}

bool TMemIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero integer is true. Text such as "true" is not an integer, so it returns def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QStringList TMemIniFile::ReadSectionValues(const QString& section) const
{
    const Section* sec = findSection(section);
    // These are the normalised lines, including any that have no "=".
    return sec ? sec->lines : QStringList();
}

QStringList TMemIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* sec = findSection(section))
        for (const QString& line : sec->lines) {
            const QStringView name = NameOf(line);
            // Lines without "=" and lines beginning with "=" give no key.
            if (!name.isEmpty())
                keys.append(name.toString());
        }
    return keys;
}

bool TMemIniFile::SectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}
