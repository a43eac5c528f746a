/*
 * Creates and frees the eight global prompt instances by passing each slot to one visitor.
 * Creation fills a slot with a new object of the slot's pointee type. Destruction first gathers
 * one deleter per slot, then runs the deleters from the last slot back to the first.
 */
#include "CallbackView.Instances.h"

#include "CallbackView.CAPTCHA.h"
#include "CallbackView.CAPTCHAsvg.h"
#include "CallbackView.EMAIL_URL.h"
#include "CallbackView.LIST_SELECTION.h"
#include "CallbackView.OTP.h"
#include "CallbackView.OTP_CARD.h"
#include "CallbackView.OTP_IMG.h"
#include "CallbackView.QNA.h"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

namespace {

// Every instance's slot once, in the order the program creates them.
template <class Visit> void forEachSlot(Visit&& visit)
{
    visit(frmOTP);
    visit(frmCAPTCHA);
    visit(frmCAPTCHAsvg);
    visit(frmOTP_IMG);
    visit(frmOTP_CARD);
    visit(frmQNA);
    visit(frmEmailURL);
    visit(frmLIST_SELECTION);
}

} // namespace

void CreatePromptInstances()
{
    forEachSlot([](auto*& form) { form = new std::remove_reference_t<decltype(*form)>; });
}

void DestroyPromptInstances()
{
    std::vector<std::function<void()>> destroy;
    forEachSlot([&destroy](auto*& form) {
        // The deleter holds a reference to the global slot itself, so after deleting it resets
        // that global to null.
        destroy.push_back([&form] {
            delete form;
            form = nullptr;
        });
    });
    std::for_each(destroy.rbegin(), destroy.rend(), [](const std::function<void()>& d) { d(); });
}
