#include "uMain.h"

#include "DefaultErrorDialog.h"
#include "IniFiles.h"
#include "ufrmInnerView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

TfrmMain* frmMain = nullptr;

namespace {

constexpr int kClientWidth = 866;
constexpr int kClientHeight = 812;
constexpr int kTopHeight = 75;
constexpr int kComboWidth = 194;
constexpr int kComboRightMargin = kClientWidth - 664 - kComboWidth;

QString NamePart(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString ValuePart(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// What an entry shows for its line: the name and the server it stands for.
QString EntryText(const QString& line)
{
    const QString value = ValuePart(line);
    return value.isEmpty() ? NamePart(line) + QStringLiteral(" (none)")
                           : NamePart(line) + QStringLiteral(" = ") + value;
}

// A tool tip is read as rich text whenever it looks like markup, and markup can load files:
// such a text goes as the markup that shows it as written.
QString PlainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent, const QString& iniFileName)
    : QWidget(parent), FIniFileName(iniFileName.isEmpty() ? DefaultIniFileName() : iniFileName)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Velmor30EngineServer"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    resize(kClientWidth, kClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    pnTop->setFixedHeight(kTopHeight);
    layout->addWidget(pnTop);
    btnAdd = new QPushButton(QStringLiteral("추가"), pnTop);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setGeometry(11, 8, 75, 25);
    btnAdd->setAutoDefault(false);
    btnDelete = new QPushButton(QStringLiteral("제거"), pnTop);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setGeometry(11, 39, 75, 25);
    btnDelete->setAutoDefault(false);
    ComboBox1 = new QComboBox(pnTop);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setGeometry(664, 10, kComboWidth, ComboBox1->sizeHint().height());
    pnTop->installEventFilter(this);

    pcViewr = new QTabWidget(this);
    pcViewr->setObjectName(QStringLiteral("pcViewr"));
    layout->addWidget(pcViewr, 1);

    connect(btnAdd, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnAddClick(btnAdd); }, this); });
    connect(btnDelete, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnDeleteClick(btnDelete); }, this); });

    RunGuarded([this] { FormCreate(this); }, this);
}

TfrmMain::~TfrmMain()
{
    // The pages go first: each view releases its engine manager as it is destroyed.
    while (pcViewr->count() > 0)
        delete pcViewr->widget(0);
    FormDestroy(this);
}

QString TfrmMain::DefaultIniFileName()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("SkarnEnginePrototype.ini"));
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == pnTop && e->type() == QEvent::Resize)
        ComboBox1->move(pnTop->width() - kComboRightMargin - kComboWidth, 10);
    return QWidget::eventFilter(watched, e);
}

void TfrmMain::FormCreate(QObject* /*Sender*/)
{
    FUpdateServerList = std::make_unique<QStringList>();
    std::unique_ptr<TMemIniFile> ini;
    try {
        ini = std::make_unique<TMemIniFile>(FIniFileName);
    } catch (const std::exception&) {
        // An unreadable file reads as an empty one, as the profile functions do.
    }
    if (ini)
        *FUpdateServerList = ini->ReadSectionValues(QStringLiteral("ServerList"));
    if (FUpdateServerList->isEmpty()) {
        ComboBox1->hide();
        return;
    }
    const QString server =
        ini->ReadString(QStringLiteral("Settings"), QStringLiteral("UpdateServer"), QString());
    FUpdateServerList->insert(0, QStringLiteral("UpdateServer=") + server);
    int widest = 0;
    for (const QString& line : *FUpdateServerList) {
        ComboBox1->addItem(EntryText(line));
        ComboBox1->setItemData(ComboBox1->count() - 1, PlainToolTip(EntryText(line)), Qt::ToolTipRole);
        widest = std::max(widest, ComboBox1->fontMetrics().horizontalAdvance(EntryText(line)));
    }
    // The box is narrow; its list opens wide enough to read whole server addresses.
    ComboBox1->view()->setMinimumWidth(widest + 40);
    ComboBox1->setCurrentIndex(0);
}

void TfrmMain::FormDestroy(QObject* /*Sender*/)
{
    FUpdateServerList.reset();
}

void TfrmMain::btnAddClick(QObject* /*Sender*/)
{
    auto* page = new QWidget;
    auto* view = new TfrmInnerView(page);
    const int index = ComboBox1->currentIndex();
    view->SetUpdateServer(index >= 0 && index < FUpdateServerList->size()
                              ? ValuePart(FUpdateServerList->at(index))
                              : QString());
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(view);
    view->show();
    const QString text = ComboBox1->currentText();
    const int tab =
        pcViewr->addTab(page, text.isEmpty() ? QStringLiteral("SkarnManager")
                                             : QStringLiteral("SkarnManager[") + text + QLatin1Char(']'));
    pcViewr->setCurrentIndex(tab);
}

void TfrmMain::btnDeleteClick(QObject* /*Sender*/)
{
    const int index = pcViewr->currentIndex();
    if (index < 0)
        return;
    QWidget* page = pcViewr->widget(index);
    pcViewr->removeTab(index);
    // The page stays a child of the window, hidden, while its view waits for an engine call.
    if (auto* view = page->findChild<TfrmInnerView*>())
        view->DeleteWithOwner(page);
    else
        delete page;
    // The page that followed takes its place; after the last one, the first.
    if (pcViewr->count() > 0)
        pcViewr->setCurrentIndex(index < pcViewr->count() ? index : 0);
}
