// The main window: the update-server list, the tabs it opens and closes, and the release of
// every view's manager when it goes.

#include "ConsoleTestSupport.h"

#include "HostileTexts.h"
#include "IniFiles.h"
#include "QStringPrinter.h"
#include "uMain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolTip>

using namespace console_test;

namespace {

// The views read this from the current folder: one module that reports what the engine was
// given, and no update server of their own.
const QByteArray kViewIni = "[ModuleLists]\nConfig={\"Module\":\"Config\",\"Class\":\"Demo\",\"Input\":{}}\n";

// findChild searches every descendant of the tab page for the view it holds.
TfrmInnerView* ViewAt(TfrmMain& main, int index)
{
    return main.pcViewr->widget(index)->findChild<TfrmInnerView*>();
}

// Runs the Config module synchronously and returns the update server the engine received
// ("-" when none was passed).
QString UpdateServerOf(TfrmInnerView& view)
{
    Click(view.btnSyncRun);
    // An empty or missing result set gives a text that fails the comparison, rather than a crash
    // on at(0).
    if (!view.ResultSet() || view.ResultSet()->empty())
        return QStringLiteral("<no result>");
    // The path is dereferenced without a check: a Config result is taken to carry Result,
    // UpdateServerCalls and UpdateServer.
    const json::Value& result = *view.ResultSet()->at(0).path("Output.Output.Result");
    if (result.find("UpdateServerCalls")->asInteger() == 0)
        return QStringLiteral("-");
    return json::toQString(result.find("UpdateServer")->text());
}

} // namespace

