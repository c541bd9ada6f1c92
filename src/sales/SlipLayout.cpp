/*
 * Turns a sale's texts and numbers into fixed-width byte lines, and a list of such lines into the
 * bytes of the slip file. The column head, sale and total lines and most customer lines get their
 * widths from PadColumn; heading and sale lines also pass through replaceTurkishCapitals, total
 * lines do not. Amounts and balances are computed separately, and saleLine calls lineAmount
 * itself. Nothing is kept between calls, so the print order is simply the order of the list given
 * to slipFileBytes.
 */
#include "sales/SlipLayout.h"

#include <cmath>

#include "base/Regional.h"

namespace sales {

namespace {

// Blanks and control bytes; multi-byte UTF-8 letters are all above 0x7F and
// never trimmed.
bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

QByteArray trimmedBytes(const QByteArray& value) {
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isTrimmed(value[begin]))
        ++begin;
    while (end > begin && isTrimmed(value[end - 1]))
        --end;
    return value.mid(begin, end - begin);
}

// A negative count gives no blanks; PadColumn relies on this when the text is longer than its
// column.
QByteArray blanks(qsizetype n) { return QByteArray(n > 0 ? n : 0, ' '); }

// "- - - ..." with `count` hyphens.
QByteArray hyphens(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        out += '-';
    }
    return out;
}

QByteArray utf8(const char* text) { return QByteArray(text); }

const QByteArray kAmountPattern = "#,##0.00";

} // namespace

QByteArray PadColumn(const QByteArray& value, int width, Align align) {
    const QByteArray text = trimmedBytes(value);
    if (text.size() == width)
        return text;
    const QByteArray pad = blanks(width - text.size());
    QByteArray result = align == Align::Left ? text + pad : pad + text;
    if (result.isEmpty())
        result = value;
    return width > 0 ? result.left(width) : QByteArray();
}

QByteArray PadColumn(const QString& value, int width, Align align) {
    return PadColumn(value.toUtf8(), width, align);
}

QByteArray ReplaceAll(const QByteArray& text, const QByteArray& oldPart, const QByteArray& newPart) {
    // An empty `oldPart` would match at every position without moving `from` on, and the loop
    // would never end.
    if (oldPart.isEmpty() || newPart.contains(oldPart))
        return text;
    QByteArray out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(oldPart, from);
        if (at < 0)
            break;
        out += text.mid(from, at - from);
        out += newPart;
        // Continues in the source text, so what was just inserted is never searched.
        from = at + oldPart.size();
    }
    out += text.mid(from);
    return out;
}

QByteArray replaceTurkishCapitals(const QByteArray& text) {
    static const struct {
        const char* from;
        const char* to;
    } table[] = {
        {"\xC3\x96", "O"},  // Ö
        {"\xC3\x87", "C"},  // Ç
        {"\xC5\x9E", "S"},  // Ş
        {"\xC4\xB0", "I"},  // İ
        {"\xC4\x9E", "G"},  // Ğ
        {"\xC3\x9C", "U"},  // Ü
    };
    QByteArray out = text;
    for (const auto& r : table)
        out = ReplaceAll(out, utf8(r.from), utf8(r.to));
    return out;
}

QByteArray lineNumber(int number) {
    const QByteArray digits = QByteArray::number(number);
    return digits.size() == 1 ? '0' + digits : digits;
}

