/*
 * Tests TVelmor30Settings against ini files written into a temporary current directory.
 * SkarnEnginePrototype.ini feeds the module lists, update server and debugger flags, which are
 * read once at construction. SkarnEngineProAll.ini is the item store that GetItem, GetItemResult
 * and SaveItem read and rewrite. The fixture switches the current directory in SetUp and restores
 * it in TearDown, so each test sees only the files it writes. The shared Store text holds one line
 * of each kind the item store must tell apart, and the Linux-only test lowers the process file
 * size limit around one SaveItem call.
 */
#include "QStringPrinter.h"
#include "uSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef __linux__
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Runs each test in a fresh current directory, since the settings files are read by bare name.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before the directory switch if the temporary directory
        // could not be made.
        ASSERT_TRUE(dir.isValid());
        // The previous path is saved before switching so TearDown can return to it; without the
        // restore, later tests would stay in a directory QTemporaryDir removes.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // Overwrites the named file with exactly the given bytes, line endings and BOM included; a
    // failed open records a fatal failure and skips the write.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Returns the marker "<missing>" when the file cannot be opened, so a comparison with expected
    // content fails visibly instead of matching an empty file.
    QByteArray read(const QString& name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QString previous;
};

// Keys and values are trimmed around the first '=', so "Echo  =  {...}" comes back as one
// "key=value" entry with the inner "a=b" kept whole; CRLF endings are accepted.
TEST_F(SettingsTest, ReadsModulesServerAndDebuggerKeys)
{
    write("SkarnEnginePrototype.ini",
          "[modulelists]\r\n"
          "Echo  =  {\"Module\":\"Echo\",\"x\":\"a=b\"}\r\n"
          "Slow={}\r\n"
          "[Settings]\r\n"
          "UpdateServer = https://update.example/x?a=1\r\n"
          "[Debugger]\r\n"
          "DebugMode=0x10\r\nFileLog=true\r\nFileName= log.txt \r\nTorvikMode=-1\r\n");
    const TVelmor30Settings settings;
    EXPECT_EQ(settings.ModuleLists(), QStringList({"Echo={\"Module\":\"Echo\",\"x\":\"a=b\"}", "Slow={}"}));
    EXPECT_EQ(settings.UpdateServer(), "https://update.example/x?a=1");
    // DebugMode=0x10 counts as on, so hex is parsed; FileLog=true reads as off, so the word true
    // is not taken as a flag; TorvikMode=-1 is on.
    EXPECT_TRUE(settings.Debuger()->DebugMode());
    EXPECT_FALSE(settings.Debuger()->FileLog());
    // The spaces around log.txt are trimmed.
    EXPECT_EQ(settings.Debuger()->FileName(), "log.txt");
    EXPECT_TRUE(settings.Debuger()->TorvikMode());

    // Read once: a later edit is seen only by a new object.
    write("SkarnEnginePrototype.ini", "[Settings]\nUpdateServer=changed\n");
    EXPECT_EQ(settings.UpdateServer(), "https://update.example/x?a=1");
    EXPECT_EQ(settings.ModuleLists().size(), 2);
    // A fresh object rereads the file and sees the edited value.
    EXPECT_EQ(TVelmor30Settings().UpdateServer(), "changed");
}

// Only a nonzero integer switches the flag on: decimal 1, negative -1 and hex 0x10 do; 0, the word
// true, an empty value and an absent key leave it off.
TEST_F(SettingsTest, DebugModeValues)
{
    const struct
    {
        const char* line;
        bool on;
    } cases[] = {{"DebugMode=1", true},  {"DebugMode=-1", true},    {"DebugMode=0x10", true},
                 {"DebugMode=0", false}, {"DebugMode=true", false}, {"DebugMode=", false},
                 {"Other=1", false}};
    for (const auto& c : cases) {
        // Each case rewrites the whole file, so no key from an earlier case remains.
        write("SkarnEnginePrototype.ini", QByteArray("[Debugger]\n") + c.line + "\n");
        // A new object per case, since settings are read only at construction; streaming the line
        // names the failing case.
        EXPECT_EQ(TVelmor30Settings().Debuger()->DebugMode(), c.on) << c.line;
    }
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndUnreadableFileRaises)
{
    // With no SkarnEnginePrototype.ini, construction succeeds and every value is empty or off.
    const TVelmor30Settings settings;
    EXPECT_TRUE(settings.ModuleLists().isEmpty());
    EXPECT_EQ(settings.UpdateServer(), "");
    EXPECT_FALSE(settings.Debuger()->DebugMode());
    EXPECT_EQ(settings.Debuger()->FileName(), "");

    // A directory under the file's name cannot be opened as a file, which makes the constructor
    // throw EFOpenError instead of falling back to defaults.
    ASSERT_TRUE(QDir(dir.path()).mkdir("SkarnEnginePrototype.ini"));
    EXPECT_THROW(TVelmor30Settings(), EFOpenError);
}

// Lines end in CRLF except the last, which ends in LF alone; the line "[ModuleLists] k1=a.ini"
// opens the region the item store reads and writes.
const QByteArray Store = "top=a.ini\r\n"              // before any header: never replaced
                         "[ModuleLists] k1=a.ini\r\n" // the header line is tested like the rest
                         "[modulelists]\r\n"          // other case: no header
                         "# k1 a.ini\r\n"             // comment
                         " ;k1 a.ini\r\n"             // blank first: an ordinary line
                         "\t\r\n"                     // blank
                         "k1=a.ini old\r\n"
                         "k1=b.ini\r\n"
                         "[Other]\r\n" // later sections stay inside
                         "k1=a.ini again\n";

