#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// A file that exists but cannot be opened for reading.
class EFOpenError : public std::runtime_error
{
public:
    explicit EFOpenError(const QString& message);
};

// A file that cannot be created or written.
class EFCreateError : public std::runtime_error
{
public:
    explicit EFCreateError(const QString& message);
};

// An INI file read whole into memory once, with the reading rules the console relies on:
// byte-order marks (UTF-8, UTF-16 LE/BE; without one UTF-8 when the bytes are valid UTF-8,
// else Windows-1252), CR/LF/CRLF, each line stripped of codes <= 32, ";" comments, sections
// and keys matched without regard to case, the last occurrence of a section or key wins.
class TMemIniFile
{
public:
    // Reads the file; a missing file (or an empty name) gives an empty configuration.
    // A file that exists but cannot be read raises EFOpenError (a std::runtime_error).
    explicit TMemIniFile(const QString& fileName);
    TMemIniFile(const TMemIniFile&) = default;
    TMemIniFile(TMemIniFile&&) = default;
    TMemIniFile& operator=(const TMemIniFile&) = default;
    TMemIniFile& operator=(TMemIniFile&&) = default;
    virtual ~TMemIniFile();

    // Parses text already in memory (tests, and callers that read the bytes themselves).
    static TMemIniFile fromText(const QString& text);

    QString FileName() const { return m_fileName; }
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // The section's stored lines ("name=value", or the line unchanged when it has no "=").
    QStringList ReadSectionValues(const QString& section) const;
    // The keys of the section's lines, in file order.
    QStringList ReadSection(const QString& section) const;
    bool SectionExists(const QString& section) const;

private:
    TMemIniFile() = default;
    void parse(const QString& text);
    struct Section
    {
        QString name;
        QStringList lines;
    };
    QString m_fileName;
    std::vector<Section> m_sections;
    const Section* findSection(const QString& name) const;
};

// Text of a file's bytes: BOM-selected UTF-8 / UTF-16 LE / UTF-16 BE; without a mark UTF-8
// when valid, else Windows-1252. Shared by every reader of outside text files.
QString DecodeTextFile(const QByteArray& bytes);

// Lines ended by CR LF, CR or LF; a final line break adds no empty line. Nothing is stripped.
QStringList SplitTextLines(const QString& text);

// All bytes of a file; raises EFOpenError when it cannot be opened or read. What is not a
// regular file (a FIFO would block the open for good, a device could read without end) is
// refused before it is opened, as a file that cannot be opened.
QByteArray ReadWholeFile(const QString& fileName);
