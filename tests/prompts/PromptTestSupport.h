#pragma once

// What the prompt tests share: walking the focus chain, reading and choosing list entries,
// checking where controls sit, and the answer cases of the prompts with one answer entry.

#include "HelperLimitsOverride.h"
#include "HostileImages.h"
#include "ImageSamples.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>

namespace PromptTest {

// The next widget Tab moves to from `w`.
inline QWidget* nextTabStop(QWidget* w)
{
    do
        w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
}

inline QStringList entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Picks entry `index` with the keyboard, as an operator does in a closed drop-down list.
inline void choose(QComboBox* box, int index)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentIndex(), index);
}

struct Place
{
    QWidget* w;
    QWidget* parent;
    QRect geometry;
};

inline void expectPlaces(std::initializer_list<Place> places)
{
    for (const Place& p : places) {
        EXPECT_EQ(p.w->parentWidget(), p.parent) << p.w->objectName().toStdString();
        EXPECT_EQ(p.w->geometry(), p.geometry) << p.w->objectName().toStdString();
    }
}

// A request to a list prompt and the two lists it must leave.
struct ListCase
{
    const char* request;
    QStringList visible;
    QStringList hidden;
};

// Each case's request reaches init() after `earlier` filled the lists, and replaces both lists
// whole, with the first entry of each selected.
template <class Prompt>
void expectListsFromRequests(QComboBox* Prompt::*visible, const char* earlier,
                             std::initializer_list<ListCase> cases)
{
    Prompt dlg;
    for (const ListCase& c : cases) {
        dlg.init(QString::fromUtf8(earlier));
        ASSERT_NO_THROW(dlg.init(QString::fromUtf8(c.request))) << c.request;
        EXPECT_EQ(entries(dlg.*visible), c.visible) << c.request;
        EXPECT_EQ(entries(dlg.cbHidden), c.hidden) << c.request;
        EXPECT_EQ((dlg.*visible)->currentIndex(), c.visible.isEmpty() ? -1 : 0) << c.request;
        EXPECT_EQ(dlg.cbHidden->currentIndex(), c.hidden.isEmpty() ? -1 : 0) << c.request;
    }
}