// GetItem keeps every line from the opening one on, later section headers included, and drops
// lines whose first character is # or ; as well as blank or whitespace-only lines; a leading space
// makes " ;k1 a.ini" an ordinary line.
TEST_F(SettingsTest, ItemStoreReadsFromFirstHeaderOn)
{
    write("SkarnEngineProAll.ini", "\xEF\xBB\xBF" + Store);
    TVelmor30Settings settings;
    EXPECT_EQ(settings.GetItem(), QStringList({"[ModuleLists] k1=a.ini", "[modulelists]", " ;k1 a.ini",
                                               "k1=a.ini old", "k1=b.ini", "[Other]", "k1=a.ini again"}));

    // Spaces inside the brackets still make a header here; the bare header line is not in the
    // result, while m=1 and the lines of the later [X] section are.
    write("other.ini", "[ ModuleLists ]\nm=1\n;c\n#c\n\n  \n[X]\nx=2\nplain\n");
    EXPECT_EQ(settings.GetItemResult("other.ini"), QStringList({"m=1", "[X]", "x=2", "plain"}));
    // Unlike a missing settings file, a missing item file throws EFOpenError.
    EXPECT_THROW(settings.GetItemResult("absent.ini"), EFOpenError);
}

// SaveItem rewrites to "key=value" every line from the opening one on that contains both the key
// and the origin file name, whether it is the header line, has a leading space or sits in a later
// section. Lines before the header, lines starting with # and lines lacking a.ini stay as they
// are, and true reports a replacement. The rewrite drops the BOM and ends every line, the last
// included, with CRLF.
TEST_F(SettingsTest, SaveItemReplacesQualifyingInsideLines)
{
    write("SkarnEngineProAll.ini", "\xEF\xBB\xBF" + Store);
    TVelmor30Settings settings;
    EXPECT_TRUE(settings.SaveItem("k1", "new", "a.ini"));
    EXPECT_EQ(read("SkarnEngineProAll.ini"), "top=a.ini\r\n"
                                             "k1=new\r\n"
                                             "[modulelists]\r\n"
                                             "# k1 a.ini\r\n"
                                             "k1=new\r\n"
                                             "\t\r\n"
                                             "k1=new\r\n"
                                             "k1=b.ini\r\n"
                                             "[Other]\r\n"
                                             "k1=new\r\n");
}

// Each case matches nothing: no header line, an empty key or origin, or a key differing only in
// case, so matching is case-sensitive. SaveItem then returns false yet still writes the file back.
TEST_F(SettingsTest, SaveItemWithoutMatchStillRewrites)
{
    const struct
    {
        const char* what;
        QByteArray file;
        QString keys, orginFile;
    } cases[] = {
        {"no header", "k=a.ini\nx\r", "k", "a.ini"},
        {"empty keys", "[ModuleLists]\nk=a.ini\n", "", "a.ini"},
        {"empty origin", "[ModuleLists]\nk=a.ini\n", "k", ""},
        {"case differs", "[ModuleLists]\nk=a.ini\n", "K", "a.ini"},
    };
    for (const auto& c : cases) {
        write("SkarnEngineProAll.ini", c.file);
        EXPECT_FALSE(TVelmor30Settings().SaveItem(c.keys, "v", c.orginFile)) << c.what;
        // Every lone CR or LF becomes CRLF, so "k=a.ini\nx\r" turns into "k=a.ini\r\nx\r\n"; the
        // two-step replace holds because no case already contains CRLF.
        QByteArray expected = c.file;
        expected.replace("\r", "\n").replace("\n", "\r\n");
        EXPECT_EQ(read("SkarnEngineProAll.ini"), expected) << c.what;
    }
}

TEST_F(SettingsTest, SaveItemOnMissingFileRaisesAndCreatesNothing)
{
    TVelmor30Settings settings;
    // The item store has no defaults: both calls throw EFOpenError, and the failed save must not
    // leave an empty file behind.
    EXPECT_THROW(settings.SaveItem("k", "v", "a.ini"), EFOpenError);
    EXPECT_THROW(settings.GetItem(), EFOpenError);
    EXPECT_FALSE(QFile::exists(dir.filePath("SkarnEngineProAll.ini")));
}

#ifdef __linux__
// A write that fails part-way (here: the file size limit) leaves the old file whole.
TEST_F(SettingsTest, FailedWriteKeepsOldFileAndRaises)
{
    // Two hundred lines of about 14 bytes make a file far beyond the 100-byte limit set below, so
    // rewriting it must fail.
    QByteArray old = "[ModuleLists]\r\n";
    for (int i = 0; i < 200; ++i)
        old += "key" + QByteArray::number(i) + "=a.ini\r\n";
    write("SkarnEngineProAll.ini", old);
    TVelmor30Settings settings;

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that passing the limit makes the write report an error instead of
    // ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(settings.SaveItem("key1", "a much longer value than before", "a.ini"), EFCreateError);
    // Limit and handler are restored before the checks, so later writes in the test run are not
    // capped.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // The old content is intact and no temporary or partial file is left next to it.
    EXPECT_EQ(read("SkarnEngineProAll.ini"), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"SkarnEngineProAll.ini"}));
}
#endif

} // namespace
