#pragma once

// LIKE patterns made from what a user typed or scanned: the text matches as
// it stands, so a % or _ in it is a letter like any other and finds only
// values that really hold it. A statement compares with such a value as
// `column like :VALUE escape '\'` (LikeEscapeClause).

#include <QString>

namespace data {

inline const QString LikeEscapeClause = QStringLiteral(" escape '\\'");

inline QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Values that begin with the text.
inline QString likePrefix(const QString& text) { return likeLiteral(text) + QLatin1Char('%'); }

// Values that hold the text somewhere.
inline QString likeContains(const QString& text) { return QLatin1Char('%') + likeLiteral(text) + QLatin1Char('%'); }

} // namespace data