// The picture the prompt's Image1 shows, in one pixel format for comparing.
template <class Prompt> QImage shown(const Prompt& dlg)
{
    return dlg.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// What a raster prompt does with a request's image.
enum class Shows
{
    Picture, // shown
    Nothing, // the image area stays empty; the prompt opens
    Raises,  // init raises images::ImageError; the image area stays empty
};

struct RasterCase
{
    const char* name;
    QByteArray bytes;
    Shows shows;
    QImage picture = {};                             // for Picture, unless lossy
    QSize size = {};                                 // for a lossy Picture
    std::optional<images::HelperLimits> limits = {}; // the helper's, when not the usual ones
};

// Images neither raster prompt shows, in each way a request image can fail.
inline QList<RasterCase> unreadableRasterImages()
{
    const QByteArray png = ImageSamples::fileBytes(ImageSamples::framed(QSize(30, 12), Qt::red), "png");
    QList<RasterCase> cases = {
        {"TGA", ImageSamples::tgaBytes(), Shows::Nothing},
        {"text", "not an image", Shows::Nothing},
        {"damaged PNG", png.left(png.size() / 2), Shows::Raises},
        {"PNG above the allocation limit", ImageSamples::pngAnnouncing(60000, 60000), Shows::Raises},
        {"PNG with compressed texts", HostileImages::pngWithCompressedTexts(780), Shows::Raises},
        {"JPEG with 78000 scans", HostileImages::jpegWithManyScans(78000), Shows::Raises},
        {"helper past its deadline", png, Shows::Nothing, {}, {}, images::HelperLimits{1, 512}},
    };
    if (kHelperCapped)
        cases.append(
            {"helper past its memory cap", png, Shows::Nothing, {}, {}, images::HelperLimits{2000, 1}});
    return cases;
}

// Each case's request follows one whose picture was shown and left text in the entry: the
// entry is emptied, ImgData holds "req", and the image area shows the case's picture or
// nothing, never the earlier one. Without a picture the area has `emptyArea`; with one, the
// picture's size when the prompt sizes the area to it, else `emptyArea` again.
template <class Prompt>
void expectRasterRequests(QLineEdit* Prompt::*entry, QRect emptyArea, bool sizesToImage,
                          const QList<RasterCase>& cases)
{
    using ImageSamples::base64;
    using ImageSamples::request;
    Prompt dlg;
    const QByteArray earlier = ImageSamples::fileBytes(ImageSamples::framed(QSize(12, 8), Qt::blue), "png");
    for (const RasterCase& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.init(request(base64(earlier)));
        ASSERT_FALSE(dlg.Image1->pixmap().isNull());
        (dlg.*entry)->setText("typed");

        HelperLimitsOverride limits(c.limits.value_or(images::helperLimits()));
        const QString req = base64(c.bytes);
        if (c.shows == Shows::Raises) {
            EXPECT_THROW(dlg.init(request(req)), images::ImageError);
        } else {
            EXPECT_NO_THROW(dlg.init(request(req)));
        }
        EXPECT_EQ(dlg.ImgData(), req);
        EXPECT_TRUE((dlg.*entry)->text().isEmpty());
        const QImage shown = dlg.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        if (c.shows != Shows::Picture) {
            EXPECT_TRUE(dlg.Image1->pixmap().isNull());
            EXPECT_EQ(dlg.Image1->geometry(), emptyArea);
            continue;
        }
        const QSize size = c.picture.isNull() ? c.size : c.picture.size();
        EXPECT_EQ(shown.size(), size);
        if (!c.picture.isNull()) {
            EXPECT_EQ(shown, c.picture.convertToFormat(QImage::Format_RGB32));
        }
        EXPECT_EQ(dlg.Image1->geometry(), sizesToImage ? QRect(emptyArea.topLeft(), size) : emptyArea);
    }
}

// One prompt answers four requests in turn, each starting from init(input) with an empty entry:
// OK with the focus on it, Enter and Esc pressed in the entry (and on `keysAlsoOn` when given)
// closing nothing, answers `typed` as typed; Cancel and the close box give 2 and keep that
// answer; OK on an empty entry answers "".
template <class Prompt>
void expectAnswersThroughOkOnly(const QString& input, QLineEdit* Prompt::*entry, const QString& typed,
                                const char* keysAlsoOn = nullptr)
{
    Prompt dlg;
    const QString entryName = (dlg.*entry)->objectName();
    struct
    {
        const char* how;
        std::function<void(Prompt&)> act;
        int result;
        QString resData;
    } const cases[] = {
        {"OK",
         [&](Prompt& d) {
             EXPECT_EQ(QApplication::focusWidget(), d.Button1) << "OK has the focus";
             for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                 ModalDriver::pressKey(d, entryName, key);
                 if (keysAlsoOn)
                     ModalDriver::pressKey(d, keysAlsoOn, key);
             }
             EXPECT_TRUE(d.isVisible()) << "Enter and Esc close nothing";
             ModalDriver::typeInto(d, entryName, typed);
             ModalDriver::click(d, "Button1");
         },
         1, typed},
        {"Cancel keeps the last answer",
         [&](Prompt& d) {
             ModalDriver::typeInto(d, entryName, "other");
             ModalDriver::click(d, "Button2");
         },
         2, typed},
        {"close box", [](Prompt& d) { ModalDriver::closeFromTitleBar(d); }, 2, typed},
        {"OK on an empty box", [](Prompt& d) { ModalDriver::click(d, "Button1"); }, 1, ""},
    };
    for (const auto& c : cases) {
        dlg.init(input); // each request reuses the same prompt
        EXPECT_TRUE((dlg.*entry)->text().isEmpty()) << c.how;
        ModalDriver::whenModal<Prompt>(c.act);
        EXPECT_EQ(dlg.ShowModal(), c.result) << c.how;
        EXPECT_EQ(dlg.resData(), c.resData) << c.how;
    }
}

} // namespace PromptTest
