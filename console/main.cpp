#include "CallbackView.CAPTCHA.h"
#include "CallbackView.CAPTCHAsvg.h"
#include "CallbackView.EMAIL_URL.h"
#include "CallbackView.LIST_SELECTION.h"
#include "CallbackView.OTP.h"
#include "CallbackView.OTP_CARD.h"
#include "CallbackView.OTP_IMG.h"
#include "CallbackView.QNA.h"
#include "Velmor30Engine.h"
#include "uMain.h"

#include <QApplication>

namespace {

template <class Form> void DestroyForm(Form*& form)
{
    delete form;
    form = nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmor30EngineServer"));

    // The main window comes first; closing it ends the program (the prompts stay hidden).
    frmMain = new TfrmMain;
    frmOTP = new TfrmOTP;
    frmCAPTCHA = new TfrmCAPTCHA;
    frmCAPTCHAsvg = new TfrmCAPTCHAsvg;
    frmOTP_IMG = new TfrmOTP_IMG;
    frmOTP_CARD = new TfrmOTP_CARD;
    frmQNA = new TfrmQNA;
    frmEmailURL = new TfrmEmailURL;
    frmLIST_SELECTION = new TfrmLIST_SELECTION;

    frmMain->show();
    const int result = QApplication::exec();

    // Last created first; the main window takes its tabs with it, and every view releases
    // its engine manager. Only then may the engine library go.
    DestroyForm(frmLIST_SELECTION);
    DestroyForm(frmEmailURL);
    DestroyForm(frmQNA);
    DestroyForm(frmOTP_CARD);
    DestroyForm(frmOTP_IMG);
    DestroyForm(frmCAPTCHAsvg);
    DestroyForm(frmCAPTCHA);
    DestroyForm(frmOTP);
    DestroyForm(frmMain);
    FreeEngineLibrary();
    return result;
}
