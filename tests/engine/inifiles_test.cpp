/*
 * Tests the layer under the in-memory ini reader: DecodeTextFile turns raw bytes into text,
 * SplitTextLines breaks that text into lines, and TMemIniFile is built from a string or a file
 * name and answers section and key lookups. The cases fix how the encoding is chosen, how line
 * ends and trimming work, which lines count as comments, that names match regardless of case,
 * which duplicate wins, the integer forms and 32-bit range accepted, and what absent or unreadable
 * files do.
 */
#include "IniFiles.h"
#include "QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DecodeTextFile, ChoosesEncodingByMarkThenByContent)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // A byte-order mark decides first. Without one, bytes that form valid UTF-8 are read as UTF-8.
    // Anything else falls back to a one-byte-per-character reading, as the expected strings show;
    // that includes overlong forms, encoded surrogates and a sequence cut short at the end.
    const Case cases[] = {
        {"utf-8 mark",
         QByteArray("\xEF\xBB\xBF"
                    "a\xC3\xA9",
                    6),
         QString::fromUtf8("a\xC3\xA9")},
        {"utf-16 le mark",
         QByteArray("\xFF\xFE"
                    "a\0\x00\xAC",
                    6),
         QStringLiteral("a\uAC00")},
        {"utf-16 be mark",
         QByteArray("\xFE\xFF"
                    "\0a\xAC\x00",
                    6),
         QStringLiteral("a\uAC00")},
        {"valid utf-8", QByteArray("\xEC\xB6\x94\xEA\xB0\x80"), QStringLiteral("\uCD94\uAC00")},
        {"latin byte", QByteArray("caf\xE9"), QStringLiteral("caf\u00E9")},
        {"1252 high range", QByteArray("\x80\x93\x81\x9F"), QStringLiteral("\u20AC\u201C\u0081\u0178")},
        {"overlong is not utf-8", QByteArray("\xC0\xAF"), QStringLiteral("\u00C0\u00AF")},
        {"surrogate is not utf-8", QByteArray("\xED\xA0\x80"), QStringLiteral("\u00ED\u00A0\u20AC")},
        {"cut sequence", QByteArray("a\xE2\x82"), QStringLiteral("a\u00E2\u201A")},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeTextFile(c.bytes), c.text) << c.what;
}

TEST(SplitTextLines, AnyLineEndAndNoEmptyLastLine)
{
    // CR LF, a lone CR and a lone LF each end a line. A final line end adds no empty line, but
    // empty lines before it stay, and spaces inside a line are kept.
    EXPECT_EQ(SplitTextLines("a\r\nb\rc\nd"), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines("a\r\n\r\n"), QStringList({"a", ""}));
    EXPECT_EQ(SplitTextLines("\n\r"), QStringList({"", ""}));
    EXPECT_EQ(SplitTextLines(" x \n"), QStringList({" x "}));
    EXPECT_TRUE(SplitTextLines("").isEmpty());
}

// Mixes all three line ends and has a line before any section, a spaced header, a value holding
// '=', lines starting with ';' and '#', a line with no '=' between control characters, a key given
// twice in different case and a section named twice.
const QString Sample = QStringLiteral("stray=before any section\r\n"
                                      "[ ModuleLists ]\n"
                                      "  Echo   =   {\"a\":\"x=y\"}  \r"
                                      "; Hidden={}\n"
                                      "# Kept=1\n"
                                      "\t\x01NoEquals\x02\n"
                                      "\n"
                                      "[settings]\r\n"
                                      "UpdateServer=first\r\n"
                                      "updateserver = second\r\n"
                                      "[Dup]\n"
                                      "old=1\n"
                                      "[DUP]\n"
                                      "new=2\n");

