#include "CallbackView.Instances.h"
#include "Velmor30Engine.h"
#include "uMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmor30EngineServer"));

    // The main window comes first; closing it ends the program (the prompts stay hidden).
    frmMain = new TfrmMain;
    CreatePromptInstances();

    frmMain->show();
    const int result = QApplication::exec();

    // Last created first; the main window takes its tabs with it, and every view releases
    // its engine manager. Only then may the engine library go.
    DestroyPromptInstances();
    delete frmMain;
    frmMain = nullptr;
    FreeEngineLibrary();
    return result;
}
