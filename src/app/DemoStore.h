#pragma once

// The demo store: a database made from the installed SQL scripts and a
// settings folder that opens it with the embedded engine, so that the
// terminal can be tried without a store server. Made on first use and never
// overwritten, so that what was done in the demo is still there next time.

#include <QString>
#include <QStringList>

namespace app {

// The folder "--demo" keeps its store in: the user's configuration folder
// for the program, "demo" inside it.
QString defaultDemoDir();

// The folder of schema.sql and demo.sql: TERMINAL_DB_DIR when set, else the
// installed copy next to the program (../share/store-terminal), else the
// source tree the program was built from.
QString databaseScriptsDir();

// Makes what is missing of a demo store in `dir`: "store.fdb" (the tables
// and the demo rows) and a "settings" folder with the connection files
// (empty host: the embedded engine; user ADMIN), the slip output path
// "slip.txt", empty printer settings and the store's slip lines. Files that
// exist are left as they are. Returns the settings folder. Raises
// tk::AppError (data::DatabaseError, tk::FileError) when something cannot be
// made; a database half made is removed, so the next start tries again.
QString prepareDemoStore(const QString& dir, const QString& scriptsDir = databaseScriptsDir());

// "--demo" or "--demo=DIR" among the program's arguments: the demo store's
// folder (defaultDemoDir() for the bare option); empty without the option.
QString demoDirFromArguments(const QStringList& arguments);

} // namespace app