TEST(TMemIniFile, ReadsLinesAsStored)
{
    const TMemIniFile ini = TMemIniFile::fromText(Sample);
    // Each line is trimmed of spaces and control characters, and the spaces around the first '='
    // are dropped, so the value keeps its own '='. Blank lines and ';' lines are left out, while a
    // '#' line is an ordinary entry.
    EXPECT_EQ(ini.ReadSectionValues("modulelists"),
              QStringList({"Echo={\"a\":\"x=y\"}", "# Kept=1", "NoEquals"}));
    // Only lines holding '=' give a key, so NoEquals is absent.
    EXPECT_EQ(ini.ReadSection("ModuleLists"), QStringList({"Echo", "# Kept"}));
    EXPECT_EQ(ini.ReadString("ModuleLists", "ECHO", "d"), "{\"a\":\"x=y\"}");
    EXPECT_EQ(ini.ReadString("ModuleLists", "Hidden", "d"), "d");
    // The last line with a key wins.
    EXPECT_EQ(ini.ReadString("Settings", "UpdateServer", ""), "second");
    // A section named twice: only the last one is found.
    EXPECT_EQ(ini.ReadString("dup", "old", "none"), "none");
    EXPECT_EQ(ini.ReadString("dup", "new", "none"), "2");
    EXPECT_EQ(ini.ReadString("Missing", "x", "def"), "def");
    EXPECT_TRUE(ini.ReadSectionValues("Missing").isEmpty());
    EXPECT_TRUE(ini.SectionExists("SETTINGS"));
    EXPECT_FALSE(ini.SectionExists("stray"));
    // Lines before the first section belong to none.
    EXPECT_EQ(ini.ReadString("", "stray", "none"), "none");
}

TEST(TMemIniFile, ReadsIntegersAndBooleans)
{
    struct Case
    {
        const char* value; // nullptr: key missing
        int integer;       // with default 7
        bool boolean;      // with default false
    };
    // An optional sign with decimal digits, or a 0x/0X hex prefix, is accepted; trailing text or
    // an empty value gives the default. Decimal must fit a signed 32-bit int, while up to eight
    // hex digits wrap, so 0xFFFFFFFF reads as -1. With default false, ReadBool is true only for a
    // nonzero integer.
    const Case cases[] = {
        {"1", 1, true},
        {"-1", -1, true},
        {"0x10", 16, true},
        {"0X1f", 31, true},
        {"+5", 5, true},
        {"0", 0, false},
        {"true", 7, false},
        {"", 7, false},
        {nullptr, 7, false},
        {"12abc", 7, false},
        {"0x", 7, false},
        {"1 2", 7, false},
        {"2147483647", 2147483647, true},
        {"2147483648", 7, false},
        {"-2147483648", -2147483647 - 1, true},
        {"0xFFFFFFFF", -1, true},
        {"0x100000000", 7, false},
    };
    for (const Case& c : cases) {
        const QString text = c.value ? QStringLiteral("[D]\nk=%1\n").arg(QString::fromUtf8(c.value))
                                     : QStringLiteral("[D]\nother=1\n");
        const TMemIniFile ini = TMemIniFile::fromText(text);
        EXPECT_EQ(ini.ReadInteger("D", "K", 7), c.integer) << (c.value ? c.value : "(missing)");
        EXPECT_EQ(ini.ReadBool("D", "k", false), c.boolean) << (c.value ? c.value : "(missing)");
    }
    // A missing key returns the given default, here true.
    EXPECT_TRUE(TMemIniFile::fromText("[D]\n").ReadBool("D", "k", true));
}

TEST(TMemIniFile, ReadsFilesFromDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing file or an empty name gives an empty ini, not an error.
    EXPECT_TRUE(TMemIniFile(dir.filePath("absent.ini")).ReadSectionValues("A").isEmpty());
    EXPECT_TRUE(TMemIniFile(QString()).ReadSectionValues("A").isEmpty());

    QFile f(dir.filePath("wide.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xFF\xFE", 2));
    const QString text = QStringLiteral("[A]\r\nk=\uCD94\uAC00\r\n");
    // The text's code units follow the FF FE mark at two bytes each, so the reader must use the
    // mark to pick the encoding.
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.close();
    const TMemIniFile ini(dir.filePath("wide.ini"));
    EXPECT_EQ(ini.FileName(), dir.filePath("wide.ini"));
    EXPECT_EQ(ini.ReadString("a", "K", ""), QStringLiteral("\uCD94\uAC00"));

    // A name that exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    // A name that exists but cannot be opened as a file throws EFOpenError.
    EXPECT_THROW(TMemIniFile(dir.filePath("folder.ini")), EFOpenError);
}

} // namespace
