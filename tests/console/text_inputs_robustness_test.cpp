// Outside texts - settings files, working-set files, Base64 request data, delimited answers -
// are read without a crash whatever their bytes: every prefix of a sample and a fixed-seed
// run of random mutations go through each reader.

#include "Base64.h"
#include "DelimitedText.h"
#include "HostileTexts.h"
#include "IniFiles.h"
#include "MimeBase64.h"
#include "StringListFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

const char kIni[] = "\xEF\xBB\xBF[ModuleLists]\r\nEcho = {\"Module\":\"Echo\",\"a\":\"=\"}\n"
                    "; note\n[Settings]\rUpdateServer=http://x\n[Debugger]\nDebugMode=0x10\n";
// The literal is split after ":\0" so that "\0" and the following "1" are not read together as the
// octal escape "\01", which would drop the '1'.
const char kWorkingSet[] = "\xFF\xFE{\0\"\0a\0\"\0:\0"
                           "1\0}\0\r\0\n\0 \0\t\0\n\0";
const char kBase64[] = "PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciLz4=\r\nQUJD==";

// Applies 1 to 8 random edits: overwriting one byte, inserting one byte, removing 1 to 4 bytes, or
// copying up to 8 bytes from a random start to pos. The argument is taken by value, so each sample
// stays as it was for the next round.
QByteArray Mutate(QByteArray bytes, std::mt19937& rng)
{
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        // An empty array keeps pos at 0, because rng() % 0 would divide by zero.
        const int pos = bytes.isEmpty() ? 0 : static_cast<int>(rng() % bytes.size());
        switch (rng() % 4) {
        case 0:
            if (!bytes.isEmpty())
                bytes[pos] = static_cast<char>(rng());
            break;
        case 1:
            bytes.insert(pos, static_cast<char>(rng()));
            break;
        case 2:
            bytes.remove(pos, 1 + static_cast<int>(rng() % 4));
            break;
        default:
            // The start runs up to size() inclusive, so it can be the very end, where mid yields
            // an empty array and nothing is inserted.
            bytes.insert(pos, bytes.mid(static_cast<int>(rng() % (bytes.size() + 1)), 8));
        }
    }
    return bytes;
}

// Runs every reader over one byte string; only a crash or an exception fails.
void ReadAll(const QByteArray& bytes, const QString& scratchFile)
{
    // Every reader's result is dropped, since only a crash or an escaping exception counts as
    // failure here.
    const QString text = DecodeTextFile(bytes);
    const TMemIniFile ini = TMemIniFile::fromText(text);
    for (const QString& section : {QStringLiteral("ModuleLists"), QStringLiteral("Settings")}) {
        ini.ReadSectionValues(section);
        ini.ReadBool(section, QStringLiteral("DebugMode"), false);
        ini.ReadString(section, QStringLiteral("UpdateServer"), QString());
    }
    SplitStringListText(text);
    Base64Decode(text);
    MimeBase64Decode(text);
    ReadDelimitedText(text);

    // The file reader takes a path, so the raw bytes go to one scratch file. Truncate clears what
    // the previous, longer input left behind.
    QFile file(scratchFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    LoadStringListFromFile(scratchFile);
}

TEST(TextInputsRobustness, PrefixesAndMutationsAreReadWithoutFault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString scratch = dir.filePath(QStringLiteral("input.txt"));
    // The sizeof minus 1 length keeps the bytes after the embedded NULs of the working-set sample,
    // where a plain C-string constructor would stop at the first one.
    const QByteArray samples[] = {QByteArray(kIni, sizeof kIni - 1),
                                  QByteArray(kWorkingSet, sizeof kWorkingSet - 1),
                                  QByteArray(kBase64, sizeof kBase64 - 1)};
    // A fixed seed repeats the same 3000 mutations on every run, so a failing input can be
    // reproduced.
    std::mt19937 rng(20261212);
    for (const QByteArray& sample : samples) {
        // n runs to size() inclusive, so both the empty string and the whole sample are read.
        for (int n = 0; n <= sample.size(); ++n)
            ASSERT_NO_THROW(ReadAll(sample.left(n), scratch));
        for (int i = 0; i < 3000; ++i)
            ASSERT_NO_THROW(ReadAll(Mutate(sample, rng), scratch));
    }
}

} // namespace

TEST(TextInputsRobustness, WhatIsNotARegularFileIsRefusedUnread)
{
    // A FIFO would hold the reader in open for good, a device could read without end: both are
    // refused as an unreadable file is, before anything opens them.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    HostileTexts::PipeTrap watch(fifo);
    const QString device = dir.filePath(QStringLiteral("device"));
    // A link to /dev/null gives a device path inside the temporary directory without creating a
    // device node.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));

    // Both readers meet all three paths, six cases in all. Each must throw std::runtime_error
    // whose text starts with Cannot open file " followed by the path.
    const std::function<void(const QString&)> readers[] = {
        [](const QString& path) { TMemIniFile ini(path); },
        [](const QString& path) { LoadStringListFromFile(path); },
    };
    for (const QString& path : {fifo, device, folder}) {
        for (const auto& read : readers) {
            SCOPED_TRACE(path.toStdString());
            try {
                read(path);
                ADD_FAILURE() << "read without an error";
            } catch (const std::runtime_error& e) {
                EXPECT_TRUE(
                    QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot open file \"") + path))
                    << e.what();
            }
        }
    }
    EXPECT_FALSE(watch.wasOpened());
}
