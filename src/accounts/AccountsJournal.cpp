/*
 * Turns a database row change into the entry the journal stores for it. Two tables pair column
 * names with the labels shown to users, and core::rowChanges uses the table it is given to
 * describe the change. Neither function writes anything; each hands its entry back to the caller.
 */
#include "accounts/AccountsJournal.h"

#include "core/JournalText.h"

namespace accounts {

namespace {

// The firm's details as the first page calls them.
const std::vector<core::JournalColumn> FirmDetails = {
    {"CFIRMAADI", "firma"},   {"CADI", "ad"},          {"CSOYADI", "soyad"},     {"CYETKILI", "yetkili"},
    {"CTEL", "tel"},          {"CCEP", "cep"},         {"CFAX", "faks"},         {"CEPOSTA", "e-posta"},
    {"CADRES", "adres"},      {"CIL", "il"},           {"CILCE", "ilçe"},        {"CVERGIDAIRE", "vergi dairesi"},
    {"CVERGINO", "vergi no"}, {"CTCKIMLIKNO", "tc no"}, {"CISKONTO", "iskonto"}, {"CRISKLIMIT", "risk limiti"},
    {"CGRUP1", "grup1"},      {"CGRUP2", "grup2"},     {"CGRUP3", "grup3"},      {"CTIP", "tip"},
    {"CNOT", "not"},
};

// The amount alone is marked Shown::Amount; the other columns keep the default display.
const std::vector<core::JournalColumn> PaymentDetails = {
    {"CKTUTAR", "tutar", core::Shown::Amount},
    {"CKODTIP", "borç/alacak"},
    {"CKTIP", "ödeme"},
    {"CKTIPDETAY", "açıklama"},
    {"CKTARIH", "tarih"},
};

} // namespace

std::optional<data::JournalEntry> firmEntry(const data::RowChange& change, const QString& key) {
    // Any kind other than Insert counts as a change. A new row's id is read from its new values,
    // an existing row's from the old ones.
    const bool added = change.kind == data::ChangeKind::Insert;
    return data::JournalEntry{
        .key = key,
        .action = added ? QStringLiteral("firma eklendi") : QStringLiteral("firma değişti"),
        .firmId = core::journalId(added ? change.now(QStringLiteral("CID")) : change.before(QStringLiteral("CID"))),
        .change = core::rowChanges(change, FirmDetails)};
}

std::optional<data::JournalEntry> paymentEntry(const data::RowChange& change) {
    // The firm is found through the movement's CHMFID, and key keeps its default.
    return data::JournalEntry{.action = QStringLiteral("ödeme"),
                              .firmId = core::journalId(change.now(QStringLiteral("CHMFID"))),
                              .change = core::rowChanges(change, PaymentDetails)};
}

} // namespace accounts
