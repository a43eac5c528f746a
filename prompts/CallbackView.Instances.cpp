#include "CallbackView.Instances.h"

#include "CallbackView.CAPTCHA.h"
#include "CallbackView.CAPTCHAsvg.h"
#include "CallbackView.EMAIL_URL.h"
#include "CallbackView.LIST_SELECTION.h"
#include "CallbackView.OTP.h"
#include "CallbackView.OTP_CARD.h"
#include "CallbackView.OTP_IMG.h"
#include "CallbackView.QNA.h"

namespace {

template <class Form> void DestroyForm(Form*& form)
{
    delete form;
    form = nullptr;
}

} // namespace

void CreatePromptInstances()
{
    frmOTP = new TfrmOTP;
    frmCAPTCHA = new TfrmCAPTCHA;
    frmCAPTCHAsvg = new TfrmCAPTCHAsvg;
    frmOTP_IMG = new TfrmOTP_IMG;
    frmOTP_CARD = new TfrmOTP_CARD;
    frmQNA = new TfrmQNA;
    frmEmailURL = new TfrmEmailURL;
    frmLIST_SELECTION = new TfrmLIST_SELECTION;
}

void DestroyPromptInstances()
{
    DestroyForm(frmLIST_SELECTION);
    DestroyForm(frmEmailURL);
    DestroyForm(frmQNA);
    DestroyForm(frmOTP_CARD);
    DestroyForm(frmOTP_IMG);
    DestroyForm(frmCAPTCHAsvg);
    DestroyForm(frmCAPTCHA);
    DestroyForm(frmOTP);
}