QList<QByteArray> headingLines(const SlipHeading& h) {
    const SlipCustomer& c = h.customer;
    QList<QByteArray> lines;
    lines << blanks(56) + "***   ZEMA KUTS   ***";

    QByteArray kind = QStringLiteral("SATIŞ TEKLİF FİŞİDİR").toUtf8() + blanks(20);
    if (!h.firmSettings.isEmpty())
        kind += h.firmSettings.first().toUtf8();
    lines << kind;
    for (qsizetype i = 1; i < h.firmSettings.size(); ++i)
        lines << h.firmSettings[i].toUtf8();

    lines << blanks(40) + hyphens(25);
    lines << QByteArray();
    lines << "M.ADI      :" + PadColumn(c.firmName, 80, Align::Left) + "TARIH : " + PadColumn(h.date, 25, Align::Left);
    lines << "Yetkili    :" + PadColumn(c.firstName + QLatin1Char(' ') + c.lastName, 80, Align::Left) + "SAAT  : "
                 + PadColumn(h.time, 25, Align::Left);
    lines << "Adres      :" + PadColumn(c.address, 80, Align::Left) + "SAT.NO: " + PadColumn(h.invoiceNo, 25, Align::Left);
    // The label is fitted together with the id, so "FIR.NO: " takes 8 of the 25 bytes and leaves
    // 17 for the id; the three lines above give their value all 25.
    lines << "Telefon    :" + PadColumn(c.phone + QStringLiteral(" / ") + c.mobile, 80, Align::Left)
                 + PadColumn(QStringLiteral("FIR.NO: ") + c.id, 25, Align::Left);
    lines << QByteArray();

    // Covers the fixed texts too: the slip kind set above prints as "SATIS TEKLIF FISIDIR".
    for (QByteArray& line : lines)
        line = replaceTurkishCapitals(line);
    return lines;
}

// The widths add up to 129 bytes, as in saleLine: barcode from offset 9, unit price from 104,
// amount from 119. A width changed in one must be changed in the other.
QByteArray columnHeadLine() {
    return blanks(3) + PadColumn(utf8("Adet"), 5, Align::Left) + blanks(1) + PadColumn(utf8("Barkod"), 15, Align::Left)
        + PadColumn(utf8("Urun Ad"), 65, Align::Left) + blanks(15) + PadColumn(utf8("Ad.Fiyat"), 10, Align::Right)
        + blanks(5) + PadColumn(utf8("Urun TOP"), 10, Align::Right);
}

QByteArray ruleLine() { return hyphens(25) + blanks(50) + hyphens(15); }

QByteArray saleLine(int number, const SlipLine& l) {
    const QString price = tk::formatFloat(QString::fromLatin1(kAmountPattern), tk::roundTo4(l.unitPrice));
    const QString amount = tk::formatFloat(QString::fromLatin1(kAmountPattern), lineAmount(l.quantity, l.unitPrice));
    const QByteArray line = lineNumber(number) + '-' + PadColumn(l.quantityText, 3, Align::Right) + blanks(3)
        + PadColumn(l.barcode, 15, Align::Left) + PadColumn(replaceTurkishCapitals(l.name.toUtf8()), 70, Align::Left)
        + blanks(10) + PadColumn(price, 10, Align::Right) + blanks(5) + PadColumn(amount, 10, Align::Right);
    return replaceTurkishCapitals(line);
}

// Fitting trims the label's trailing blank, so its colon lands on byte 115. The suffix takes 4 of
// the last 15 bytes, leaving 11 for the amount.
QByteArray totalLine(const QString& label, const QString& amount) {
    return PadColumn(label, 115, Align::Right) + PadColumn(amount + QStringLiteral(".-TL"), 15, Align::Right);
}

double lineAmount(double quantity, double unitPrice) {
    // Ten-thousandths as whole numbers, so the product is exact; 128 bits hold
    // any quantity times any price the columns can carry.
    __extension__ typedef __int128 Wide;
    // Rounded to the nearest whole number because a value such as 2.3333 times 10000 may land just
    // beside it in binary. Example: 1.5 x 2.3333 gives 15000 x 23333 = 349995000, cut to 34999,
    // that is 3.4999 and not 3.5.
    const Wide q = std::llround(tk::roundTo4(quantity) * 10000.0);
    const Wide p = std::llround(tk::roundTo4(unitPrice) * 10000.0);
    const Wide cut = q * p / 10000;  // integer division cuts toward zero
    return static_cast<double>(cut) / 10000.0;
}

double oldBalance(double creditSum, double debitSum) {
    // The outer rounding removes what binary subtraction leaves behind: 0.3 - 0.1 gives
    // 0.19999999999999998, which becomes 0.2.
    return tk::roundTo2(tk::roundTo2(creditSum) - tk::roundTo2(debitSum));
}

double newBalance(double oldBalance, const QString& runningTotal) {
    return oldBalance + tk::roundTo2(tk::strToFloat(runningTotal));
}

// An empty line still yields its three control bytes, and the last line ends with CR LF like the
// others.
QByteArray slipFileBytes(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& line : lines)
        out += '\x0F' + line + "\r\n";
    return out;
}

} // namespace sales
