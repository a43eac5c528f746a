#pragma once

// The main window: the list of update servers and one tab per engine view.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QPushButton;
class QTabWidget;

class TfrmMain : public QWidget
{
    Q_OBJECT

public:
    // Reads the server list from "SkarnEnginePrototype.ini" in the program's folder;
    // iniFileName names another file (tests).
    explicit TfrmMain(QWidget* parent = nullptr, const QString& iniFileName = QString());
    ~TfrmMain() override;

    // The settings file in the folder of the program's executable.
    static QString DefaultIniFileName();

    const QStringList& UpdateServerList() const { return *FUpdateServerList; }

    QWidget* pnTop = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QTabWidget* pcViewr = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void btnAddClick(QObject* Sender);
    void btnDeleteClick(QObject* Sender);

private:
    QString FIniFileName;
    std::unique_ptr<QStringList> FUpdateServerList;
};

extern TfrmMain* frmMain;
