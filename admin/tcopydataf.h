#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;

namespace Admin {
class FolderPane;
}

// The copy-and-restore window "نسخ و إرجاع البيانات": the data folder (the users database and
// the company files) in one pane; in the other the program's backup folder, from which it may
// go to any folder of the computer (a removable disk, another drive). "< نسخ البيانات <" copies
// the chosen files out, ">إرجاع البيانات >" copies them back, "نسخ إحتياطي داخلي" makes dated
// copies in the data folder's "QmBuckUp"; folders can be made and files or empty folders
// deleted. Only the program's databases are copied, and only company files, their copies and
// empty folders deleted; nothing is written or deleted in the data folder of another drive, and
// a users database is never written over nor deleted. Every copy asks before it replaces a file
// (No the default), never replaces a company that is open here or on another computer, and
// every failure and refusal is told. The copies themselves are Admin::DataCopy's: databases
// through SQLite's online backup, so a company that is open is copied safely.
//
// The launcher makes a new window each time and shows it without waiting; it frees itself when
// closed.
class TCopyDataF : public QDialog
{
    Q_OBJECT

public:
    // `dataFolder`: the data pane's root; `otherFolder`: where the other pane starts (the
    // backup folder, made when missing, when empty; that pane may go anywhere).
    explicit TCopyDataF(const QString &dataFolder = QString(),
                        const QString &otherFolder = QString(), QWidget *parent = nullptr);
    ~TCopyDataF() override;

    // The buttons' actions.
    void copyOut();
    void restore();
    void datedCopy();
    void newFolder(Admin::FolderPane *pane);
    void deleteEntries(Admin::FolderPane *pane);

    // Asks for a new folder's name ("إسم المجلد"); nothing when cancelled. Tests replace it.
    std::function<std::optional<QString>(QWidget *parent)> askFolderName;
    // Today, for the dated copies (the clock; tests set their own).
    std::function<QDate()> today;

    Admin::FolderPane *dataPane() const { return m_dataPane; }
    Admin::FolderPane *otherPane() const { return m_otherPane; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Copies one file, asking first when the target exists; false when it failed (told).
    bool copyOne(const QString &source, const QString &target, const char *failure);
    QPushButton *button(const char *name, const char *caption);

    Admin::FolderPane *m_dataPane = nullptr;
    Admin::FolderPane *m_otherPane = nullptr;
    bool m_shown = false;
};
