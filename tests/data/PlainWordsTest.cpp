// What the clerk reads for the server's refusals that the terminal has words
// of its own for, whichever place of the status vector the code takes; any
// other error keeps the server's text for the data layer's users.

#include <ibase.h>

#include <gtest/gtest.h>

#include "data/Database.h"
#include "data/FbApi.h"

namespace {

// Each case is a status vector built by hand in the layout the Firebird client fills: an argument
// kind followed by its value, text passed as a pointer cast to intptr_t, and isc_arg_end to close
// it. plainWords gets only the start of the vector and no length, so a new case must end in
// isc_arg_end or the read would run on.
TEST(PlainWords, ForTheServersRefusalsTheClerkCanActOn) {
    const QString held = QStringLiteral("Bu kayıt şu anda başka bir kullanıcıda..\n\rBiraz sonra tekrar deneyin.");
    const QString closed = QStringLiteral("Sunucu şu anda bağlantı kabul etmiyor..\n\rBiraz sonra tekrar deneyin.");
    const QString gaveUp = QStringLiteral("İşlem tamamlanamadı..\n\rKaydı yeniden okutup tekrar deneyin.");
    // The vectors hold the addresses of these two texts, not copies, so the texts must live as
    // long as the cases do; string literals last for the whole program.
    const char* db = "store.fdb";
    const char* erased = "cannot update erased record (186), file: vio.cpp line: 3987";
    // An empty expected text stands for a refusal the terminal has no words for.
    struct Case {
        const char* what;
        std::vector<intptr_t> errors;
        QString expected;
    } cases[] = {
        {"lock conflict", {isc_arg_gds, isc_lock_conflict, isc_arg_gds, isc_concurrent_transaction, isc_arg_number, 12, isc_arg_end}, held},
        {"update conflict second", {isc_arg_gds, isc_deadlock, isc_arg_gds, isc_update_conflict, isc_arg_end}, held},
        {"read error", {isc_arg_gds, isc_network_error, isc_arg_string, reinterpret_cast<intptr_t>(db), isc_arg_gds, isc_net_read_err, isc_arg_end},
         data::Connection::lostConnectionText()},
        {"login refused by a server starting", {isc_arg_gds, isc_login_error, isc_arg_end}, closed},
        {"database shut down", {isc_arg_gds, isc_shutdown, isc_arg_string, reinterpret_cast<intptr_t>(db), isc_arg_end},
         data::Connection::lostConnectionText()},
        {"a record erased under a waiting update", {isc_arg_gds, isc_bug_check, isc_arg_string, reinterpret_cast<intptr_t>(erased), isc_arg_end}, gaveUp},
        {"a cursor the server holds open", {isc_arg_gds, isc_dsql_error, isc_arg_gds, isc_dsql_cursor_open_err, isc_arg_end}, gaveUp},
        {"a wrong password: the login screen's own case", {isc_arg_gds, isc_login, isc_arg_end}, QString()},
        {"a text too long", {isc_arg_gds, isc_arith_except, isc_arg_gds, isc_string_truncation, isc_arg_end}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null QString equals an empty one, so the last two cases accept either as the answer
        // for no words.
        EXPECT_EQ(data::fb::plainWords(c.errors.data()), c.expected);
    }
}

} // namespace
