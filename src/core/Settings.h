#pragma once

// The terminal's plain-text settings files: "server.txt" and "uzak.txt"
// (host, user, password, database path, slip output path), "prntr.txt" and
// "firma.txt". They are looked up by bare name in one settings folder, chosen
// at start-up. Line 3 of the connection files is kept protected on disk.

#include <QString>
#include <QStringList>

namespace core {

// The folder the bare settings file names refer to. Order of choice:
// --settings DIR on the command line, then TERMINAL_SETTINGS_DIR, then the
// user's configuration folder for the program.
QString settingsDir();
void setSettingsDir(const QString& dir);
QString settingsDirFromArguments(const QStringList& arguments);
QString settingsPath(const QString& bareName);

// Reads a settings file into lines: CR LF, LF and CR all end a line; values
// are taken whole. Raises tk::FileError when the file cannot be read.
QStringList readSettingsLines(const QString& bareName);
// Writes `lines` with CR LF after each, replacing the file whole. Raises
// tk::FileError when it cannot be written.
void writeSettingsLines(const QString& bareName, const QStringList& lines);

// The five values of a connection settings file. Reading stops with
// tk::FileError for a missing file; `lines` then keeps what was read.
struct ConnectionFile {
    static constexpr int LineCount = 5;
    static constexpr int PasswordLine = 2;  // 0-based index of line 3

    // Lines as stored on disk with the password turned back into plain text
    // (a line without the protection mark is the password itself). A
    // protected password that cannot be opened (lost key) reads as empty and
    // `problem` says why, so the other values still load.
    static QStringList load(const QString& bareName, QString* problem = nullptr);
    // Exactly five lines, CR LF, the password protected.
    static void save(const QString& bareName, const QStringList& values);

    // Texts of the error boxes.
    static QString missingText(const QString& bareName);
    static QString shortText(const QString& bareName, int lines);
    static QString unwritableText(const QString& bareName, const QString& reason);
    // Why a file left the settings list empty, as the file is now: missing,
    // unreadable, or short (0 lines for an empty file).
    static QString unusableText(const QString& bareName);
};

// Whether a scan that fails sounds the bell with its box: yes, unless
// "sessiz.txt" in the settings folder holds any text (a missing or empty file
// keeps the bell).
bool failedScanBellWanted();

// Text for a protected password of `bareName` that could not be opened.
QString unreadableSecretText(const QString& bareName, const QString& reason);

// The database account the connection attaches with. Environment variables
// ISC_USER / ISC_PASSWORD win over "veritabani.ini" in the settings folder;
// the defaults are "sysdba" and the store's standard password.
// "veritabani.ini" is read line by line: a line "user=..." or "password=..."
// gives that value, taken whole (the last such line wins); an empty value
// keeps the default; other lines (a "[General]" heading) are ignored.
struct DatabaseAccount {
    QString user;
    QString password;
    // Never fails: a file that cannot be read leaves the defaults, and a
    // protected password that cannot be opened counts as empty; `problem`
    // then says why, naming the file.
    static DatabaseAccount load(QString* problem = nullptr);
};

// The handheld's name, stored with each row of the terminal's journal: the
// first line of "el_terminali.txt" in the settings folder, else the host name.
QString handheldName();

} // namespace core
