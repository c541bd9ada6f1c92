#pragma once

// A fresh store database and a connection to it, once through the embedded
// engine and once through the loopback test server (skipped when the test
// command started none), so that every data-layer test runs on both paths.

#include <gtest/gtest.h>

#include <memory>

#include "data/Database.h"
#include "support/TestDb.h"

namespace datatest {

using testsupport::TestDb;

class DataLayer : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (viaServer() && !TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        db = std::make_unique<TestDb>(TestDb::Content::SchemaOnly);
        db->configure(conn, viaServer());
    }
    void TearDown() override {
        try {
            conn.disconnect();
        } catch (...) {
        }
    }
    bool viaServer() const { return GetParam(); }

    // Five products, ids 1..5, names P1..P5, prices 1.5, 2.5 .. 5.5.
    void seedProducts() const {
        QString script;
        for (int i = 1; i <= 5; ++i)
            script += QStringLiteral("insert into urunler (uid, ukod, ubarkod, uad, usonsatfiy, ukdvmatrah, uakpas) "
                                     "values (%1, 'K%1', '86900000000%1', 'P%1', %1.5, 18, 'A');\n")
                          .arg(i);
        db->exec(script);
    }

    std::unique_ptr<TestDb> db;  // declared first: the connection goes before the file
    data::Connection conn;
};

inline std::string pathName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Server" : "Embedded";
}

} // namespace datatest

#define DATA_LAYER_SUITE(Suite)                                                                     \
    class Suite : public ::datatest::DataLayer {};                                                   \
    INSTANTIATE_TEST_SUITE_P(Paths, Suite, ::testing::Values(false, true), ::datatest::pathName)
