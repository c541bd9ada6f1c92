#include "store/Boxes.h"

#include <QRegularExpression>
#include <QSet>

#include "data/Database.h"

namespace storeday {

QString oneLine(QString text) {
    text.replace(QLatin1String("\n\r"), QLatin1String(" / "));
    text.replace(QLatin1Char('\n'), QLatin1String(" / "));
    text.replace(QLatin1Char('\r'), QLatin1String(" / "));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// What an error box told the clerk: the link went (or the server did not
// answer), a lock conflict, or something else. A sale closed or deleted
// elsewhere before the clerk reached it is not in the list of open ones:
// the clerk finds it refused.
QString errorKind(const QString& text) {
    const QString t = text.toLower();
    if (t.contains(QLatin1String("is not listed")))
        return QStringLiteral("refused");
    if (t.contains(QLatin1String("deadlock")) || t.contains(QLatin1String("lock conflict")) ||
        t.contains(QLatin1String("update conflicts")) || t.contains(QLatin1String("lock time-out")) ||
        t.contains(QStringLiteral("başka bir kullanıcıda")))
        return QStringLiteral("lock conflict");
    if (t.contains(data::Connection::noAnswerText().toLower().left(18)) ||
        t.contains(data::Connection::lostConnectionText().toLower().left(20)) ||
        t.contains(QLatin1String("time-out")) || t.contains(QLatin1String("timeout")) ||
        t.contains(QLatin1String("network")) || t.contains(QLatin1String("connection")))
        return QStringLiteral("lost link");
    return QStringLiteral("other");
}

// Whether a box's text reads as the terminal's own Turkish: no word of the
// client library's or the server's English in it (a clerk reads Turkish
// only).
bool readsAsTurkish(const QString& text) {
    static const QSet<QString> english{
        QStringLiteral("the"),        QStringLiteral("of"),          QStringLiteral("to"),
        QStringLiteral("is"),         QStringLiteral("not"),         QStringLiteral("and"),
        QStringLiteral("for"),        QStringLiteral("with"),        QStringLiteral("from"),
        QStringLiteral("cannot"),     QStringLiteral("error"),       QStringLiteral("record"),
        QStringLiteral("cursor"),     QStringLiteral("attempt"),     QStringLiteral("update"),
        QStringLiteral("conflict"),   QStringLiteral("conflicts"),   QStringLiteral("deadlock"),
        QStringLiteral("connection"), QStringLiteral("exception"),   QStringLiteral("invalid"),
        QStringLiteral("database"),   QStringLiteral("failed"),      QStringLiteral("lock"),
        QStringLiteral("transaction"), QStringLiteral("statement"),  QStringLiteral("column"),
        QStringLiteral("table"),      QStringLiteral("unknown"),     QStringLiteral("internal"),
        QStringLiteral("consistency"), QStringLiteral("reading"),    QStringLiteral("network"),
        QStringLiteral("valid"),      QStringLiteral("integer"),     QStringLiteral("overflow"),
        QStringLiteral("violation"),  QStringLiteral("erased"),      QStringLiteral("open"),
    };
    static const QRegularExpression words(QStringLiteral("[A-Za-z]+"));
    for (auto it = words.globalMatch(text); it.hasNext();)
        if (english.contains(it.next().captured().toLower()))
            return false;
    return true;
}

} // namespace storeday
