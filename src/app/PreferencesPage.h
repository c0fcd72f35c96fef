#pragma once
// The "Preferenze" page: the preferences in their controls, "Conferma" and
// "Annulla", the covers folder button, the database file commands and the
// program's name and version.
#include "catalogue/DatabaseCommands.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QToolButton;
class TArc;
class TVersionStaticText;

class PreferencesPage : public QWidget
{
    Q_OBJECT
public:
    explicit PreferencesPage(TArc &arc, QWidget *parent = nullptr);

    // Every preference into its control ("Annulla" too).
    void ShowPreferences();
    // The controls into the preferences. When a number field does not hold a
    // whole number the user is told, that field gets the focus and nothing is
    // taken (false).
    bool ReadControls();
    // "Conferma": read, save everything, then confirmed() (apply and refresh);
    // a settings file that cannot be written is reported.
    void bCFGConfermaClick();
    // The covers folder the user picks (an empty one too), into eCFGPath.
    void sbPathClick();
    // The languages by name, the one numbered SELECTEDID chosen.
    void FillLanguages(int selectedId);
    // The shop controls, shown only in commerce mode.
    void ApplyCommerceMode(bool commerce);

    void sbDatabaseClick();
    void bOpenDatabaseClick();
    void bBackupClick();
    void bCreaDBClick();

    DatabaseCommands &Database() { return m_database; }

    // The folder dialog of the covers button (caption, start folder; empty
    // when cancelled). Qt's own by default; tests answer for the user.
    std::function<QString(const QString &caption, const QString &start)> ChooseFolder;

    QComboBox *cbCFGLingua;
    QLineEdit *eCFGPath, *eCFGMySQLServer, *ecfgMySQLDatabase, *ecfgMySQLPrefix, *ecfgMySQLUsername, *ecfgMySQLPassword,
        *ecfgMySQLHTTPUrl, *ecfgMySQLHTTPUser, *ecfgMySQLHTTPPass, *ecfgMySQLPort, *ecfgFTPServer, *ecfgFTPFilePath,
        *ecfgFTPUsername, *ecfgFTPPassword, *eCFGSito, *eCFGCatalogo, *eCFGDatabase;
    QLabel *lCFGSito, *lCFGCatalogo;
    QComboBox *cbcfgMySQLProtocol;
    QCheckBox *cbCFGAutoEdit, *cbPrenotatiSito, *cbPrenotatiLista, *cbcfgFTPPassivo, *cbcfgFTPSSL, *cbOnlyFirst,
        *cbCleanURLs, *cbCFGRememberDatabase;
    QGroupBox *gbMySQL, *gbFTP, *gbDatabase;
    QToolButton *sbPath, *sbDatabase;
    QPushButton *bSync, *bCFGConferma, *bCFGAnnulla, *bOpenDatabase, *bBackup, *bCreaDB;
    TVersionStaticText *lProductName, *lFileVersion;
    // "Correggi copertine" and the prefix it removes: shown with Debug only.
    QPushButton *bUtilCopertine;
    QLineEdit *eUtilCopertine;

protected:
    void showEvent(QShowEvent *e) override;

signals:
    // After "Conferma" saved: the main window applies the preferences and refreshes the list.
    void confirmed();
    // "Sync...": the main window opens the synchronisation window.
    void syncRequested();
    // "Correggi copertine".
    void correggiCopertineRequested();

private:
    TArc &m_arc;
    DatabaseCommands m_database;
    bool m_pathChosen = false;
};
