#include "stock/ProductHistory.h"

#include <utility>

#include "core/Terminal.h"
#include "datacontrols/DataControls.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Widgets.h"

namespace {

// The product's own rows, by the journal's index on the product alone;
// newest first, the order the rows were written in. "satir_id + 0" keeps
// the index on the line out of the plan: its null range holds every row of
// the whole journal that is no line's, and would grow with it. The day is
// a date, shown in the store's format; the time to the minute is what the
// clerk asks for.
const QString HistorySelect = QStringLiteral(
    "select id, cast(zaman as date) as gtarih, "
    "substring(cast(cast(zaman as time) as varchar(13)) from 1 for 5) as saat, "
    "kullanici, el_terminali, islem || coalesce(': ' || degisim, '') as ne "
    "from terminal_gunluk where urun_id = :URUN and satir_id + 0 is null order by id desc");

constexpr int Red = 255;

} // namespace

namespace stock {

const QString ProductHistory::NoJournal = QStringLiteral("Değişiklik günlüğü kurulu değil..");
const QString ProductHistory::NoChanges = QStringLiteral("Bu ürünün değişiklik kaydı yok..");

ProductHistory::ProductHistory(core::Terminal& terminal, tk::PageControl& pages, std::function<QVariant()> product)
    : query(terminal.connection(), QStringLiteral("ibgecmis")), terminal_(terminal), product_(std::move(product)) {
    query.readOnly = true;
    // About the rows the grid shows at once; the rest come as it scrolls.
    query.packetSize = 8;
    query.setSql(HistorySelect);

    page = new tk::TabSheet(&pages, QStringLiteral("Geçmiş"));
    source = new tk::DataSource(query, page);
    source->autoEdit = false;
    grid = new tk::DBGrid(page, *source);
    tk::place(grid, 1, 1, 233, 110);
    tk::setFont(grid, QStringLiteral("MS Sans Serif"), 11);
    grid->setTitleFont(QStringLiteral("MS Sans Serif"), 11);
    grid->setRowIndicator(true);
    grid->setRowSelect(true);
    grid->setDefaultRowHeight(15);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A tap picks the row whose change shows below and leaves the focus in
    // the card's barcode box, where the next scan goes.
    grid->setFocusPolicy(Qt::NoFocus);
    grid->addColumn(QStringLiteral("GTARIH"), QStringLiteral("Tarih"), 66);
    grid->addColumn(QStringLiteral("SAAT"), QStringLiteral("Saat"), 34);
    grid->addColumn(QStringLiteral("KULLANICI"), QStringLiteral("Kim"), 50);
    grid->addColumn(QStringLiteral("EL_TERMINALI"), QStringLiteral("El T."), 60);

    change = new tk::DBText(page, *source, QStringLiteral("NE"));
    tk::setFont(change, QStringLiteral("Calibri"), 11);
    change->setWordWrap(true);
    change->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tk::place(change, 2, 113, 231, 52);

    notice = new tk::Label(page, QString());
    tk::setFont(notice, QStringLiteral("Calibri"), 11, true);
    tk::setFontColor(notice, Red);
    notice->setAutoSize(false);
    notice->setWordWrap(true);
    tk::place(notice, 2, 113, 231, 52);
    notice->setVisible(false);

    // A packet fetched as the grid scrolls started a transaction; it ends as
    // soon as the rows are in, after the fetch has returned.
    QObject::connect(
        source, &tk::DataSource::rowsUpdated, page,
        [this] {
            data::Transaction& t = terminal_.transaction();
            if (query.active() && t.inTransaction() && !t.workPending())
                t.commitKeepingRows();
        },
        Qt::QueuedConnection);

    page->onShow = [this] { show(); };
    page->onHide = [this] { hide(); };
}

// The page may still be hidden while the card's widgets go, after the query
// is gone.
ProductHistory::~ProductHistory() {
    page->onShow = nullptr;
    page->onHide = nullptr;
}

// A read that fails says so in the error box and still leaves the barcode
// box ready.
void ProductHistory::show() {
    tk::runGuarded([this] { read(); });
    if (onShown)
        onShown();
}

void ProductHistory::read() {
    query.close();
    notice->setVisible(false);
    const QVariant product = product_();
    if (product.isNull())
        return;
    if (!terminal_.journal().on()) {
        notice->setCaption(NoJournal);
        notice->setVisible(true);
        return;
    }
    query.param("URUN").setAsInteger(product.toLongLong());
    query.open();
    // The rows stay on the page and the next packet comes on a transaction
    // of its own: nothing is held on the server while the clerk reads.
    terminal_.transaction().commitKeepingRows();
    if (query.isEmpty()) {
        notice->setCaption(NoChanges);
        notice->setVisible(true);
    }
}

void ProductHistory::hide() {
    query.close();
    notice->setVisible(false);
}

} // namespace stock