// The main window's settings sit in a "main" subfolder while the views read kViewIni from the
// current folder, so each side reads only its own file. A ServerList gives a list led by
// "UpdateServer=<default>", even an empty default; without a ServerList the list is empty and the
// box hidden, even if a default exists.
TEST(MainWindow, ServerListFromTheSettingsFile)
{
    struct Case
    {
        const char* name;
        QByteArray ini;
        QStringList list;
        // A negative value ends the case after the first tab.
        int choose;          // entry chosen before the second "추가"
        QStringList servers; // given to the views opened with entry 0 and with entry `choose`
    };
    const Case cases[] = {
        {"servers and default",
         "[ServerList]\nA=a1\nB=b1\n[Settings]\nUpdateServer=u0\n",
         {"UpdateServer=u0", "A=a1", "B=b1"},
         2,
         {"u0", "b1"}},
        {"servers without default",
         "[ServerList]\nA=a1\nB=b1\n",
         {"UpdateServer=", "A=a1", "B=b1"},
         1,
         {"-", "a1"}},
        {"default without servers", "[Settings]\nUpdateServer=u0\n", {}, -1, {"-"}},
        {"no file", QByteArray(), {}, -1, {"-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFolder folder(kViewIni);
        const QString mainIni = folder.Path(QStringLiteral("main/SkarnEnginePrototype.ini"));
        QDir().mkpath(folder.Path(QStringLiteral("main")));
        if (!c.ini.isNull())
            WriteFile(mainIni, c.ini);

        TfrmMain main(nullptr, mainIni);
        main.show();
        EXPECT_EQ(main.UpdateServerList(), c.list);
        EXPECT_EQ(main.ComboBox1->isHidden(), c.list.isEmpty());
        EXPECT_EQ(main.ComboBox1->count(), c.list.size());
        EXPECT_EQ(main.ComboBox1->currentIndex(), c.list.isEmpty() ? -1 : 0);

        Click(main.btnAdd);
        ASSERT_EQ(main.pcViewr->count(), 1);
        // Without a list the tab is titled "SkarnManager" alone; with one, the current entry's
        // text follows in brackets.
        EXPECT_EQ(main.pcViewr->tabText(0), c.list.isEmpty()
                                                ? QStringLiteral("SkarnManager")
                                                : "SkarnManager[" + main.ComboBox1->currentText() + "]");
        EXPECT_EQ(UpdateServerOf(*ViewAt(main, 0)), c.servers.at(0));
        if (c.choose < 0)
            continue;
        main.ComboBox1->setCurrentIndex(c.choose);
        Click(main.btnAdd);
        ASSERT_EQ(main.pcViewr->count(), 2);
        // The tab just added becomes the current one.
        EXPECT_EQ(main.pcViewr->currentIndex(), 1);
        EXPECT_EQ(main.pcViewr->tabText(1), "SkarnManager[" + main.ComboBox1->currentText() + "]");
        EXPECT_EQ(UpdateServerOf(*ViewAt(main, 1)), c.servers.at(1));
    }
}

// An entry's tool tip shows the settings' text as written: markup in a server's address
// opens no file.
TEST(MainWindow, ServerToolTipsShowTheSettingsAsWritten)
{
    HostileTexts::PipeTrap trap;
    const QList<HostileTexts::Case> cases = HostileTexts::table(trap);
    QByteArray ini = "[ServerList]\n";
    for (qsizetype i = 0; i < cases.size(); ++i)
        ini += "S" + QByteArray::number(i + 1) + "=" + cases.at(i).text.toUtf8() + "\n";
    WorkFolder folder(kViewIni);
    const QString mainIni = folder.Path(QStringLiteral("main.ini"));
    WriteFile(mainIni, ini);

    TfrmMain main(nullptr, mainIni);
    main.show();
    // One more entry than servers: the leading UpdateServer entry at index 0, which is why the
    // loop starts at 1 and reads case i-1.
    ASSERT_EQ(main.ComboBox1->count(), cases.size() + 1);
    main.ComboBox1->showPopup();
    QAbstractItemView* list = main.ComboBox1->view();
    for (int i = 1; i < main.ComboBox1->count(); ++i) {
        const HostileTexts::Case& c = cases.at(i - 1);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(main.ComboBox1->itemText(i), QStringLiteral("S%1 = ").arg(i) + c.text);
        // The list shows an entry's tool tip on a help event, as for a resting mouse.
        const QPoint at = list->visualRect(list->model()->index(i, 0)).center();
        // A ToolTip help event sent to the viewport at the item's centre makes the list show that
        // item's tool tip.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        const QLabel* tip = nullptr;
        // The tip is found as a visible top-level widget carrying Qt's object name
        // "qtooltip_label".
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
                tip = qobject_cast<const QLabel*>(w);
        }
        if (tip == nullptr)
            ADD_FAILURE() << "no tool tip shown";
        else
            EXPECT_EQ(HostileTexts::shownText(*tip), main.ComboBox1->itemText(i));
        // Hiding the tip keeps the next round from finding this one's label.
        QToolTip::hideText();
        EXPECT_FALSE(trap.wasOpened()) << "the named file was opened";
    }
    main.ComboBox1->hidePopup();
}

// The current folder has a ServerList of its own, yet a window built without a settings path must
// read the file beside the program; the expected list is that file's servers, led by its
// UpdateServer entry.
TEST(MainWindow, ReadsTheProgramsFolderWhateverTheCurrentOne)
{
    WorkFolder elsewhere("[ServerList]\nElsewhere=http://elsewhere\n[ModuleLists]\nM={}\n");
    const TMemIniFile beside(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/SkarnEnginePrototype.ini"));
    QStringList expected = beside.ReadSectionValues(QStringLiteral("ServerList"));
    ASSERT_FALSE(expected.isEmpty()) << "the sample settings file belongs beside the program";
    expected.prepend(QStringLiteral("UpdateServer=") + beside.ReadString(QStringLiteral("Settings"),
                                                                         QStringLiteral("UpdateServer"),
                                                                         QString()));

    TfrmMain main;
    EXPECT_EQ(main.UpdateServerList(), expected);
    EXPECT_FALSE(main.ComboBox1->isHidden());
}

TEST(MainWindow, RemovingATabActivatesTheNextOrTheFirst)
{
    WorkFolder folder(kViewIni);
    TfrmMain main(nullptr, folder.Path(QStringLiteral("none.ini")));
    main.show();

    // With no tabs, the delete button changes nothing.
    Click(main.btnDelete); // no tab: nothing happens
    EXPECT_EQ(main.pcViewr->count(), 0);

    for (int i = 0; i < 3; ++i)
        Click(main.btnAdd);
    QWidget* first = main.pcViewr->widget(0);
    QWidget* third = main.pcViewr->widget(2);

    // Removing the middle tab of three makes the next one, the former third, current.
    main.pcViewr->setCurrentIndex(1);
    Click(main.btnDelete);
    ASSERT_EQ(main.pcViewr->count(), 2);
    EXPECT_EQ(main.pcViewr->currentWidget(), third);

    // Removing the last tab goes back to the first rather than to the one before it.
    main.pcViewr->setCurrentIndex(1); // the last tab
    Click(main.btnDelete);
    ASSERT_EQ(main.pcViewr->count(), 1);
    EXPECT_EQ(main.pcViewr->currentWidget(), first);

    Click(main.btnDelete);
    EXPECT_EQ(main.pcViewr->count(), 0);
    EXPECT_EQ(main.pcViewr->currentIndex(), -1);
}

// Each of the three views makes its own manager by running once; destroying the window at the end
// of the scope must bring the live count back to where it was.
TEST(MainWindow, ClosingReleasesEveryViewsManager)
{
    WorkFolder folder(kViewIni);
    const int before = DemoEngineLiveManagers();
    {
        TfrmMain main(nullptr, folder.Path(QStringLiteral("none.ini")));
        main.show();
        for (int i = 0; i < 3; ++i) {
            Click(main.btnAdd);
            Click(ViewAt(main, i)->btnSyncRun);
            EXPECT_NE(ViewAt(main, i)->SkarnManager(), nullptr);
        }
        EXPECT_EQ(DemoEngineLiveManagers(), before + 3);
        // Two managers are distinct.
        EXPECT_NE(ViewAt(main, 0)->SkarnManager(), ViewAt(main, 1)->SkarnManager());
    }
    EXPECT_EQ(DemoEngineLiveManagers(), before);
}
