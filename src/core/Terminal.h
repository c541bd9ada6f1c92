#pragma once

// What the screens of one terminal share: the connection to the store
// database with its one transaction, and what the login established. The
// login form fills it; every screen is handed it when it is created, so no
// screen needs the login form to reach the database.

#include <QString>

#include "core/Settings.h"
#include "data/Database.h"
#include "data/Journal.h"

namespace core {

class Terminal {
public:
    Terminal() = default;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    data::Connection& connection() { return connection_; }
    data::Transaction& transaction() { return connection_.transaction(); }
    data::Journal journal() { return data::Journal(connection_); }

    // The user name as typed at the login; stored where a row records who
    // entered it.
    const QString& userName() const { return userName_; }
    // The user the menu shows; stored as the seller of a closed sale.
    const QString& menuUser() const { return menuUser_; }
    // Where the slip is written: the fifth line of the connection settings.
    const QString& slipPath() const { return slipPath_; }

    // The user is also who the journal records as writing, with the
    // handheld's name.
    void setUserName(const QString& name) {
        userName_ = name;
        journal().setOrigin(name, handheldName());
    }
    void setMenuUser(const QString& name) { menuUser_ = name; }
    void setSlipPath(const QString& path) { slipPath_ = path; }

private:
    data::Connection connection_;
    QString userName_;
    QString menuUser_;
    QString slipPath_;
};

} // namespace core
