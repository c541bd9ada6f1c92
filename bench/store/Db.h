#pragma once

// The parent's own connections to the store: plain statements and rows as
// text, for the setting up, the desktop, the watch and the check.

#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "data/Database.h"
#include "support/TestDb.h"

namespace storeday {

struct Db {
    data::Connection conn;
    explicit Db(const QString& host, const QString& path, int lockTimeout = 10) {
        conn.setHostName(host);
        conn.setDatabaseName(path);
        conn.setUserName(testsupport::TestDb::user());
        conn.setPassword(testsupport::TestDb::password());
        conn.setKeepAttachedSeconds(0);
        conn.setLockTimeout(lockTimeout);
        conn.connect();
    }
    void exec(const QString& sql, const std::vector<QVariant>& values = {}) { conn.executeImmediate(sql, values); }
    // Rows of a select, every column as text.
    std::vector<QStringList> rows(const QString& sql, const std::vector<QVariant>& values = {}) {
        data::Query q(conn);
        q.setSql(sql);
        const auto names = paramNames(sql);
        for (std::size_t i = 0; i < values.size() && i < names.size(); ++i)
            q.paramByName(names[i]).setValue(values[i]);
        q.open();
        std::vector<QStringList> out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            for (int c = 0; c < q.fieldCount(); ++c)
                row << q.field(c).value().toString();  // numbers with a point, whatever the locale
            out.push_back(row);
        }
        q.close();
        return out;
    }
    void commit() { conn.transaction().commit(); }
    void rollback() {
        try {
            conn.transaction().rollback();
        } catch (...) {
        }
    }
    static std::vector<QString> paramNames(const QString& sql) {
        std::vector<QString> names;
        static const QRegularExpression re(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        for (auto it = re.globalMatch(sql); it.hasNext();)
            names.push_back(it.next().captured(1));
        return names;
    }
};

} // namespace storeday
