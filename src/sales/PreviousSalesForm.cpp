#include "sales/PreviousSalesForm.h"

#include "core/FormRegistry.h"
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"

#include <iterator>

namespace {
// Red 149, green 221, blue 255 as a colour number.
constexpr int LightBlue = 0xFFDD95;

struct GridColumn {
    QString field;
    QString title;
    int width;
};
const GridColumn LineColumns[] = {
    {QStringLiteral("sfattar"), QStringLiteral("Sat.Tarihi"), 50},
    {QStringLiteral("sfatmiktar"), QStringLiteral("Adet"), 40},
    {QStringLiteral("sfattutar"), QStringLiteral("Sat.Fiy"), 55},
    {QStringLiteral("sfattoplam"), QStringLiteral("Sat.Top."), 50},
};

[[maybe_unused]] const bool registered = core::registerForm<TForm10>();
} // namespace

TForm10::TForm10(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner), terminal(terminal), q1(terminal.connection(), QStringLiteral("q1")) {
    q1.afterOpen = [this] { q1AfterOpen(); };
    createControls();
    tk::runGuarded([this] { FormCreate(); });
}

TForm10::~TForm10() = default;

void TForm10::createControls() {
    setCaption(QStringLiteral("Önceki Satışlar"));
    setClientSize(235, 273);
    setColor(LightBlue);

    auto label = [this](const QString& caption, int x, int y, int w, int h, bool bold) {
        auto* l = new tk::Label(this, caption);
        tk::place(l, x, y, w, h);
        if (bold)
            tk::setFont(l, QStringLiteral("Arial"), 11, true);
        return l;
    };
    Label1 = label(QStringLiteral("Firma ID/Adı:"), 0, 0, 68, 14, true);
    Label2 = label(QStringLiteral("Label2"), 75, 0, 36, 14, true);
    Label3 = label(QStringLiteral("Label3"), 117, 0, 36, 14, true);
    Label4 = label(QStringLiteral("Ürün Adı:"), 0, 16, 45, 13, false);
    Label5 = label(QStringLiteral("Label5"), 48, 16, 31, 13, false);
    Label6 = label(QStringLiteral("Label6"), 192, 16, 31, 13, false);
    Label6->setVisible(false);

    DataSource1 = new tk::DataSource(q1, this);
    DBGrid2 = new tk::DBGrid(this, *DataSource1);
    tk::place(DBGrid2, 0, 40, 235, 233);
    DBGrid2->setFrameShape(QFrame::NoFrame);
    tk::setFont(DBGrid2, QStringLiteral("Calibri"), 9);
    DBGrid2->setTitleFont(QStringLiteral("Calibri"), 11);
    // The screen only reads: no column takes typing, the date least of all.
    for (const GridColumn& c : LineColumns)
        DBGrid2->addColumn(QString(), c.title, c.width);

    Label1->onClick = [this] { Label1Click(); };
    onShow = [this] { FormShow(); };
    onClose = [this] { FormClose(); };
}

void TForm10::FormCreate() {}

void TForm10::FormShow() {
    q1.close();
    q1.clearSql();
    // The lines of a sale carry its invoice number in a numeric column while
    // the header keeps it as text, which the desktop program may write as
    // "057" or " 57", or with letters. They are compared as numbers where the
    // header's number is all digits, and a header with letters matches no
    // line instead of breaking the whole select.
    // The lines drive the join, through the index on the product id, and find
    // their header through the index on that same expression; an outer join
    // fixes that order whatever the statistics say, and the condition on the
    // header's firm drops the lines without one, as an inner join would.
    q1.setSql(QStringLiteral(
        "select sbaslik.satfatno, sbaslik.satfirmaid, sfatdetay.sfatbasid, sfatdetay.sfatuid, "
        "sfatdetay.sfatmiktar, cast(sfatdetay.sfattutar as numeric(10,2)) as sfattutar, "
        "cast(sfatdetay.sfattoplam as numeric(10,2)) as sfattoplam, sfatdetay.sfattar "
        "from sfatdetay left join sbaslik on "
        "case when trim(sbaslik.satfatno) similar to '[0-9]{1,18}' then cast(trim(sbaslik.satfatno) as bigint) end "
        "= sfatdetay.sfatbasid "
        "where sfatdetay.sfatuid = :SFATUID and sbaslik.satfirmaid = :SATFIRMAID"));
    q1.paramByName(QStringLiteral("SFATUID")).setAsString(Label6->caption());
    q1.paramByName(QStringLiteral("SATFIRMAID")).setAsString(Label2->caption());
    q1.open();
}

void TForm10::q1AfterOpen() {
    for (int i = 0; i < int(std::size(LineColumns)); ++i)
        DBGrid2->setColumnField(i, q1.fieldByName(LineColumns[i].field).fieldName());
}

// Ends the whole program, not only this screen; kept as the store has it.
void TForm10::Label1Click() { tk::Application::terminate(); }

void TForm10::Label1DblClick() {}

void TForm10::FormClose() { q1.close(); }
