// The engine view's answer to WM_ENGINE_CALLBACK: the prompt of the request's kind opens, and
// an answer confirmed with OK goes back to the engine as an asynchronous follow-up run.

#include "ufrmInnerView.h"

#include "CallbackView.CAPTCHA.h"
#include "CallbackView.CAPTCHAsvg.h"
#include "CallbackView.EMAIL_URL.h"
#include "CallbackView.LIST_SELECTION.h"
#include "CallbackView.OTP.h"
#include "CallbackView.OTP_CARD.h"
#include "CallbackView.OTP_IMG.h"
#include "CallbackView.QNA.h"
#include "DefaultErrorDialog.h"
#include "FollowUp.h"

#include <QPointer>

#include <deque>

namespace {

TCallbackViewFrame* PromptFor(std::int32_t code, bool svgCaptcha)
{
    switch (static_cast<TCallBackKind>(code)) {
    case TCallBackKind::QNA:
        return frmQNA;
    case TCallBackKind::OTP:
        return frmOTP;
    case TCallBackKind::OTP_CARD:
        return frmOTP_CARD;
    case TCallBackKind::OTP_IMG:
        return frmOTP_IMG;
    case TCallBackKind::CAPTCHA:
        return svgCaptcha ? static_cast<TCallbackViewFrame*>(frmCAPTCHAsvg) : frmCAPTCHA;
    case TCallBackKind::EMAIL_URL:
        return frmEmailURL;
    case TCallBackKind::LIST_SELECTION:
        return frmLIST_SELECTION;
    }
    return nullptr;
}

// The prompts serve every view, one request each at a time. A request whose prompt is open
// waits here for it to close: refilling the open prompt would change what the operator is
// answering. The choice of a CAPTCHA stores into the SVG prompt, so while that one is open
// every CAPTCHA request waits.
bool PromptBusy(std::int32_t code, const QString& req)
{
    if (code == static_cast<std::int32_t>(TCallBackKind::CAPTCHA)) {
        if (frmCAPTCHAsvg != nullptr && frmCAPTCHAsvg->isVisible())
            return true;
        return frmCAPTCHA != nullptr && frmCAPTCHA->isVisible() &&
               !FollowUp::IsSvgCaptcha(FollowUp::DecodedCaptchaReq(req));
    }
    const TCallbackViewFrame* prompt = PromptFor(code, false);
    return prompt != nullptr && prompt->isVisible();
}

// Requests held while their prompt was open, from every view, in arrival order (user-interface
// thread only).
struct THeldRequest
{
    QPointer<TfrmInnerView> View;
    TCallBackRequest Request;
};
std::deque<THeldRequest> HeldRequests;

} // namespace

void TfrmInnerView::CallBackProc(const TEngineMessage& Msg)
{
    AppendOutputLine(QStringLiteral("CallBackProc [%1]").arg(Msg.LParam));
    if (Msg.LParam < 1 || Msg.LParam > 7)
        return;
    // A message that carries no request is answered with what the view holds now.
    const auto* carried = dynamic_cast<const TCallBackMessage*>(&Msg);
    const TCallBackRequest request =
        carried != nullptr ? carried->Request
                           : TCallBackRequest{Msg.LParam, FCallBackReq, FCallBackModule, FCallBackClass};
    if (PromptBusy(request.Code, request.Req)) {
        HeldRequests.push_back(THeldRequest{this, request});
        return;
    }
    RunGuarded([this, &request] { AnswerRequest(request); }, this);
    AnswerHeldRequests();
}

void TfrmInnerView::AnswerHeldRequests()
{
    // A prompt opened here runs a modal loop that may hold or answer further requests, so
    // each one leaves the list before it is answered.
    while (!HeldRequests.empty() &&
           !PromptBusy(HeldRequests.front().Request.Code, HeldRequests.front().Request.Req)) {
        const THeldRequest held = HeldRequests.front();
        HeldRequests.pop_front();
        if (held.View != nullptr)
            RunGuarded([&held] { held.View->AnswerRequest(held.Request); }, held.View);
    }
}

void TfrmInnerView::AnswerRequest(const TCallBackRequest& aRequest)
{
    // The request of a removed tab (one that waited for its prompt, say) is dropped.
    if (FStopped)
        return;
    const std::int32_t code = aRequest.Code;
    const auto kind = static_cast<TCallBackKind>(code);

    bool svgCaptcha = false;
    if (kind == TCallBackKind::CAPTCHA) {
        // The SVG prompt keeps the decoded data of the last CAPTCHA, whichever prompt shows it.
        const QString decoded = FollowUp::DecodedCaptchaReq(aRequest.Req);
        svgCaptcha = FollowUp::IsSvgCaptcha(decoded);
        if (frmCAPTCHAsvg != nullptr)
            frmCAPTCHAsvg->setImgData(decoded);
    }
    TCallbackViewFrame* prompt = PromptFor(code, svgCaptcha);
    if (prompt == nullptr)
        return;

    switch (kind) {
    case TCallBackKind::QNA:
        frmQNA->init(aRequest.Req);
        break;
    case TCallBackKind::OTP:
        frmOTP->init(aRequest.Req);
        break;
    case TCallBackKind::OTP_CARD:
        frmOTP_CARD->init(aRequest.Req);
        break;
    case TCallBackKind::OTP_IMG:
        frmOTP_IMG->init(aRequest.Req);
        break;
    case TCallBackKind::CAPTCHA:
        if (svgCaptcha)
            frmCAPTCHAsvg->init(aRequest.Req);
        else
            frmCAPTCHA->init(aRequest.Req);
        break;
    case TCallBackKind::EMAIL_URL:
        frmEmailURL->init();
        break;
    case TCallBackKind::LIST_SELECTION:
        frmLIST_SELECTION->init(aRequest.Req);
        break;
    }
    if (prompt->ShowModal() != TCallbackViewFrame::mrOk || FStopped)
        return;

    // A critical error handled while the prompt was open has released the manager.
    if (FSkarnManager.load() == nullptr) {
        AppendOutputLine(
            QStringLiteral("CallBackProc [%1] no SkarnManager: the answer is not sent").arg(code));
        return;
    }

    json::Value res;
    switch (kind) {
    case TCallBackKind::QNA:
        res = FollowUp::QuestionAnswer(frmQNA->Question(), frmQNA->HiddenValue(), frmQNA->resData());
        break;
    case TCallBackKind::OTP:
        res = FollowUp::TextAnswer(frmOTP->resData());
        break;
    case TCallBackKind::OTP_CARD:
        res = FollowUp::CardAnswer(frmOTP_CARD->resData());
        break;
    case TCallBackKind::OTP_IMG:
        res = FollowUp::TextAnswer(frmOTP_IMG->resData());
        break;
    case TCallBackKind::CAPTCHA:
        res = FollowUp::TextAnswer(svgCaptcha ? frmCAPTCHAsvg->resData() : frmCAPTCHA->resData());
        break;
    case TCallBackKind::EMAIL_URL:
        res = FollowUp::TextAnswer(frmEmailURL->resData());
        break;
    case TCallBackKind::LIST_SELECTION:
        res = FollowUp::OptionAnswer(frmLIST_SELECTION->Option(), frmLIST_SELECTION->HiddenValue());
        break;
    }
    // The answer goes to the module and class that asked, whatever ran while the prompt was open.
    const QString document =
        FollowUp::Document(aRequest.Module, aRequest.Class, CallBackKindName(code), std::move(res));
    RunEngine(document, 1);
}
